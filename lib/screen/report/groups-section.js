'use strict';
// The group summary of a screen with a groups file (rate/groups.js's
// result.groups): one line per group of the first group column, strongest
// first, as the table format's section, the HTML report's list and the
// JSON objects. Group names and the column's name come from the groups
// file: they are escaped wherever they are shown.

const { plural } = require('./render');
const { padTable } = require('./text-table');
const { terminalText, htmlText } = require('../escape');

// The summary's columns: heading (`null`: the group column's own name),
// the entry's field, and whether it is a number.
const SUMMARY_COLUMNS = Object.freeze([
  { heading: 'Rank', field: 'groupRank', number: true },
  { heading: null, field: 'group', number: false },
  { heading: 'Group RS', field: 'groupRating', number: true },
  { heading: 'Symbols', field: 'symbols', number: true },
  { heading: 'Rated', field: 'ratedSymbols', number: true },
  { heading: 'Passing', field: 'passing', number: true },
  { heading: 'Top', field: 'top', number: false },
]);

function cellText(v) {
  return v === null || v === undefined ? '-' : String(v);
}

const headings = (groups) => SUMMARY_COLUMNS.map((c) => c.heading ?? groups.column);

function caption(groups) {
  return `Groups by ${groups.column} (${plural(groups.list.length, 'group')}; Group RS is the median RS of a group's rated symbols)`;
}

// The table format's section: every group (a summary, not rows: --top
// does not bound it).
function groupsTextLines(result) {
  const groups = result.groups;
  if (!groups) return [];
  const cells = groups.list.map((g) => SUMMARY_COLUMNS.map((c) => terminalText(cellText(g[c.field]))));
  const table = padTable(headings(groups).map(terminalText), cells, SUMMARY_COLUMNS.map((c) => c.number));
  return ['', `${terminalText(caption(groups))}:`, ...table.split('\n').map((l) => `  ${l}`)];
}

// The HTML report's list, every group.
function groupsHtml(result) {
  const groups = result.groups;
  if (!groups) return '';
  const head = headings(groups).map((h, i) => `<th scope="col"${SUMMARY_COLUMNS[i].number ? ' class="num"' : ''}>${htmlText(h)}</th>`).join('');
  const body = groups.list.map((g) => `<tr>${SUMMARY_COLUMNS.map((c) => `<td${c.number ? ' class="num"' : ''}>${htmlText(cellText(g[c.field]))}</td>`).join('')}</tr>`).join('\n');
  return `<details class="list" id="groups" open><summary>${htmlText(caption(groups))}</summary>
<table><thead><tr>${head}</tr></thead><tbody>
${body}
</tbody></table></details>`;
}

// The JSON report's part: { groupBy, groups } (nothing without groups).
function groupsJson(result) {
  const groups = result.groups;
  if (!groups) return {};
  return { groupBy: groups.column, groups: groups.list.map((g) => ({ ...g })) };
}

// The JSON Lines report's lines: one object per group, marked kind "group".
function groupsJsonLines(result) {
  const groups = result.groups;
  if (!groups) return [];
  return groups.list.map((g) => ({ kind: 'group', groupBy: groups.column, ...g }));
}

module.exports = { groupsTextLines, groupsHtml, groupsJson, groupsJsonLines, SUMMARY_COLUMNS };
