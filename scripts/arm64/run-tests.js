'use strict';
// Runs under the emulated arm64 Node.js (scripts/arm64/test.sh), in one
// process because every emulated Node.js start costs seconds:
// - an installed-like copy of the package whose only binaries are the add-on
//   and the fast row reader in prebuilds/linux-arm64/ must load both (the
//   loaders' choice);
// - the JavaScript tests that prove the cross-built modules right, every
//   file of test/js/module/, against build/Arm64 (and, as they are written,
//   the JavaScript engine on this Node.js): argument checks of both modules,
//   whole records against the JavaScript model, the history gate, the
//   calendar and window slots, the module objects and worker threads.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const { rowsFileBeside } = require(path.join(root, 'lib', 'native-file.js'));
const BINARY = path.join(root, 'build', 'Arm64', 'velmorant.node');
const MODULE_TESTS = path.join(root, 'test', 'js', 'module');

// The package laid out as npm installs it, with the cross-built modules as
// its prebuilt binaries and no build folder.
function installedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-arm64-'));
  fs.copyFileSync(path.join(root, 'package.json'), path.join(dir, 'package.json'));
  fs.cpSync(path.join(root, 'lib'), path.join(dir, 'lib'), { recursive: true });
  fs.cpSync(path.join(root, 'node_modules', 'node-gyp-build'), path.join(dir, 'node_modules', 'node-gyp-build'),
    { recursive: true });
  const prebuilt = path.join(dir, 'prebuilds', 'linux-arm64', 'velmorant.napi.glibc.node');
  fs.mkdirSync(path.dirname(prebuilt), { recursive: true });
  fs.copyFileSync(BINARY, prebuilt);
  fs.copyFileSync(rowsFileBeside(BINARY), rowsFileBeside(prebuilt));
  return { dir, prebuilt };
}

console.log(`# arm64 Node.js ${process.version}`);
delete process.env.VELMORANT_BUILD;
delete process.env.VELMORANT_ENGINE;
const copy = installedCopy();
const installed = require(copy.dir);
const installedRows = require(path.join(copy.dir, 'lib', 'native-rows.js'));
const loadedFrom = Object.keys(require.cache).filter((file) => file.endsWith('.node'));
fs.rmSync(copy.dir, { recursive: true, force: true });

test('an installed copy on linux-arm64 answers through its prebuilt binaries', () => {
  assert.equal(process.arch, 'arm64');
  assert.equal(installed.engine, 'native');
  assert.deepEqual(loadedFrom, [copy.prebuilt, rowsFileBeside(copy.prebuilt)]);
  assert.match(installed.version(), /^velmorant-\S+ 2\.1 \(.+, N-API 8\)$/);
  assert.equal(typeof installedRows.scanRows, 'function');
});

process.env.VELMORANT_BUILD = 'Arm64';
// The tests that start Node.js skip here (test/js/support/platform.js).
process.env.VELMORANT_TESTS_IN_ONE_PROCESS = '1';
for (const name of fs.readdirSync(MODULE_TESTS).filter((f) => f.endsWith('.test.js')).sort()) {
  require(path.join(MODULE_TESTS, name));
}
