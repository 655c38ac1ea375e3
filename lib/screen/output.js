'use strict';
// Writing a finished report: to stdout, or to a file through a temporary
// file in the same folder that is renamed over the target only once the
// whole report is on disk, so a failed run never leaves half a report.

const fs = require('fs');
const path = require('path');
const { terminalText } = require('./escape');

function writeReportFile(file, text) {
  const dir = path.dirname(file);
  const temp = path.join(dir, `.${path.basename(file)}.${process.pid}.${Date.now()}.tmp`);
  let fd = null;
  try {
    fd = fs.openSync(temp, 'wx', 0o644);
    fs.writeFileSync(fd, text);
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    fd = null;
    fs.renameSync(temp, file);
  } catch (err) {
    if (fd !== null) {
      try { fs.closeSync(fd); } catch { /* already failing */ }
    }
    try { fs.unlinkSync(temp); } catch { /* never created */ }
    throw new Error(`cannot write ${terminalText(file)}: ${err.code === 'ENOENT' ? 'no such folder' : err.message}`);
  }
}

module.exports = { writeReportFile };
