'use strict';
// A rated row's figures and checks as text: the file it came from, its
// warnings, its failed checks and the Trend column's words, and the number
// forms of the table and the page.

const { PARAM } = require('../../api');
const { describeChecks, trendCheckList, rowValue } = require('../rate/rank');

// The file a row's symbol was read from, as shown; null for the built-in
// sample, which has no files.
function sourceFile(row) {
  return row.origin && row.origin.file !== undefined ? row.origin.file : null;
}

// What the checks of a row's bars found, as plain-text strings (screen.js
// gives every row its `warnings`; a row made elsewhere may have none).
function warningsOf(row) {
  return Array.isArray(row.warnings) ? row.warnings : [];
}

// The names of the checks a rated row fails, in the filter's order.
function failedCheckNames(row) {
  return Object.keys(row.checks).filter((check) => !row.checks[check]);
}

// How the trend checks are named in a run: its kind of trend, the periods
// of its EMAs, its high window and its distance from the high (rank.js's
// trendCheckList).
function checkNaming(settings) {
  const p = settings.params;
  return {
    trend: settings.trend,
    nearHighPct: settings.nearHighPct,
    periods: { A: p[PARAM.emaPeriodA], B: p[PARAM.emaPeriodB], C: p[PARAM.emaPeriodC], high: p[PARAM.highWindow] },
  };
}

// The run's trend checks, named (no figures).
function checkList(result) {
  return trendCheckList(checkNaming(result.settings));
}

// Every trend check of a rated row, named, with its figures and outcome.
function describeRow(result, row) {
  return describeChecks((name) => rowValue(row, name), row.checks, checkNaming(result.settings));
}

// The checks a rated row fails, each with its short label ("<EMA50").
function failedChecks(result, row) {
  return describeRow(result, row).filter((c) => !c.pass);
}

// The Trend column: "pass", or "-" with the checks that failed
// ("- <EMA200, far from high").
function trendText(result, row) {
  if (row.passes) return 'pass';
  return `- ${failedChecks(result, row).map((c) => c.short).join(', ')}`;
}

function fixed(v, digits) {
  return Number.isFinite(v) ? v.toFixed(digits) : '-';
}

// An amount with a K, M, B or T suffix ("16.4M"); "-" when unknown.
function humanValue(v) {
  if (!Number.isFinite(v)) return '-';
  const units = [[1e12, 'T'], [1e9, 'B'], [1e6, 'M'], [1e3, 'K']];
  for (const [size, suffix] of units) {
    if (Math.abs(v) >= size) return `${(v / size).toFixed(v / size >= 100 ? 0 : 1)}${suffix}`;
  }
  return v.toFixed(0);
}

module.exports = {
  sourceFile,
  warningsOf,
  failedCheckNames,
  checkNaming,
  checkList,
  describeRow,
  failedChecks,
  trendText,
  fixed,
  humanValue,
};
