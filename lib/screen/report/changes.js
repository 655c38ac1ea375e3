'use strict';
// What changed since an earlier screen (--diff): each row shown now gets its
// change against the earlier screen's shown list, and the symbols that list
// showed and this one does not are listed with why.
//
// Positions are places in the shown lists, 1 for the first row, whatever
// order the lists were sorted in:
//   new        not shown before
//   up N       shown N places higher than before
//   down N     shown N places lower than before
//   same       shown at the same place
// A symbol shown before and not now is dropped for one of three reasons:
//   no longer passing  rated, but a display filter leaves it out (which one
//                      and why is said), or it falls below --top
//   not rated          with its status and the reason (stale, short
//                      history, ...)
//   missing            not in the universe now

const { selectRows, filteredRows, displayFilters } = require('./render');

const DROP_REASONS = Object.freeze({ filtered: 'no longer passing', unrated: 'not rated', missing: 'missing' });

function changeText(before, now) {
  if (before === undefined) return 'new';
  if (before > now) return `up ${before - now}`;
  if (before < now) return `down ${now - before}`;
  return 'same';
}

// Why rated rows that are not shown are left out: the first display
// filter that leaves a row out, or --top with the row's place.
function exclusionReasons(result, view) {
  const filters = displayFilters(result, view);
  let places = null;
  return (row) => {
    for (const f of filters) if (!f.keep(row)) return f.why(row);
    if (places === null) places = new Map(filteredRows(result, view).map((r, i) => [r, i + 1]));
    return `below --top ${view.top} (place ${places.get(row)} now)`;
  };
}

// result: what screen() returns; rows: the rows shown, in order (render's
// selectRows); previous: { file, format, symbols } as
// inputs/previous-screen.js reads it; view: the view the rows were chosen
// by. Returns
//   file, format  the earlier screen's
//   changeOf      Map row → its change ('new', 'up N', 'down N', 'same')
//   dropped       [{ symbol, previousPosition, reason, status, detail }] in
//                 the earlier screen's order; status is the symbol's status
//                 for `not rated` and null otherwise
//   droppedSymbols  a Set of their symbols
//   counts        { shownBefore, new, up, down, same, dropped }
function compareWithPrevious(result, rows, previous, view = {}) {
  const before = new Map(previous.symbols.map((s, i) => [s, i + 1]));
  const changeOf = new Map();
  const counts = { shownBefore: previous.symbols.length, new: 0, up: 0, down: 0, same: 0, dropped: 0 };
  const shown = new Set();
  rows.forEach((r, i) => {
    const text = changeText(before.get(r.symbol), i + 1);
    changeOf.set(r, text);
    counts[text.split(' ')[0]]++;
    shown.add(r.symbol);
  });
  const rated = new Map(result.rated.map((r) => [r.symbol, r]));
  const unrated = new Map(result.unrated.map((u) => [u.symbol, u]));
  const whyNotShown = exclusionReasons(result, view);
  const dropped = [];
  previous.symbols.forEach((symbol, i) => {
    if (shown.has(symbol)) return;
    const entry = { symbol, previousPosition: i + 1, reason: null, status: null, detail: null };
    if (rated.has(symbol)) {
      entry.reason = DROP_REASONS.filtered;
      entry.detail = whyNotShown(rated.get(symbol));
    } else if (unrated.has(symbol)) {
      const u = unrated.get(symbol);
      entry.reason = DROP_REASONS.unrated;
      entry.status = u.status;
      entry.detail = u.reason;
    } else {
      entry.reason = DROP_REASONS.missing;
      entry.detail = 'not in the universe';
    }
    dropped.push(entry);
  });
  counts.dropped = dropped.length;
  const droppedSymbols = new Set(dropped.map((d) => d.symbol));
  return { file: previous.file, format: previous.format, changeOf, dropped, droppedSymbols, counts };
}

// The changes of a screen compared with the earlier one it was given
// (result.previous, screen()'s `previous`), for the screen's own view
// (result.settings.view), worked out once per result; null without one.
const changesByResult = new WeakMap();
const working = new WeakSet();
function changesOf(result) {
  if (!result || !result.previous) return null;
  let changes = changesByResult.get(result);
  if (changes === undefined) {
    // The rows shown decide the changes: a filter or an order that read
    // the change would go round in circles.
    if (working.has(result)) throw new Error('the change follows from the rows shown and cannot choose or order them');
    working.add(result);
    try {
      const view = result.settings.view;
      changes = compareWithPrevious(result, selectRows(result, view), result.previous, view);
    } finally {
      working.delete(result);
    }
    changesByResult.set(result, changes);
  }
  return changes;
}

// "3 new, 5 up, 2 down, 40 same, 4 dropped"
function countsText(counts) {
  return ['new', 'up', 'down', 'same', 'dropped'].map((k) => `${counts[k]} ${k}`).join(', ');
}

// A dropped symbol's reason and detail in one line.
function droppedText(d) {
  return `${d.reason}: ${d.status ? `${d.status}, ` : ''}${d.detail}`;
}

module.exports = { compareWithPrevious, changesOf, countsText, droppedText, DROP_REASONS };
