'use strict';
// The screen as one JSON document, and the row objects JSON Lines shares.
// Each row names the file its symbol was read from (`file`; null for the
// built-in sample). JSON.stringify escapes control characters in text as
// JSON does; NaN and the infinities have no JSON form and are written as
// null.

const { PARAM_NAMES } = require('../../api');
const { selectRows, selectUnrated, failedCheckNames, warningsOf, sourceFile } = require('./render');
const { engine } = require('../../engine');

function jsonNumber(key, value) {
  return typeof value === 'number' && !Number.isFinite(value) ? null : value;
}

function ratedObject(result, r) {
  return {
    symbol: r.symbol,
    file: sourceFile(r),
    rating: r.rating,
    close: r.record.lastClose,
    fromHighPct: r.fromHighPct,
    rsiDaily: r.record.rsiDaily,
    rsiWeekly: r.record.rsiWeekly,
    rsiMonthly: r.record.rsiMonthly,
    adx: r.record.adx,
    avgValue: r.avgValue,
    passes: r.passes,
    checks: r.checks,
    failedChecks: failedCheckNames(r),
    bars: r.bars,
    firstDate: r.firstDate,
    lastDate: r.lastDate,
    warnings: warningsOf(r),
    record: r.record,
  };
}

function unratedObject(u) {
  return {
    symbol: u.symbol, file: sourceFile(u), status: u.status, reason: u.reason, bars: u.bars, firstDate: u.firstDate, lastDate: u.lastDate,
    warnings: warningsOf(u),
  };
}

function render(result, view = {}) {
  const rows = selectRows(result, view);
  const params = {};
  PARAM_NAMES.forEach((name, i) => { params[name] = result.params[i]; });
  const doc = {
    source: result.source,
    params,
    nearHighPct: result.nearHighPct,
    maxStale: result.maxStale,
    summary: {
      symbols: result.stats.symbols,
      rated: result.rated.length,
      notRated: result.unrated.length,
      skippedFiles: result.skipped.length,
      passing: result.rated.filter((r) => r.passes).length,
      shown: rows.length,
      engine,
    },
    ...(result.files ? { files: result.files } : {}),
    rated: rows.map((r) => ratedObject(result, r)),
    notRated: selectUnrated(result, view).map(unratedObject),
    skipped: result.skipped,
    clashes: result.clashes ?? [],
  };
  return `${JSON.stringify(doc, jsonNumber, 2)}\n`;
}

module.exports = { render, ratedObject, unratedObject, jsonNumber };
