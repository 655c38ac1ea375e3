'use strict';
// The package as a user gets it: packed with "npm pack" (which builds the
// prebuilt binaries), installed into a new project on a PATH that holds node
// and npm but no compiler, make or cmake. The install must succeed without
// compiling anything and answer through the prebuilt native binary with the
// source build's records; with the binaries gone it must answer through the
// JavaScript engine with the same records.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const native = require('../../../lib/native');
const { PACKAGE_ROOT } = require('../support/helpers');
const { PROBE_SERIES, probeResults } = require('../support/package-series');
const { elfNeeds, ALLOWED_NEEDED, defaultTargets, platformOf } = require('../../../scripts/prebuild');
const { findProgram } = require('../../../scripts/find-program');
const { posixOnly } = require('../support/platform');

const PROBE = path.join(__dirname, '..', 'support', 'package-probe.js');
const TOOLS = ['cmake', 'make', 'c++', 'g++', 'gcc', 'cc', 'clang', 'clang++'];

function seconds(since) {
  return (Number(process.hrtime.bigint() - since) / 1e9).toFixed(1);
}

// A scratch folder with a bin folder that holds only node and npm, and the
// environment that makes it the whole PATH. npm runs lifecycle scripts
// through sh, named by its absolute path so that PATH need not hold it.
function userMachine(scratch) {
  const bin = path.join(scratch, 'bin');
  fs.mkdirSync(bin);
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  fs.symlinkSync(findProgram('npm'), path.join(bin, 'npm'));
  const env = {
    PATH: bin,
    HOME: process.env.HOME || scratch,
    npm_config_script_shell: '/bin/sh',
    npm_config_update_notifier: 'false',
    npm_config_audit: 'false',
    npm_config_fund: 'false',
  };
  if (process.env.npm_config_cache) env.npm_config_cache = process.env.npm_config_cache;
  return { bin, env };
}

function run(cmd, args, options) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', timeout: 300000, ...options });
  if (r.error) throw r.error;
  return r;
}

function pack(scratch) {
  const r = run(findProgram('npm'), ['pack', '--pack-destination', scratch], { cwd: PACKAGE_ROOT });
  assert.equal(r.status, 0, `npm pack failed:\n${r.stdout}\n${r.stderr}`);
  const tarball = fs.readdirSync(scratch).find((f) => f.endsWith('.tgz'));
  assert.ok(tarball, 'npm pack wrote no tarball');
  return path.join(scratch, tarball);
}

// Installs the tarball into a new project whose package.json lets the
// package's install script run. Offline from the npm cache when it holds
// every dependency, otherwise preferring the cache.
function install(scratch, machine, tarball) {
  const project = path.join(scratch, 'project');
  fs.mkdirSync(project);
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({
    name: 'velmorant-user', version: '1.0.0', private: true, allowScripts: { [`file:${tarball}`]: true },
  }));
  const npm = path.join(machine.bin, 'npm');
  const started = process.hrtime.bigint();
  let r = run(npm, ['install', '--offline', '--foreground-scripts', tarball], { cwd: project, env: machine.env });
  let mode = 'offline';
  if (r.status !== 0 && /ENOTCACHED/.test(r.stderr)) {
    r = run(npm, ['install', '--prefer-offline', '--foreground-scripts', tarball], { cwd: project, env: machine.env });
    mode = 'prefer-offline';
  }
  return { project, result: r, time: seconds(started), mode };
}

function probe(machine, project, extraEnv = {}) {
  const script = path.join(project, path.basename(PROBE));
  fs.copyFileSync(PROBE, script);
  return run(process.execPath, [script, path.join(__dirname, '..', 'support', 'package-series.js')],
    { cwd: project, env: { ...machine.env, ...extraEnv } });
}

function probeOk(machine, project, extraEnv) {
  const r = probe(machine, project, extraEnv);
  assert.equal(r.status, 0, `loading the installed package failed:\n${r.stderr}`);
  return JSON.parse(r.stdout);
}

// The screener of the installed package on a small built-in universe: its
// summary line and the line before it.
function screenSummary(machine, project) {
  const r = run(path.join(machine.bin, 'node'), ['node_modules/velmorant/bin/velmorant', 'screen', '--sample-symbols', '12', '--top', '2'],
    { cwd: project, env: machine.env });
  assert.equal(r.status, 0, r.stderr);
  const lines = r.stdout.trimEnd().split('\n');
  assert.match(lines[lines.length - 1], / symbols screened, /);
  return lines.slice(-2);
}

function assertSameResults(got, context) {
  const expected = probeResults(native, PROBE_SERIES);
  got.results.forEach((result, i) => {
    const series = JSON.stringify(PROBE_SERIES[i]);
    assert.equal(result.record, expected[i].record, `record of ${series} ${context}`);
    assert.equal(result.ema, expected[i].ema, `emaLast of ${series} ${context}`);
  });
  assert.equal(got.results.length, PROBE_SERIES.length);
}

// Packing cross-builds every platform's binaries with this machine's Linux
// compilers, and npm is not part of the Windows Node.js that runs the tests
// there; scripts/platforms/windows-installed.test.js checks an installed copy
// on Windows instead.
const PACKS = posixOnly('packing runs the Linux cross compilers, and npm is not part of the Windows Node.js here');

test('the packed package installs and runs on a machine without a C++ toolchain', { timeout: 600000, skip: PACKS }, (t) => {
  if (process.env.VELMORANT_BUILD) {
    t.skip('checks the package as shipped; skipped while VELMORANT_BUILD selects another build');
    return;
  }
  if (!findProgram('npm')) {
    t.skip('npm is not on PATH');
    return;
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-package-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const machine = userMachine(scratch);
  for (const tool of TOOLS) assert.equal(spawnSync(tool, ['--version'], { env: machine.env }).error?.code, 'ENOENT', tool);

  let started = process.hrtime.bigint();
  const tarball = pack(scratch);
  t.diagnostic(`npm pack (with the prebuilt binaries) took ${seconds(started)} s`);

  const { project, result, time, mode } = install(scratch, machine, tarball);
  assert.equal(result.status, 0, `npm install failed:\n${result.stdout}\n${result.stderr}`);
  t.diagnostic(`npm install without a toolchain took ${time} s (${mode})`);
  const installed = path.join(project, 'node_modules', 'velmorant');
  assert.ok(!fs.existsSync(path.join(installed, 'build')), 'the install compiled something');

  // Everything a build from source compiles is in the package.
  const cmakeSources = fs.readFileSync(path.join(PACKAGE_ROOT, 'CMakeLists.txt'), 'utf8').match(/[\w/]+\.cc\b/g);
  assert.ok(cmakeSources.includes('rows_addon/scan_rows.cc'));
  for (const source of cmakeSources) assert.ok(fs.existsSync(path.join(installed, source)), `${source} is packed`);

  const prebuilt = path.join(installed, 'prebuilds', `${process.platform}-${process.arch}`);
  const shipped = fs.readdirSync(path.join(installed, 'prebuilds')).sort();
  assert.deepEqual(shipped, defaultTargets().names.map(platformOf).sort());
  for (const platform of shipped) {
    // The add-on and the fast row reader beside it; what each needs at load
    // time was checked when it was built.
    const files = fs.readdirSync(path.join(installed, 'prebuilds', platform)).sort();
    const libc = platform.startsWith('linux-') ? '.glibc' : '';
    assert.deepEqual(files, [`velmorant.napi${libc}.node`, `velmorant_rows${libc}.node`], platform);
  }
  if (process.platform === 'linux') {
    for (const platform of shipped.filter((name) => name.startsWith('linux-'))) {
      const files = fs.readdirSync(path.join(installed, 'prebuilds', platform)).sort();
      for (const name of files) {
        const { needed, glibc } = elfNeeds(path.join(installed, 'prebuilds', platform, name));
        assert.deepEqual(needed.filter((lib) => !ALLOWED_NEEDED.test(lib)), [], `${platform}/${name} needs only the C library`);
        t.diagnostic(`${platform}/${name}: needs ${needed.join(', ')}; newest symbol version GLIBC_${glibc}`);
      }
    }
  }
  const viaBinary = probeOk(machine, project);
  assert.equal(viaBinary.engine, 'native');
  assert.ok(fs.realpathSync(viaBinary.entry).startsWith(fs.realpathSync(installed)), viaBinary.entry);
  assert.equal(viaBinary.version, native.version());
  assert.equal(viaBinary.rowsError, null);
  // The add-on, then the fast row reader: both files of this platform's folder.
  assert.deepEqual(viaBinary.modules.map((file) => path.relative(fs.realpathSync(prebuilt), fs.realpathSync(file))),
    fs.readdirSync(prebuilt).sort());
  assertSameResults(viaBinary, 'through the prebuilt binary');
  const [beforeNative, nativeSummary] = screenSummary(machine, project);
  assert.equal(beforeNative, '');
  assert.match(nativeSummary, /the trend filter \(native engine\); 2 shown\.$/);

  // Without any binary the install script finishes with a notice, not an error.
  fs.rmSync(path.join(installed, 'prebuilds'), { recursive: true });
  started = process.hrtime.bigint();
  const rebuild = run(path.join(machine.bin, 'npm'), ['rebuild', 'velmorant', '--offline', '--foreground-scripts'],
    { cwd: project, env: machine.env });
  t.diagnostic(`npm rebuild with no binary and no toolchain took ${seconds(started)} s`);
  assert.equal(rebuild.status, 0, `${rebuild.stdout}\n${rebuild.stderr}`);
  const notices = `${rebuild.stdout}\n${rebuild.stderr}`.split('\n').filter((line) => line.startsWith('velmorant:'));
  assert.equal(notices.length, 1, notices.join('\n'));
  assert.match(notices[0], /CMake was not found; using the JavaScript engine/);

  const forced = probe(machine, project, { VELMORANT_ENGINE: 'native' });
  assert.notEqual(forced.status, 0);
  assert.match(forced.stderr, /the native module was not found/);
  assert.ok(!fs.existsSync(prebuilt));

  const viaJs = probeOk(machine, project);
  assert.equal(viaJs.engine, 'js');
  assert.deepEqual(viaJs.modules, []);
  assert.match(viaJs.rowsError, /the native module was not found/);
  assertSameResults(viaJs, 'through the JavaScript engine');
  const [notice, jsSummary] = screenSummary(machine, project);
  assert.match(notice, /^The native module did not load here; the JavaScript engine gave these records/);
  assert.match(jsSummary, /the trend filter \(js engine\); 2 shown\.$/);
});

test('the package ships its licence, the one package.json names', { skip: PACKS }, (t) => {
  // npm itself would run under the sanitizer runtime that a sanitized build
  // preloads into every process.
  if (process.env.VELMORANT_BUILD) {
    t.skip('checks the package as shipped; skipped while VELMORANT_BUILD selects another build');
    return;
  }
  const pkg = require('../../../package.json');
  const r = run(findProgram('npm'), ['pack', '--dry-run', '--json', '--ignore-scripts'], { cwd: PACKAGE_ROOT });
  assert.equal(r.status, 0, r.stderr);
  const files = JSON.parse(r.stdout)[0].files.map((f) => f.path);
  assert.ok(files.includes('LICENSE'), files.join(', '));
  const text = fs.readFileSync(path.join(PACKAGE_ROOT, 'LICENSE'), 'utf8');
  assert.equal(text.split('\n')[0], `${pkg.license} License`);
  assert.match(text, /^Copyright \(c\) \d{4} the velmorant authors$/m);
});
