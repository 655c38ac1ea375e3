'use strict';
// Rows that give no bar but leave the rest of their file readable. Each
// kind is skipped, counted per file with the line of its first row, and
// reported with the file; none of them costs a symbol or a file. Whether a
// file is read whole or in parts, the counts and lines are the same.

const SKIPPED_ROWS = [
  // Every price empty or null: a day the source has no data for.
  { kind: 'missingDays', one: 'missing day', many: 'missing days', meaning: 'rows without prices' },
  // A later row for a date already read, with other values: the first
  // row is kept. A later row with the same values is the same bar, merged
  // without a count.
  { kind: 'repeatedDates', one: 'repeated date', many: 'repeated dates', meaning: 'later rows of a date, with other values' },
  // High, low or close (or Adj Close, when prices are adjusted by it)
  // empty or null while other prices are there.
  { kind: 'incompleteBars', one: 'incomplete bar', many: 'incomplete bars', meaning: 'high, low or close empty or null' },
];
const KINDS = SKIPPED_ROWS.map((k) => k.kind);

// A tally of skipped rows: a count per kind, and in `firstSkipped` the
// line of the first row of each kind counted. Reader and task results
// carry these fields.
function newTally() {
  const tally = { firstSkipped: {} };
  for (const kind of KINDS) tally[kind] = 0;
  return tally;
}

// Counts `count` rows of `kind` in `tally`, the first of them on `line`.
function skipRows(tally, kind, line, count = 1) {
  tally[kind] += count;
  const first = tally.firstSkipped[kind];
  if (first === undefined || line < first) tally.firstSkipped[kind] = line;
}

// Adds the counts of `from` (a tally, or a result carrying one) to
// `into`, its lines moved on by `lineOffset` (the lines before a part).
function addTally(into, from, lineOffset = 0) {
  for (const kind of KINDS) {
    if (from[kind] > 0) skipRows(into, kind, from.firstSkipped[kind] + lineOffset, from[kind]);
  }
}

// A tally of its own with the counts of `from`.
function tallyOf(from) {
  const tally = newTally();
  addTally(tally, from);
  return tally;
}

// "1 missing day, 2 incomplete bars": the kinds a tally counts, in words.
function describeTally(tally) {
  return SKIPPED_ROWS.filter((k) => tally[k.kind] > 0)
    .map((k) => `${tally[k.kind]} ${tally[k.kind] === 1 ? k.one : k.many}`).join(', ');
}

// Why a file gave no bars: every row was skipped, or it had none.
function noBarsReason(tally) {
  const skipped = describeTally(tally);
  return skipped === '' ? 'no data rows after the header' : `no bars: every row was skipped (${skipped})`;
}

module.exports = { SKIPPED_ROWS, newTally, skipRows, addTally, tallyOf, describeTally, noBarsReason };
