'use strict';
// Saved screens (--preset NAME): option values kept under a name in a
// config file, velmorant.config.json, looked for in the current folder and
// then in the user's config folder (%APPDATA%\velmorant on Windows,
// $XDG_CONFIG_HOME/velmorant or ~/.config/velmorant elsewhere). The first
// file that has the preset gives it; the files are not merged.
//
//   { "presets": { "trend": { "near-high": 25, "only-passing": true } } }
//
// Each key is an option of `screen` as typed without its dashes; a value is
// what would follow the option on the command line (a string, or a number
// for an option that takes one), or true for a switch (false leaves it
// off). Values go through the command line's own converters, so a preset
// is checked as the command line is; options given on the command line win.
// Every mistake names the config file, the preset and the option.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { OPTIONS, UsageError, fail, CONFIG_NAME } = require('./options');
const { readOptionFile } = require('../inputs/option-file');
const { InputError } = require('../input-error');

// Options a preset cannot set: itself, and --help.
const NOT_IN_PRESETS = new Set(['preset', 'help']);

const has = (o, key) => Object.prototype.hasOwnProperty.call(o, key);
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The config files looked at, in order: the current folder's, then the
// user's. `where` (tests): { cwd, env, platform, home }.
function configFiles({ cwd = process.cwd(), env = process.env, platform = process.platform, home = os.homedir() } = {}) {
  const files = [path.resolve(cwd, CONFIG_NAME)];
  let folder = null;
  if (platform === 'win32') folder = env.APPDATA ? path.join(env.APPDATA, 'velmorant') : null;
  else if (env.XDG_CONFIG_HOME && path.isAbsolute(env.XDG_CONFIG_HOME)) folder = path.join(env.XDG_CONFIG_HOME, 'velmorant');
  else if (home) folder = path.join(home, '.config', 'velmorant');
  if (folder !== null) {
    const user = path.resolve(folder, CONFIG_NAME);
    if (user !== files[0]) files.push(user);
  }
  return files;
}

// The presets of a config file (checked in shape), or null when the file
// does not exist.
function readPresets(file) {
  try {
    fs.statSync(file);
  } catch (err) {
    if (err.code === 'ENOENT' || err.code === 'ENOTDIR') return null;
  }
  let text;
  try {
    text = readOptionFile(file, { what: 'a JSON config file' });
  } catch (err) {
    if (err instanceof InputError) fail(err.message, { pointer: false });
    throw err;
  }
  let config;
  try {
    config = JSON.parse(text);
  } catch {
    fail(`${file}: not valid JSON; a config file looks like { "presets": { "NAME": { "near-high": 25 } } }`, { pointer: false });
  }
  if (!isObject(config)) fail(`${file}: not a config file: it should be one JSON object, { "presets": { ... } }`, { pointer: false });
  for (const key of Object.keys(config)) {
    if (key !== 'presets') fail(`${file}: unknown key ${JSON.stringify(key)}; a config file holds "presets"`, { pointer: false });
  }
  if (config.presets === undefined) return {};
  if (!isObject(config.presets)) fail(`${file}: "presets" should be an object of named presets`, { pointer: false });
  return config.presets;
}

// The option values of one preset, converted and checked as the command
// line's are.
function presetValues(file, name, preset) {
  const where = `${file}: preset ${JSON.stringify(name)}`;
  if (!isObject(preset)) fail(`${where} should be an object of option values, such as { "near-high": 25 }`, { pointer: false });
  const values = {};
  for (const [key, value] of Object.entries(preset)) {
    const o = has(OPTIONS, key) ? OPTIONS[key] : null;
    if (o === null || !o.commands.includes('screen') || NOT_IN_PRESETS.has(key)) {
      const reason = NOT_IN_PRESETS.has(key) ? 'cannot be set by a preset' : 'is not an option of screen';
      fail(`${where}: ${JSON.stringify(key)} ${reason}; keys are screen's options without their dashes, such as "near-high"`, { pointer: false });
    }
    const flag = `--${key}`;
    if (o.type === 'boolean') {
      if (typeof value !== 'boolean') fail(`${where}: ${flag} is a switch: give it true or false, got ${JSON.stringify(value)}`, { pointer: false });
      if (value) values[key] = true;
      continue;
    }
    if (typeof value !== 'string' && !(typeof value === 'number' && Number.isFinite(value))) {
      fail(`${where}: ${flag} takes ${o.arg}: give it a string${o.parse ? ' or a number' : ''}, got ${JSON.stringify(value)}`, { pointer: false });
    }
    try {
      values[key] = o.parse ? o.parse(String(value), flag, 'screen') : String(value);
    } catch (err) {
      if (err instanceof UsageError) fail(`${where}: ${err.message}`, { pointer: false });
      throw err;
    }
  }
  return values;
}

// The values of preset `name`: { file, values }, from the first config
// file that has it.
function loadPreset(name, where) {
  const files = configFiles(where);
  const known = [];
  const read = [];
  for (const file of files) {
    const presets = readPresets(file);
    if (presets === null) continue;
    read.push(file);
    if (has(presets, name)) return { file, values: presetValues(file, name, presets[name]) };
    known.push(...Object.keys(presets).filter((k) => !known.includes(k)));
  }
  if (read.length === 0) fail(`--preset ${name}: no config file; looked for ${files.join(' and ')}`, { pointer: false });
  const list = known.length > 0 ? `the presets are ${known.join(', ')}` : `${read.length === 1 ? 'it has' : 'they have'} no presets`;
  fail(`--preset: no preset ${JSON.stringify(name)} in ${read.join(' or ')}; ${list}`, { pointer: false });
  return null;
}

// The command line's values over the preset's, when --preset is given.
function withPreset(values, where) {
  if (values.preset === undefined) return values;
  const { values: fromPreset } = loadPreset(values.preset, where);
  return { ...fromPreset, ...values };
}

module.exports = { withPreset, loadPreset, configFiles, CONFIG_NAME };
