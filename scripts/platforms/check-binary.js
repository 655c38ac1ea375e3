#!/usr/bin/env node
'use strict';
// Checks built modules for what a shipped binary of their platform must be
// (binary-checks.js) and prints each one's size and what was found:
//
//   node scripts/platforms/check-binary.js PLATFORM FILE...
//       PLATFORM: win32-x64, darwin-x64 or darwin-arm64
//
// Exits with status 1, naming the file and the fault, at the first binary
// that fails.

const fs = require('node:fs');
const { checkWin32, checkDarwin } = require('./binary-checks');

const CHECKS = {
  'win32-x64': (file) => checkWin32(file),
  'darwin-x64': (file) => checkDarwin(file, 'x64'),
  'darwin-arm64': (file) => checkDarwin(file, 'arm64'),
};

function main([platform, ...files]) {
  const check = CHECKS[platform];
  if (!check || files.length === 0) {
    console.error(`usage: check-binary.js ${Object.keys(CHECKS).join('|')} FILE...`);
    return 2;
  }
  for (const file of files) {
    try {
      console.log(`${platform}: ${file} ${fs.statSync(file).size} bytes: ${check(file)}`);
    } catch (err) {
      console.error(`${platform}: ${err.message}`);
      return 1;
    }
  }
  return 0;
}

process.exitCode = main(process.argv.slice(2));
