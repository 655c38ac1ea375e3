'use strict';
// Keeps every screen's cache of a test process, and of the command lines it
// starts, in a temporary folder of its own, never in the user's cache
// folder: sets VELMORANT_CACHE_DIR (which the command line's default cache
// folder follows, and child processes inherit) and removes the folder when
// the process exits. Require it before anything runs a screen on files.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

if (!process.env.VELMORANT_CACHE_DIR || !process.env.VELMORANT_CACHE_DIR.startsWith(os.tmpdir())) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-test-cache-'));
  process.env.VELMORANT_CACHE_DIR = folder;
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
}

// A fresh folder for one test's cache.
function freshCacheFolder(name = 'cache') {
  return fs.mkdtempSync(path.join(process.env.VELMORANT_CACHE_DIR, `${name}-`));
}

module.exports = { cacheRoot: process.env.VELMORANT_CACHE_DIR, freshCacheFolder };
