#!/usr/bin/env node
'use strict';
// "npm install" step of the package. It never makes the user's install fail:
//
// 1. In a git checkout (a contributor's clone) the module is built from
//    source, as the development commands expect; a failed build fails.
// 2. Otherwise, when the prebuilt binary for this platform loads (tried in a
//    child process), nothing is compiled. The package finds that binary by
//    itself when it loads, so it needs this script only for a source build:
//    where npm runs no script until it is approved, the prebuilt binary and
//    the JavaScript engine work all the same.
// 3. Otherwise the module is built from source when CMake and a C++ compiler
//    are on PATH, or when asked with "npm install --build-from-source";
//    never on Windows, which has no source build.
// 4. When no native module results, one short notice says why and how to get
//    one, and the package answers through its JavaScript engine.

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { findProgram } = require('./find-program');

const root = path.resolve(__dirname, '..');
const BUILD_SCRIPT = path.join(root, 'scripts', 'build.js');
const COMPILERS = ['c++', 'g++', 'clang++'];

// npm passes --build-from-source as npm_config_build_from_source=true; the
// value may also name packages (--build-from-source=velmorant).
function buildRequested() {
  if (process.platform === 'win32') return false;
  const value = process.env.npm_config_build_from_source;
  if (value === undefined || value === '' || value === 'false') return false;
  return value === 'true' || value.split(',').map((s) => s.trim()).includes('velmorant');
}

// Why a source build cannot work here, or null.
function noSourceBuild() {
  if (process.platform === 'win32') return 'source builds are not supported on Windows';
  if (!findProgram('cmake')) return 'CMake was not found';
  const cxx = process.env.CXX ? process.env.CXX.split(' ')[0] : null;
  if (cxx ? !findProgram(cxx) : !COMPILERS.some((c) => findProgram(c))) return 'no C++ compiler was found';
  return null;
}

// Loads the module the way the package will, in a separate process, so that
// a binary that crashes or does not link cannot take this script with it.
function nativeLoads() {
  const probe = 'const m = require(process.argv[1]); if (typeof m.version() !== "string") process.exit(1);';
  const env = { ...process.env };
  delete env.VELMORANT_BUILD;
  const r = spawnSync(process.execPath, ['-e', probe, path.join(root, 'lib', 'native.js')],
    { env, stdio: 'ignore', timeout: 60000 });
  return r.status === 0;
}

function buildFromSource() {
  const r = spawnSync(process.execPath, [BUILD_SCRIPT, 'release'], { cwd: root, stdio: 'inherit' });
  return r.status === 0;
}

function notice(why) {
  const hint = process.platform === 'win32' ? ''
    : ' For the native engine install CMake 3.18+ and a C++20 compiler, then run "npm rebuild velmorant".';
  console.warn(`velmorant: ${why}; using the JavaScript engine (same results, about 2.5 times slower).${hint}`);
}

function main() {
  if (fs.existsSync(path.join(root, '.git'))) {
    return buildFromSource() ? 0 : 1;
  }
  const asked = buildRequested();
  if (!asked && nativeLoads()) return 0;
  const obstacle = noSourceBuild();
  if (obstacle && !asked) {
    notice(`no prebuilt binary for ${process.platform}-${process.arch} loads here and ${obstacle}`);
    return 0;
  }
  if (buildFromSource() && nativeLoads()) return 0;
  notice(obstacle || 'the build from source did not give a module that loads');
  return 0;
}

process.exitCode = main();
