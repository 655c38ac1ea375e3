'use strict';
// What changed since an earlier screen (changes.js), as each format shows
// it: the counts and the dropped symbols as a section of the table, a list
// on the HTML page, and JSON objects. The earlier file's name and symbols
// are input text: escaped wherever they are shown.

const { listLimit, plural } = require('./render');
const { countsText, droppedText } = require('./changes');
const { widest } = require('./text-table');
const { terminalText, htmlText } = require('../escape');

function heading(changes, pathText) {
  return `Changes since ${pathText(changes.file)} (${plural(changes.counts.shownBefore, 'row')} shown there): ${countsText(changes.counts)}`;
}

// The table format's section: the counts, then the dropped symbols (a few
// while --top is in effect).
function changesTextLines(changes, view = {}) {
  if (!changes) return [];
  const lines = ['', heading(changes, terminalText)];
  const { dropped } = changes;
  if (dropped.length === 0) return lines;
  const limit = listLimit(view, dropped.length);
  const listed = dropped.slice(0, limit);
  const names = listed.map((d) => terminalText(d.symbol));
  const was = listed.map((d) => `was ${d.previousPosition}`);
  const nameWidth = widest(names);
  const wasWidth = widest(was);
  lines.push(`Dropped (${dropped.length}):`);
  listed.forEach((d, i) => lines.push(`  ${names[i].padEnd(nameWidth)}  ${was[i].padEnd(wasWidth)}  ${terminalText(droppedText(d))}`));
  if (limit < dropped.length) lines.push(`  ... and ${dropped.length - limit} more (--top 0 lists all; --format json gives each)`);
  return lines;
}

// The class of a change's cell on the page: its first word.
function changeClass(change) {
  return change ? `change ${change.split(' ')[0]}` : 'change';
}

// The HTML report's list of dropped symbols, under the counts.
function droppedHtml(changes) {
  if (!changes) return '';
  const items = changes.dropped.map((d) => `<tr class="dropped"><td>${htmlText(d.symbol)}</td><td class="num">${d.previousPosition}</td><td>${htmlText(d.reason)}</td><td>${htmlText(`${d.status ? `${d.status}, ` : ''}${d.detail}`)}</td></tr>`).join('\n');
  const table = changes.dropped.length === 0 ? '<p>No symbol shown there is missing here.</p>'
    : `<table><thead><tr><th scope="col">Symbol</th><th scope="col" class="num">Was</th><th scope="col">Reason</th><th scope="col">Detail</th></tr></thead><tbody>
${items}
</tbody></table>`;
  return `<details class="list" id="dropped" open><summary>${htmlText(heading(changes, (p) => p))}</summary>
${table}</details>`;
}

// The JSON report's part: { diff, dropped } (nothing without changes).
function changesJson(changes) {
  if (!changes) return {};
  return { diff: { file: changes.file, format: changes.format, ...changes.counts }, dropped: changes.dropped };
}

// The JSON Lines report's lines: one per dropped symbol, kind "dropped".
function changesJsonLines(changes) {
  if (!changes) return [];
  return changes.dropped.map((d) => ({ kind: 'dropped', ...d }));
}

module.exports = { changesTextLines, droppedHtml, changesJson, changesJsonLines, changeClass };
