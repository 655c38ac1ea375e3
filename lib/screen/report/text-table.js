'use strict';
// Columns of text padded to line up, for the table format's lists.

// The widest of the texts' lengths (a loop: a spread of hundreds of
// thousands of arguments would overflow the stack).
function widest(texts, least = 0) {
  let w = least;
  for (const t of texts) if (t.length > w) w = t.length;
  return w;
}

// The header and rows as lines, columns two spaces apart, those marked in
// `rightAligned` padded on the left; trailing spaces dropped.
function padTable(header, rows, rightAligned) {
  const widths = header.map((h, i) => widest(rows.map((r) => r[i]), h.length));
  const line = (cells) => cells.map((c, i) => (rightAligned[i] ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  ').trimEnd();
  return [line(header), ...rows.map(line)].join('\n');
}

module.exports = { widest, padTable };
