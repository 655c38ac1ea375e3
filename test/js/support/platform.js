'use strict';
// What the tests do differently on Windows, where they run against the
// win32-x64 build under Wine with the official Windows Node.js
// (scripts/platforms/windows.sh). A test that needs what only a POSIX system
// has (FIFOs, sockets and devices as files, signals, file names with bytes
// Windows refuses, the Linux programs installed here) skips there through
// posixOnly, with its reason; no other test skips there.

const fs = require('node:fs');
const path = require('node:path');

const PACKAGE_ROOT = path.resolve(__dirname, '..', '..', '..');
const WINDOWS = process.platform === 'win32';

// The `skip` option of a test: false, or on Windows the reason given.
function posixOnly(reason) {
  return WINDOWS ? `not run on Windows: ${reason}` : false;
}

// The emulated arm64 run (scripts/arm64/run-tests.js) runs the module tests
// inside one emulated Node.js, which cannot start another one: this host
// runs an arm64 program only through the emulator, and each start there
// costs seconds. A test that starts Node.js skips in that run only.
const ONE_PROCESS = process.env.VELMORANT_TESTS_IN_ONE_PROCESS === '1';

// The `skip` option of a test that starts Node.js: false, or in the
// one-process run the reason given.
function startsNode(reason) {
  return ONE_PROCESS ? `not run in the emulated one-process run: ${reason}` : false;
}

// Makes `link` a folder showing the folder `target`: a symbolic link, or on
// Windows, where making one needs a privilege (and Wine makes none), a copy
// of the entries `names` (every entry when omitted).
function linkFolder(target, link, names) {
  if (!WINDOWS) {
    fs.symlinkSync(target, link, 'dir');
    return;
  }
  fs.mkdirSync(link, { recursive: true });
  for (const name of names || fs.readdirSync(target)) {
    fs.cpSync(path.join(target, name), path.join(link, name), { recursive: true });
  }
}

// The package's runtime dependencies, as installed beside it, for a copy of
// the package in `dir`: node_modules linked to the checkout's, or on Windows
// a copy of the dependencies package.json names (none of them has
// dependencies of its own).
function provideDependencies(dir) {
  const { dependencies } = require(path.join(PACKAGE_ROOT, 'package.json'));
  linkFolder(path.join(PACKAGE_ROOT, 'node_modules'), path.join(dir, 'node_modules'), Object.keys(dependencies));
}

// The package installed into the project folder `project`, as npm lays it
// out: node_modules/velmorant linked to the checkout, or on Windows a copy of
// what the package needs at run time (its JavaScript, the build in use and
// its dependencies beside it).
function installInto(project) {
  const modules = path.join(project, 'node_modules');
  fs.mkdirSync(modules, { recursive: true });
  if (!WINDOWS) {
    fs.symlinkSync(PACKAGE_ROOT, path.join(modules, 'velmorant'), 'dir');
    return;
  }
  const build = path.join('build', process.env.VELMORANT_BUILD || 'Release');
  linkFolder(PACKAGE_ROOT, path.join(modules, 'velmorant'), ['package.json', 'lib', 'bin', build]);
  provideDependencies(path.join(modules, 'velmorant'));
}

module.exports = { WINDOWS, posixOnly, startsNode, linkFolder, provideDependencies, installInto };
