'use strict';
// Saved screens (--preset NAME): where the config file is looked for, every
// mistake in it named with the file, the preset and the option, values
// converted by the command line's own converters, and the command line
// winning over the preset.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { configFiles, loadPreset, withPreset } = require('../../../lib/screen/cli/presets.js');
const { parseCommand, UsageError } = require('../../../lib/screen/cli/options.js');

const bin = path.resolve(__dirname, '..', '..', '..', 'bin', 'velmorant');

let work;
let cwd;
let home;
test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-presets-'));
  cwd = path.join(work, 'project');
  home = path.join(work, 'home');
  fs.mkdirSync(cwd);
  fs.mkdirSync(path.join(home, '.config', 'velmorant'), { recursive: true });
});
test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const here = () => ({ cwd, env: {}, platform: 'linux', home });
const userFile = () => path.join(home, '.config', 'velmorant', 'velmorant.config.json');
const projectFile = () => path.join(cwd, 'velmorant.config.json');

function writeConfig(file, config) {
  if (config === null) fs.rmSync(file, { force: true });
  else fs.writeFileSync(file, typeof config === 'string' ? config : JSON.stringify(config));
}

test('the config file is the current folder\'s, then the user\'s config folder\'s', () => {
  const name = 'velmorant.config.json';
  const cases = [
    [{ cwd: '/p', env: {}, platform: 'linux', home: '/h' }, ['/p', '/h/.config/velmorant']],
    [{ cwd: '/p', env: { XDG_CONFIG_HOME: '/x' }, platform: 'linux', home: '/h' }, ['/p', '/x/velmorant']],
    [{ cwd: '/p', env: { XDG_CONFIG_HOME: 'relative' }, platform: 'darwin', home: '/h' }, ['/p', '/h/.config/velmorant']],
    [{ cwd: '/h/.config/velmorant', env: {}, platform: 'linux', home: '/h' }, ['/h/.config/velmorant']],
    [{ cwd: '/p', env: {}, platform: 'linux', home: '' }, ['/p']],
  ];
  for (const [where, folders] of cases) {
    assert.deepEqual(configFiles(where), folders.map((f) => path.resolve(f, name)), JSON.stringify(where));
  }
  if (process.platform === 'win32') {
    assert.deepEqual(configFiles({ cwd: 'C:\\p', env: { APPDATA: 'C:\\a' }, platform: 'win32', home: 'C:\\h' }), ['C:\\p\\velmorant.config.json', 'C:\\a\\velmorant\\velmorant.config.json']);
  } else {
    const [, user] = configFiles({ cwd: '/p', env: { APPDATA: '/appdata' }, platform: 'win32', home: '/h' });
    assert.equal(user, path.join('/appdata', 'velmorant', name));
    assert.deepEqual(configFiles({ cwd: '/p', env: {}, platform: 'win32', home: '/h' }), [path.resolve('/p', name)]);
  }
});

test('every mistake in a config file names the file, the preset and the option', () => {
  const p = projectFile;
  const cases = [
    [{ presets: { t: { 'near-high': 120 } } }, 't', () => `${p()}: preset "t": --near-high must be a number from 0 to 100, got 120`],
    [{ presets: { t: { top: -1 } } }, 't', () => `${p()}: preset "t": --top must be a whole number, 0 or more, got -1`],
    [{ presets: { t: { 'max-stale': 1.5 } } }, 't', () => `${p()}: preset "t": --max-stale must be a whole number from 0 to 1000000, got 1.5`],
    [{ presets: { t: { params: 'rsiPeriod=0' } } }, 't', () => `${p()}: preset "t": --params rsiPeriod must be between 1 and 2147483647, got 0`],
    [{ presets: { t: 5 } }, 't', () => `${p()}: preset "t" should be an object of option values, such as { "near-high": 25 }`],
    [{ presets: { t: { bogus: 1 } } }, 't', () => `${p()}: preset "t": "bogus" is not an option of screen; keys are screen's options without their dashes, such as "near-high"`],
    [{ presets: { t: { symbols: 5 } } }, 't', () => `${p()}: preset "t": "symbols" is not an option of screen; keys are screen's options without their dashes, such as "near-high"`],
    [{ presets: { t: { preset: 'u' } } }, 't', () => `${p()}: preset "t": "preset" cannot be set by a preset; keys are screen's options without their dashes, such as "near-high"`],
    [{ presets: { t: { 'only-passing': 'yes' } } }, 't', () => `${p()}: preset "t": --only-passing is a switch: give it true or false, got "yes"`],
    [{ presets: { t: { top: [1] } } }, 't', () => `${p()}: preset "t": --top takes N: give it a string or a number, got [1]`],
    [{ presets: { t: { output: null } } }, 't', () => `${p()}: preset "t": --output takes FILE: give it a string, got null`],
    [{ presets: { a: {}, b: {} } }, 'c', () => `--preset: no preset "c" in ${p()}; the presets are a, b`],
    [{ presets: {} }, 'c', () => `--preset: no preset "c" in ${p()}; it has no presets`],
    [{}, 'c', () => `--preset: no preset "c" in ${p()}; it has no presets`],
    [{ preset: {} }, 'c', () => `${p()}: unknown key "preset"; a config file holds "presets"`],
    [{ presets: [] }, 'c', () => `${p()}: "presets" should be an object of named presets`],
    [[], 'c', () => `${p()}: not a config file: it should be one JSON object, { "presets": { ... } }`],
    ['{ "presets": ', 'c', () => `${p()}: not valid JSON; a config file looks like { "presets": { "NAME": { "near-high": 25 } } }`],
    ['\ufeff{ "presets": { "c": {} } }', 'c', null],
    [null, 'c', () => `--preset c: no config file; looked for ${p()} and ${userFile()}`],
  ];
  for (const [config, name, message] of cases) {
    writeConfig(p(), config);
    if (message === null) {
      assert.deepEqual(loadPreset(name, here()), { file: p(), values: {} });
      continue;
    }
    assert.throws(() => loadPreset(name, here()), (err) => {
      assert.ok(err instanceof UsageError, JSON.stringify(config));
      assert.equal(err.message, message(), JSON.stringify(config));
      assert.equal(err.pointer, false);
      return true;
    });
  }
  writeConfig(p(), null);
});

test('a preset\'s values go through the command line\'s converters; the command line wins; the current folder comes first', () => {
  writeConfig(userFile(), { presets: { trend: { 'near-high': '10', top: 7, sort: 'rsidaily:asc', 'only-passing': true, strict: false }, mine: { top: 3 } } });
  writeConfig(projectFile(), { presets: { trend: { top: 99 } } });
  assert.deepEqual(loadPreset('trend', here()), { file: projectFile(), values: { top: 99 } });
  assert.deepEqual(loadPreset('mine', here()), { file: userFile(), values: { top: 3 } });
  writeConfig(projectFile(), null);
  assert.deepEqual(loadPreset('trend', here()).values, {
    'near-high': 10, top: 7, sort: { key: 'rsidaily', direction: 'asc' }, 'only-passing': true,
  });
  const given = parseCommand('screen', ['--preset', 'trend', '--top', '2', '--min-value', '5M']).values;
  assert.deepEqual(withPreset(given, here()), {
    'near-high': 10, top: 2, sort: { key: 'rsidaily', direction: 'asc' }, 'only-passing': true, preset: 'trend', 'min-value': 5e6,
  });
  assert.throws(() => loadPreset('none', here()), { message: `--preset: no preset "none" in ${userFile()}; the presets are trend, mine` });
});

test('velmorant screen --preset runs the saved screen from the current folder\'s config file', () => {
  const run = (...args) => spawnSync(process.execPath, [bin, 'screen', ...args], {
    // The user's config folder is home/.config/velmorant: through HOME
    // here, through APPDATA on Windows.
    cwd, encoding: 'utf8', env: { ...process.env, HOME: home, XDG_CONFIG_HOME: '', APPDATA: path.join(home, '.config') }, timeout: 120000,
  });
  writeConfig(projectFile(), { presets: { small: { 'sample-symbols': 60, 'sample-years': 2, format: 'json', 'only-passing': true } } });
  const r = run('--preset', 'small', '--top', '2');
  assert.equal(r.status, 0, r.stderr);
  const doc = JSON.parse(r.stdout);
  assert.equal(doc.source.symbols, 60);
  assert.equal(doc.rated.length, 2);
  assert.ok(doc.rated.every((row) => row.passes));
  const wrong = run('--preset', 'big');
  assert.equal(wrong.status, 2);
  // The user's config file (from the test above) is looked in too.
  assert.equal(wrong.stderr, `velmorant: --preset: no preset "big" in ${projectFile()} or ${userFile()}; the presets are small, trend, mine\n`);
  writeConfig(projectFile(), null);
});

test('the screener guide\'s trend-template preset is a valid preset', () => {
  const guide = fs.readFileSync(path.resolve(__dirname, '..', '..', '..', 'docs', 'screener.md'), 'utf8');
  const block = [...guide.matchAll(/```json\n([\s\S]*?)```/g)].map((m) => m[1]).find((text) => text.includes('"presets"'));
  assert.ok(block, 'the guide shows a config file');
  writeConfig(projectFile(), block);
  const { values } = loadPreset('trend-template', here());
  assert.equal(values['near-high'], 25);
  assert.equal(values['only-passing'], true);
  assert.equal(values['min-value'], 20e6);
  assert.equal(values.trend, 'sma');
  // Its columns are columns of the run (checked when the screen's settings
  // are made).
  const { screenSettings } = require('../../../lib/screen/settings.js');
  assert.deepEqual(screenSettings({ columns: values.columns, sort: values.sort }).view.columns, values.columns.map((c) => (c === 'rs' ? 'rating' : c)));
  writeConfig(projectFile(), null);
});
