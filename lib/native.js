'use strict';
// Finds and loads the compiled module, the way native packages usually do:
// a source build in build/Release first (what "npm install" in a clone, or a
// source build on the user's machine, writes), then the prebuilt binary for
// this platform, architecture and C library from prebuilds/ (written when the
// package is packed). VELMORANT_BUILD selects another build of this package
// instead (for example "Asan" for the sanitizer build), by folder name only.
// Throws when no module is found or the one found does not load.

const path = require('path');
const fs = require('fs');

const root = path.resolve(__dirname, '..');

const HOW_TO_BUILD = 'Build it with "npm install" (or "node scripts/build.js release") in the package folder, ' +
  'or "npm rebuild velmorant --build-from-source" in a project; this needs CMake and a C++20 compiler.';

function selectedBuild(selected) {
  if (!/^[A-Za-z][A-Za-z0-9_-]*$/.test(selected)) {
    throw new Error(`velmorant: VELMORANT_BUILD must be a build folder name such as "Release", got ${JSON.stringify(selected)}`);
  }
  const file = path.join(root, 'build', selected, 'velmorant.node');
  if (!fs.existsSync(file)) throw new Error(`velmorant: the native module was not found at ${file}. ${HOW_TO_BUILD}`);
  return file;
}

function modulePath() {
  const selected = process.env.VELMORANT_BUILD;
  if (selected !== undefined && selected !== '') return selectedBuild(selected);
  try {
    return require('node-gyp-build/node-gyp-build.js').path(root);
  } catch (err) {
    const first = String(err && err.message).split('\n')[0];
    throw new Error(`velmorant: the native module was not found in ${path.join(root, 'build', 'Release')} ` +
      `nor in ${path.join(root, 'prebuilds')} (${first}). ${HOW_TO_BUILD}`);
  }
}

module.exports = require(modulePath());
