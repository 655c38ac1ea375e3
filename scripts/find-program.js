'use strict';
// Where a program would be found on PATH, as a real path, or null.

const fs = require('fs');
const path = require('path');

function findProgram(program, searchPath = process.env.PATH || '') {
  if (path.isAbsolute(program)) return fs.existsSync(program) ? fs.realpathSync(program) : null;
  for (const dir of searchPath.split(path.delimiter)) {
    if (dir === '') continue;
    const file = path.join(dir, program);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      if (fs.statSync(file).isFile()) return fs.realpathSync(file);
    } catch {
      // not in this folder
    }
  }
  return null;
}

module.exports = { findProgram };
