#!/usr/bin/env node
'use strict';
// Compares a screen report written on Linux with one written on Windows from
// the same folder, given by the same relative path:
//   node scripts/platforms/same-report.js LINUX_FILE WINDOWS_FILE FOLDER
// FOLDER holds the CSV files directly. The reports must be equal byte for
// byte once the Windows file's paths "FOLDER\NAME" are written "FOLDER/NAME"
// (each platform joins the folder given and a file name with its own
// separator), escaped for JSON where the report is JSON.

const fs = require('node:fs');

function main(linuxFile, windowsFile, folder) {
  const linux = fs.readFileSync(linuxFile, 'utf8');
  let windows = fs.readFileSync(windowsFile, 'utf8');
  const forward = `${folder.replace(/\/+$/, '')}/`;
  const backward = `${forward.slice(0, -1)}\\`;
  for (const [from, to] of [[JSON.stringify(backward).slice(1, -1), forward], [backward, forward]]) {
    windows = windows.split(from).join(to);
  }
  if (windows === linux) return 0;
  let at = 0;
  while (at < linux.length && linux[at] === windows[at]) at++;
  const line = linux.slice(0, at).split('\n').length;
  console.error(`${windowsFile} differs from ${linuxFile} at line ${line}:\n` +
    `  ${JSON.stringify(linux.slice(Math.max(0, at - 40), at + 40))}\n  ${JSON.stringify(windows.slice(Math.max(0, at - 40), at + 40))}`);
  return 1;
}

if (process.argv.length !== 5) {
  console.error('usage: same-report.js LINUX_FILE WINDOWS_FILE FOLDER');
  process.exitCode = 2;
} else {
  process.exitCode = main(...process.argv.slice(2));
}
