'use strict';
// Where the compiled modules are. The add-on, velmorant.node, is found the
// way native packages usually find theirs: a source build in build/Release
// first (what "npm install" in a clone, or a source build on the user's
// machine, writes), then the prebuilt binary for this platform, architecture
// and C library from prebuilds/ (written when the package is packed).
// VELMORANT_BUILD selects another build of this package instead (for
// example "Asan" for the sanitizer build), by folder name only.
//
// The screener's fast row reader is a second module in the same folder as
// the add-on chosen, built and shipped with it (rowsFileBeside).

const path = require('path');
const fs = require('fs');

const root = path.resolve(__dirname, '..');

const ADDON_NAME = 'velmorant';
const ROWS_NAME = 'velmorant_rows';

const HOW_TO_BUILD = 'Build it with "npm install" (or "node scripts/build.js release") in the package folder, ' +
  'or "npm rebuild velmorant --build-from-source" in a project; this needs CMake and a C++20 compiler.';

function selectedBuild(selected) {
  if (!/^[A-Za-z][A-Za-z0-9_-]*$/.test(selected)) {
    throw new Error(`velmorant: VELMORANT_BUILD must be a build folder name such as "Release", got ${JSON.stringify(selected)}`);
  }
  const file = path.join(root, 'build', selected, `${ADDON_NAME}.node`);
  if (!fs.existsSync(file)) throw new Error(`velmorant: the native module was not found at ${file}. ${HOW_TO_BUILD}`);
  return file;
}

function notFound(why) {
  return new Error(`velmorant: the native module was not found in ${path.join(root, 'build', 'Release')} ` +
    `nor in ${path.join(root, 'prebuilds')} (${why}). ${HOW_TO_BUILD}`);
}

function searchedFile() {
  let file;
  try {
    file = require('node-gyp-build/node-gyp-build.js').path(root);
  } catch (err) {
    throw notFound(String(err && err.message).split('\n')[0]);
  }
  // node-gyp-build takes any module file of the folder it settles on; the
  // fast row reader alone (a build that stopped half way) is no add-on.
  if (path.basename(file).split('.')[0] !== ADDON_NAME) throw notFound(`${file} is not the add-on`);
  return file;
}

let chosen = null;
// The add-on file this thread loads; throws when there is none.
function addonFile() {
  if (chosen === null) {
    const selected = process.env.VELMORANT_BUILD;
    chosen = selected !== undefined && selected !== '' ? selectedBuild(selected) : searchedFile();
  }
  return chosen;
}

// The fast row reader's file beside the add-on file `addon`: the add-on's
// name with velmorant_rows for velmorant and without the napi tag, as in
// build/Release/velmorant_rows.node and
// prebuilds/linux-x64/velmorant_rows.glibc.node. node-gyp-build takes the
// name with the most tags in a prebuilds folder, and the first name in
// build/Release as Node.js lists it (sorted, velmorant.node first), so it
// never takes this file while the add-on is there.
function rowsFileBeside(addon) {
  const tags = path.basename(addon).split('.').slice(1).filter((tag) => tag !== 'napi');
  return path.join(path.dirname(addon), [ROWS_NAME, ...tags].join('.'));
}

module.exports = { addonFile, rowsFileBeside };
