'use strict';
// Where the screen's cache lives: the user's cache folder unless a folder
// is given, one file per set of data paths.

const os = require('os');
const path = require('path');
const crypto = require('crypto');

// The folder the cache is kept in when none is given:
// VELMORANT_CACHE_DIR when set (the tests set it), else the platform's
// cache folder for the user, with a folder of this package's own.
function defaultCacheFolder(env = process.env) {
  if (env.VELMORANT_CACHE_DIR) return env.VELMORANT_CACHE_DIR;
  const home = os.homedir();
  if (process.platform === 'win32') return path.join(env.LOCALAPPDATA || path.join(home, 'AppData', 'Local'), 'velmorant', 'Cache');
  if (process.platform === 'darwin') return path.join(home, 'Library', 'Caches', 'velmorant');
  return path.join(env.XDG_CACHE_HOME || path.join(home, '.cache'), 'velmorant');
}

// The default in words, for --help and the docs.
const DEFAULT_CACHE_FOLDER_TEXT = '$VELMORANT_CACHE_DIR when set, else the user\'s cache folder: '
  + '~/.cache/velmorant ($XDG_CACHE_HOME/velmorant), ~/Library/Caches/velmorant on macOS, '
  + '%LOCALAPPDATA%\\velmorant\\Cache on Windows';

const PREFIX = 'screen-';
const SUFFIX = '.cache';

// The data paths as the cache knows them: absolute, in the order given.
function dataKey(paths) {
  return paths.map((p) => path.resolve(String(p)));
}

// The cache of a screen is kept in this many files (shards), each the
// cache of the files whose names fall to it (shardOf), each read, taken on
// and written by a thread of its own.
const SHARDS = 2;

// The shard of a file's name: a 32-bit hash of it, modulo SHARDS.
function shardOf(name) {
  let h = 0x811c9dc5;
  for (let i = 0; i < name.length; i++) h = Math.imul(h ^ name.charCodeAt(i), 0x01000193);
  return (h >>> 0) % SHARDS;
}

// The cache file of shard `shard` of a screen of `paths` in `folder`.
function cacheFile(folder, paths, shard) {
  const digest = crypto.createHash('sha256').update(dataKey(paths).join('\n')).digest('hex').slice(0, 20);
  return path.join(folder, `${PREFIX}${digest}-${shard}${SUFFIX}`);
}

// True for the name of a cache file, or of one being written.
function isCacheName(name) {
  return name.startsWith(PREFIX) && (name.endsWith(SUFFIX) || name.endsWith('.tmp'));
}

module.exports = {
  defaultCacheFolder, cacheFile, dataKey, isCacheName, shardOf, SHARDS, DEFAULT_CACHE_FOLDER_TEXT,
};
