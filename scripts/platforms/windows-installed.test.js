'use strict';
// Runs under the Windows node.exe (scripts/platforms/windows.sh): the
// package laid out as npm installs it, whose only binaries are the
// cross-built add-on and fast row reader in prebuilds/win32-x64/, answers
// through them from its entry point; they load in a host executable that is
// not called node.exe, as in applications that embed Node.js; and its
// install script keeps quiet with them there and, without them, goes
// straight to the JavaScript engine with one notice, compiling nothing even
// when asked to.

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const { rowsFileBeside } = require(path.join(root, 'lib', 'native-file.js'));
const BINARY = path.join(root, 'build', 'Win32', 'velmorant.node');
const PROBE = 'const v = require(process.argv[1]); const rows = require(process.argv[2]);' +
  'console.log(JSON.stringify({ engine: v.engine, version: v.version(), scanRows: typeof rows.scanRows,' +
  ' modules: Object.keys(require.cache).filter((f) => f.endsWith(".node")) }));';

function installedCopy(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-win32-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.copyFileSync(path.join(root, 'package.json'), path.join(dir, 'package.json'));
  fs.cpSync(path.join(root, 'lib'), path.join(dir, 'lib'), { recursive: true });
  for (const script of ['install.js', 'find-program.js', 'build.js']) {
    fs.mkdirSync(path.join(dir, 'scripts'), { recursive: true });
    fs.copyFileSync(path.join(root, 'scripts', script), path.join(dir, 'scripts', script));
  }
  fs.cpSync(path.join(root, 'node_modules', 'node-gyp-build'), path.join(dir, 'node_modules', 'node-gyp-build'),
    { recursive: true });
  const prebuilt = path.join(dir, 'prebuilds', 'win32-x64', 'velmorant.napi.node');
  fs.mkdirSync(path.dirname(prebuilt), { recursive: true });
  fs.copyFileSync(BINARY, prebuilt);
  fs.copyFileSync(rowsFileBeside(BINARY), rowsFileBeside(prebuilt));
  return { dir, prebuilt };
}

function packageEnv(extra = {}) {
  const env = { ...process.env, ...extra };
  delete env.VELMORANT_BUILD;
  delete env.VELMORANT_ENGINE;
  return env;
}

function probe(host, copy) {
  const env = packageEnv();
  const out = execFileSync(host, ['-e', PROBE, copy.dir, path.join(copy.dir, 'lib', 'native-rows.js')],
    { env, encoding: 'utf8' });
  return JSON.parse(out);
}

test('an installed copy on win32-x64 answers through its prebuilt binaries, in node.exe and in a renamed host', (t) => {
  assert.equal(process.platform, 'win32');
  const copy = installedCopy(t);
  const renamed = path.join(copy.dir, 'velmorant-host.exe');
  fs.copyFileSync(process.execPath, renamed);
  for (const host of [process.execPath, renamed]) {
    const result = probe(host, copy);
    assert.equal(result.engine, 'native', host);
    assert.match(result.version, /^velmorant-\S+ 2\.1 \(.+, N-API 8\)$/);
    assert.equal(result.scanRows, 'function');
    assert.deepEqual(result.modules.map((f) => f.toLowerCase()),
      [copy.prebuilt, rowsFileBeside(copy.prebuilt)].map((f) => f.toLowerCase()), host);
  }
});

test('the install script takes the prebuilt binaries, and without them goes straight to the JavaScript engine', (t) => {
  const copy = installedCopy(t);
  const install = (extra) => spawnSync(process.execPath, [path.join(copy.dir, 'scripts', 'install.js')],
    { cwd: copy.dir, env: packageEnv(extra), encoding: 'utf8' });
  const quiet = install();
  assert.equal(quiet.status, 0, quiet.stderr);
  assert.equal(`${quiet.stdout}${quiet.stderr}`, '');

  fs.rmSync(path.join(copy.dir, 'prebuilds'), { recursive: true });
  for (const extra of [{}, { npm_config_build_from_source: 'true' }]) {
    const r = install(extra);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stdout, '', JSON.stringify(extra));
    assert.equal(r.stderr, 'velmorant: no prebuilt binary for win32-x64 loads here and source builds are not supported ' +
      'on Windows; using the JavaScript engine (same results, about 2.5 times slower).\n', JSON.stringify(extra));
    assert.ok(!fs.existsSync(path.join(copy.dir, 'build')), 'nothing was compiled');
  }
  const engine = execFileSync(process.execPath, ['-e', 'process.stdout.write(require(process.argv[1]).engine)', copy.dir],
    { env: packageEnv(), encoding: 'utf8' });
  assert.equal(engine, 'js');
});
