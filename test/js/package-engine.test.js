'use strict';
// Which engine the package entry chooses: the native module when it loads,
// the JavaScript engine otherwise, and what VELMORANT_ENGINE and
// VELMORANT_BUILD force. Each case loads the package in a child process,
// since the choice is made once, when the package is first required.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const native = require('../../lib/native');
const { PACKAGE_ROOT } = require('./helpers');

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
// JavaScript files and the loader, but no build folder and no prebuilds.
function copyWithoutBinaries(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-engine-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.copyFileSync(path.join(PACKAGE_ROOT, 'package.json'), path.join(dir, 'package.json'));
  fs.cpSync(path.join(PACKAGE_ROOT, 'lib'), path.join(dir, 'lib'), { recursive: true });
  fs.cpSync(path.join(PACKAGE_ROOT, 'node_modules', 'node-gyp-build'), path.join(dir, 'node_modules', 'node-gyp-build'),
    { recursive: true });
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
  fs.rmSync(path.join(dir, 'build'), { recursive: true });

  for (const env of [{}, { VELMORANT_ENGINE: 'js' }]) {
    const got = chooseCopy(env);
    assert.equal(got.engine, 'js', JSON.stringify(got));
    assert.match(got.version, /^velmorant-js /);
  }
  assert.equal(choose(PACKAGE_ROOT, { VELMORANT_ENGINE: 'js' }).engine, 'js');
});
