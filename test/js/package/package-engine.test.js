'use strict';
// Which engine the package entry chooses: the native module when it loads,
// the JavaScript engine otherwise, and what VELMORANT_ENGINE and
// VELMORANT_BUILD force. Each case loads the package in a child process,
// since the choice is made once, when the package is first required.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const native = require('../../../lib/native');
const { addonFile, rowsFileBeside } = require('../../../lib/native-file');
const { PACKAGE_ROOT } = require('../support/helpers');
const { provideDependencies } = require('../support/platform');

// The child reports a load error itself and exits normally: an uncaught
// exception would end it without the teardown the sanitizer pass's leak
// check expects.
const CHOOSE = `try {
  const v = require(process.argv[1]);
  process.stdout.write(JSON.stringify({ engine: v.engine, version: v.version() }));
} catch (err) {
  process.stderr.write(String(err && err.message));
  process.exitCode = 1;
}`;

// VELMORANT_BUILD is inherited (the sanitizer pass names its build) unless
// `env` sets it; a value of undefined removes a variable.
function choose(dir, env) {
  const full = { ...process.env, VELMORANT_ENGINE: undefined, ...env };
  for (const [name, value] of Object.entries(full)) if (value === undefined) delete full[name];
  const r = spawnSync(process.execPath, ['-e', CHOOSE, dir], { env: full, encoding: 'utf8' });
  return r.status === 0 ? JSON.parse(r.stdout) : { error: r.stderr };
}

// The package as installed on a machine where no binary fits: its
// JavaScript files, the command and the dependencies, but no build folder
// and no prebuilds.
function copyWithoutBinaries(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-engine-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.copyFileSync(path.join(PACKAGE_ROOT, 'package.json'), path.join(dir, 'package.json'));
  for (const folder of ['lib', 'bin']) fs.cpSync(path.join(PACKAGE_ROOT, folder), path.join(dir, folder), { recursive: true });
  provideDependencies(dir);
  return dir;
}

test('with the module built, the entry answers through it', () => {
  assert.deepEqual(choose(PACKAGE_ROOT, {}), { engine: 'native', version: native.version() });
  assert.deepEqual(choose(PACKAGE_ROOT, { VELMORANT_ENGINE: 'native' }), { engine: 'native', version: native.version() });
});

test('settings that cannot be honoured are errors, never a silent fallback', () => {
  const cases = [
    { env: { VELMORANT_ENGINE: 'fast' }, error: /VELMORANT_ENGINE must be "native" or "js", got "fast"/ },
    { env: { VELMORANT_ENGINE: 'NATIVE' }, error: /VELMORANT_ENGINE must be "native" or "js"/ },
    { env: { VELMORANT_BUILD: 'NoSuchBuild' }, error: /native module was not found at .*NoSuchBuild/ },
    { env: { VELMORANT_ENGINE: 'native', VELMORANT_BUILD: 'NoSuchBuild' }, error: /native module was not found at .*NoSuchBuild/ },
    { env: { VELMORANT_BUILD: '../Release' }, error: /VELMORANT_BUILD must be a build folder name/ },
  ];
  for (const { env, error } of cases) {
    const got = choose(PACKAGE_ROOT, env);
    assert.match(got.error || `no error: ${JSON.stringify(got)}`, error, JSON.stringify(env));
  }
});

test('without a module that loads, the JavaScript engine answers; forcing native throws the load error', (t) => {
  const dir = copyWithoutBinaries(t);
  const chooseCopy = (env) => choose(dir, { VELMORANT_BUILD: undefined, ...env });
  const notFound = /the native module was not found in .*build.*Release nor in .*prebuilds/;
  assert.match(chooseCopy({ VELMORANT_ENGINE: 'native' }).error, notFound);

  // A binary that is not a loadable module is a load error like any other.
  fs.mkdirSync(path.join(dir, 'build', 'Release'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'build', 'Release', 'velmorant.node'), 'not a shared library');
  assert.match(chooseCopy({ VELMORANT_ENGINE: 'native' }).error, /velmorant\.node/);
  // The fast row reader alone is not the add-on.
  fs.renameSync(path.join(dir, 'build', 'Release', 'velmorant.node'), path.join(dir, 'build', 'Release', 'velmorant_rows.node'));
  assert.match(chooseCopy({ VELMORANT_ENGINE: 'native' }).error, /native module was not found .*velmorant_rows\.node is not the add-on/);
  assert.equal(chooseCopy({}).engine, 'js');
  fs.rmSync(path.join(dir, 'build'), { recursive: true });

  for (const env of [{}, { VELMORANT_ENGINE: 'js' }]) {
    const got = chooseCopy(env);
    assert.equal(got.engine, 'js', JSON.stringify(got));
    assert.match(got.version, /^velmorant-js /);
  }
  assert.equal(choose(PACKAGE_ROOT, { VELMORANT_ENGINE: 'js' }).engine, 'js');
});

test('the fast row reader is named beside the add-on so that node-gyp-build never takes it for the add-on', (t) => {
  const names = [
    ['build/Release/velmorant.node', 'build/Release/velmorant_rows.node'],
    ['prebuilds/linux-x64/velmorant.napi.glibc.node', 'prebuilds/linux-x64/velmorant_rows.glibc.node'],
    ['prebuilds/linux-x64/velmorant.napi.musl.node', 'prebuilds/linux-x64/velmorant_rows.musl.node'],
    ['prebuilds/darwin-arm64/velmorant.napi.node', 'prebuilds/darwin-arm64/velmorant_rows.node'],
  ];
  for (const [addon, rows] of names) assert.equal(rowsFileBeside(path.join('/p', addon)), path.join('/p', rows));

  // Empty files are enough: node-gyp-build chooses by name only.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-names-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.writeFileSync(path.join(dir, 'package.json'), '{"name":"velmorant-names"}');
  const here = path.join(dir, 'prebuilds', `${process.platform}-${process.arch}`);
  fs.mkdirSync(here, { recursive: true });
  for (const addon of ['velmorant.napi.node', 'velmorant.napi.glibc.node', 'velmorant.napi.musl.node']) {
    for (const file of [path.join(here, addon), rowsFileBeside(path.join(here, addon))]) fs.writeFileSync(file, '');
  }
  const { path: chosen } = require('node-gyp-build/node-gyp-build.js');
  assert.match(path.basename(chosen(dir)), /^velmorant\.napi\./);
  const release = path.join(dir, 'build', 'Release');
  fs.mkdirSync(release, { recursive: true });
  for (const file of [path.join(release, 'velmorant.node'), rowsFileBeside(path.join(release, 'velmorant.node'))]) {
    fs.writeFileSync(file, '');
  }
  assert.equal(chosen(dir), path.join(release, 'velmorant.node'));
});

test('without the fast row reader, or with one that does not load, the screener gives the same report', (t) => {
  const dir = copyWithoutBinaries(t);
  const universe = path.join(dir, 'universe');
  const sample = spawnSync(process.execPath, [path.join(PACKAGE_ROOT, 'bin', 'velmorant'), 'sample', universe,
    '--symbols', '6', '--years', '2', '--seed', '5'], { encoding: 'utf8' });
  assert.equal(sample.status, 0, sample.stderr);
  // The same build folder name as the add-on these tests load, so that an
  // inherited VELMORANT_BUILD (the sanitizer pass's) names it in the copy.
  const build = path.join(dir, 'build', path.basename(path.dirname(addonFile())));
  fs.mkdirSync(build, { recursive: true });
  fs.copyFileSync(addonFile(), path.join(build, 'velmorant.node'));
  const rowsFile = rowsFileBeside(path.join(build, 'velmorant.node'));
  const fixtures = path.join(PACKAGE_ROOT, 'test', 'fixtures', 'csv');
  // Whether the screener's reader has its fast path in this copy, and the
  // screen of the sample universe and the fixture files.
  const plan = '{ width: 6, needed: 6, delimiter: 44, decimalComma: false, adjusted: false, latestDay: 20991231 }';
  const probe = () => spawnSync(process.execPath, ['-e',
    `process.stdout.write(String(require(process.argv[1]).fastRows(${plan}) !== null))`,
    path.join(dir, 'lib', 'screen', 'read', 'fast-rows.js')], { encoding: 'utf8' });
  const run = () => {
    let fast = probe();
    // A child that never exited (no status): under Wine on a loaded machine
    // a Windows process has failed to start once in a while. Started again
    // once; a child that ran and failed is never retried.
    if (fast.status === null) fast = probe();
    assert.equal(fast.status, 0, `${fast.stderr} ${fast.error || ''} ${fast.signal || ''}`);
    const r = spawnSync(process.execPath, [path.join(dir, 'bin', 'velmorant'), 'screen', universe, fixtures,
      '--format', 'jsonl'], { encoding: 'utf8' });
    return { fastPath: fast.stdout === 'true', status: r.status, stdout: r.stdout, stderr: r.stderr };
  };

  fs.copyFileSync(rowsFileBeside(addonFile()), rowsFile);
  const both = run();
  assert.equal(both.fastPath, true);
  assert.equal(both.status, 0, both.stderr);
  assert.ok(both.stdout.trim().split('\n').length >= 6, both.stdout);
  const cases = [
    ['missing', () => fs.rmSync(rowsFile)],
    ['not a module', () => fs.writeFileSync(rowsFile, 'not a shared library')],
  ];
  for (const [what, make] of cases) {
    make();
    const got = run();
    assert.equal(got.fastPath, false, what);
    assert.deepEqual({ ...got, fastPath: true }, both, what);
  }
});
