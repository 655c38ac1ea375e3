'use strict';
// `velmorant sample DIR`: writes the built-in universe as CSV files.

const fs = require('fs');
const path = require('path');
const { EXIT, fail, parseCommand, helpText } = require('../options');
const { terminalText } = require('../../escape');

function run(argv, io) {
  const { values, positionals } = parseCommand('sample', argv);
  if (values.help) {
    io.stdout.write(helpText());
    return EXIT.OK;
  }
  if (positionals.length !== 1) fail('sample needs exactly one DIR to write into');
  const dir = positionals[0];
  const { checkSampleOptions, sampleNames, sampleCalendar, sampleSeries, sampleCsv } = require('../../inputs/sample');
  const given = {};
  for (const key of ['symbols', 'years', 'seed']) if (values[key] !== undefined) given[key] = values[key];
  const settings = checkSampleOptions(given);
  try {
    fs.mkdirSync(dir, { recursive: true });
  } catch (err) {
    io.stderr.write(`velmorant: cannot create ${terminalText(dir)}: ${terminalText(err.message)}\n`);
    return EXIT.FAILURE;
  }
  const names = sampleNames(settings.symbols, settings.seed);
  const calendar = sampleCalendar(settings);
  for (let i = 0; i < names.length; i++) {
    const file = path.join(dir, `${names[i]}.csv`);
    try {
      fs.writeFileSync(file, sampleCsv(sampleSeries(settings.seed, i, calendar)));
    } catch (err) {
      io.stderr.write(`velmorant: cannot write ${terminalText(file)}: ${terminalText(err.message)}\n`);
      return EXIT.FAILURE;
    }
  }
  io.stdout.write(`Wrote ${names.length} symbol file${names.length === 1 ? '' : 's'} to ${terminalText(dir)} `
    + `(seed ${settings.seed}, up to ${calendar.length} weekday bars each)\n`);
  return EXIT.OK;
}

module.exports = { run };
