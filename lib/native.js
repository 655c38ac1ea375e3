'use strict';
// Finds and loads the compiled module. The normal build lives in
// build/Release; VELMORANT_BUILD selects another build of this package
// (for example "Asan" for the sanitizer build), by folder name only.

const path = require('path');
const fs = require('fs');

const root = path.resolve(__dirname, '..');

function modulePath() {
  const selected = process.env.VELMORANT_BUILD;
  if (selected !== undefined && selected !== '') {
    if (!/^[A-Za-z][A-Za-z0-9_-]*$/.test(selected)) {
      throw new Error(`velmorant: VELMORANT_BUILD must be a build folder name such as "Release", got ${JSON.stringify(selected)}`);
    }
    return path.join(root, 'build', selected, 'velmorant.node');
  }
  return path.join(root, 'build', 'Release', 'velmorant.node');
}

const file = modulePath();
if (!fs.existsSync(file)) {
  throw new Error(
    `velmorant: the native module was not found at ${file}. ` +
    'Build it with "npm install" (or "node scripts/build.js release") in the package folder; ' +
    'this needs CMake and a C++20 compiler.');
}

module.exports = require(file);
