'use strict';
// Groups of symbols (sectors, industries, ...) from a groups file, rated
// against each other. Every row, rated or not, carries its group values as
// fields; the first group column divides the universe into groups, a
// symbol without a value there (not in the file, or an empty cell) being in
// the group NO_GROUP. Each group gets
//   groupRating  the median RS rating of its rated symbols: with the
//                ratings in ascending order, the middle one, or for an even
//                count (a + b) / 2 of the two middle ones a and b; null for
//                a group without a rated symbol
//   groupRank    1 for the highest groupRating; groups with equal ratings
//                share a rank and the next rank skips as many (1, 2, 2, 4);
//                null for a group without a rated symbol
// and every row carries its group's rating and rank.

const NO_GROUP = '-';

function median(ascending) {
  const n = ascending.length;
  if (n === 0) return null;
  const mid = n >> 1;
  return n % 2 === 1 ? ascending[mid] : (ascending[mid - 1] + ascending[mid]) / 2;
}

// rated: the rated rows in rating order (each with rating and passes);
// unrated: the rows not rated; groups: { file, columns, bySymbol } as
// inputs/groups-file.js reads it. Gives every row `groups` (column name →
// value or null), groupRating and groupRank, and returns { file, column,
// columns, list }: list holds one entry per group, strongest first (groups
// without a rated symbol last, then by name), each
// { group, groupRank, groupRating, symbols, ratedSymbols, passing, top }:
// the group's symbols, how many are rated and pass the trend filter, and
// `top` its highest-rated symbol (null when none is rated).
function rateGroups(rated, unrated, groups) {
  const { columns, bySymbol } = groups;
  const entries = new Map();
  const entryOf = (name) => {
    let e = entries.get(name);
    if (e === undefined) {
      e = { group: name, groupRank: null, groupRating: null, symbols: 0, ratedSymbols: 0, passing: 0, top: null, ratings: [] };
      entries.set(name, e);
    }
    return e;
  };
  const place = (row, isRated) => {
    const values = bySymbol.get(row.symbol) ?? null;
    const fields = Object.create(null);
    columns.forEach((c, i) => { fields[c] = values === null ? null : values[i]; });
    row.groups = Object.freeze(fields);
    const e = entryOf(fields[columns[0]] ?? NO_GROUP);
    e.symbols++;
    if (isRated) {
      e.ratedSymbols++;
      if (row.passes) e.passing++;
      if (e.top === null) e.top = row.symbol;
      e.ratings.push(row.rating);
    }
    return e;
  };
  const rowGroup = new Map();
  for (const r of rated) rowGroup.set(r, place(r, true));
  for (const u of unrated) rowGroup.set(u, place(u, false));

  const list = [...entries.values()];
  for (const e of list) e.groupRating = median(e.ratings.sort((a, b) => a - b));
  list.sort((a, b) => (a.groupRating === null) - (b.groupRating === null)
    || (b.groupRating ?? 0) - (a.groupRating ?? 0)
    || (a.group < b.group ? -1 : a.group > b.group ? 1 : 0));
  list.forEach((e, i) => {
    if (e.groupRating === null) return;
    e.groupRank = i > 0 && list[i - 1].groupRating === e.groupRating ? list[i - 1].groupRank : i + 1;
  });
  for (const [row, e] of rowGroup) {
    row.groupRating = e.groupRating;
    row.groupRank = e.groupRank;
  }
  return {
    file: groups.file ?? null,
    column: columns[0],
    columns: columns.slice(),
    list: list.map(({ ratings, ...e }) => e),
  };
}

module.exports = { rateGroups, NO_GROUP, median };
