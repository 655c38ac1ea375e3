'use strict';
// `velmorant cache info|clear [--cache DIR]`: what the screen's cache
// folder holds, and emptying it.

const fs = require('fs');
const path = require('path');
const { EXIT, fail, parseCommand, helpText } = require('../options');
const { terminalText } = require('../../escape');
const { defaultCacheFolder, isCacheName } = require('../../cache/location');
const { readDescription } = require('../../cache/store');
const { plural } = require('../../report/render');

const ACTIONS = ['info', 'clear'];

function megabytes(bytes) {
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

// The cache files of `folder` (not those being written): [{ name, file,
// size }], none when the folder is not there.
function cacheFiles(folder) {
  let names;
  try {
    names = fs.readdirSync(folder);
  } catch (err) {
    if (err.code === 'ENOENT') return [];
    throw new Error(`cannot read the cache folder ${folder}: ${err.code || err.message}`);
  }
  return names.filter(isCacheName).sort().map((name) => {
    const file = path.join(folder, name);
    let size = 0;
    try {
      size = fs.statSync(file).size;
    } catch { /* gone meanwhile */ }
    return { name, file, size };
  });
}

function info(folder, io) {
  const files = cacheFiles(folder).filter((f) => !f.name.endsWith('.tmp'));
  let total = 0;
  const lines = [];
  for (const f of files) {
    total += f.size;
    const d = readDescription(f.file);
    if (d.damaged) {
      lines.push(`  ${terminalText(f.name)}  ${megabytes(f.size)}  unusable: ${terminalText(d.damaged)}`);
      continue;
    }
    lines.push(`  ${terminalText(f.name)}  ${megabytes(f.size)}  ${plural(d.files.length, 'file')}, ${plural(d.symbols, 'symbol')}, `
      + `written ${terminalText(String(d.written))}`);
    for (const p of d.paths) lines.push(`      ${terminalText(p)}`);
  }
  io.stdout.write(`Cache folder ${terminalText(folder)}: ${plural(files.length, 'cache file')}, ${megabytes(total)}\n`);
  if (lines.length > 0) io.stdout.write(`${lines.join('\n')}\n`);
  return EXIT.OK;
}

function clear(folder, io) {
  let removed = 0;
  let bytes = 0;
  for (const f of cacheFiles(folder)) {
    try {
      fs.unlinkSync(f.file);
      removed++;
      bytes += f.size;
    } catch (err) {
      if (err.code !== 'ENOENT') throw new Error(`cannot delete ${f.file}: ${err.code || err.message}`);
    }
  }
  io.stdout.write(`Cleared ${terminalText(folder)}: ${plural(removed, 'cache file')} deleted (${megabytes(bytes)})\n`);
  return EXIT.OK;
}

function run(argv, io) {
  const { values, positionals } = parseCommand('cache', argv);
  if (values.help) {
    io.stdout.write(helpText());
    return EXIT.OK;
  }
  if (positionals.length !== 1 || !ACTIONS.includes(positionals[0])) {
    fail(`cache needs one of ${ACTIONS.join(' or ')}${positionals.length > 0 ? `, got "${positionals.join(' ')}"` : ''}`);
  }
  const folder = values.cache ?? defaultCacheFolder();
  return positionals[0] === 'info' ? info(folder, io) : clear(folder, io);
}

module.exports = { run };
