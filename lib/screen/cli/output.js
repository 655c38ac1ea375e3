'use strict';
// Writing a finished report: to stdout, or to a file through a temporary
// file in the same folder that is renamed over the target only once the
// whole report is on disk, so a failed run never leaves half a report.
// What goes wrong is said in one line, in words (no system error codes).

const fs = require('fs');
const path = require('path');
const { terminalText } = require('../escape');

// Why `file` cannot be written, in a few words, from the error of a write
// (or of a look at the target and its folder).
function writeReason(err, file) {
  const dir = path.dirname(file);
  switch (err && err.code) {
    case 'EISDIR': return 'it is a folder; name a file to write';
    case 'ENOENT': return fs.existsSync(dir) ? `no file can be created in ${dir}` : `no such folder ${dir}`;
    case 'ENOTDIR': return `${dir} is not a folder`;
    case 'EACCES': case 'EPERM': return `permission denied in ${dir}`;
    case 'EROFS': return `${dir} is on a read-only file system`;
    case 'ENOSPC': return 'no space left on the device';
    case 'EDQUOT': return 'disk quota exceeded';
    case 'ENAMETOOLONG': return 'the name is too long';
    case 'ELOOP': return 'too many levels of links';
    default: return err && err.message ? err.message : String(err);
  }
}

function cannotWrite(file, err) {
  return new Error(`cannot write ${terminalText(file)}: ${terminalText(writeReason(err, file))}`);
}

// Throws (as a write would) unless `file` could be written: not a folder,
// in a folder that exists and may be written to. Checked before a screen
// starts, so that a long run does not end in a report with nowhere to go.
function checkReportFile(file) {
  let target = null;
  try {
    target = fs.statSync(file);
  } catch (err) {
    if (err.code !== 'ENOENT') throw cannotWrite(file, err);
  }
  if (target !== null && target.isDirectory()) throw cannotWrite(file, { code: 'EISDIR' });
  const dir = path.dirname(file);
  try {
    if (!fs.statSync(dir).isDirectory()) throw Object.assign(new Error(), { code: 'ENOTDIR' });
    fs.accessSync(dir, fs.constants.W_OK);
  } catch (err) {
    throw cannotWrite(file, err);
  }
}

function writeReportFile(file, text) {
  checkReportFile(file);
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
    throw cannotWrite(file, err);
  }
}

module.exports = { writeReportFile, checkReportFile, writeReason };
