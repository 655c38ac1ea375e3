'use strict';
// Collects the bars of a file (or of one part of a large file) and hands
// them out per symbol. Rows are kept in file order in typed arrays sized
// from a row estimate, so memory follows the bars read; a file of many
// tickers costs a symbol id per row, not a series per ticker. At the end
// the rows are grouped by symbol (a counting sort by id) and each symbol is
// put oldest first, sorting only when its rows are out of order.

const { InputError } = require('../input-error');
const { normaliseSymbol } = require('../symbols');
const { newTally, skipRows } = require('./skipped-rows');

const PRICE_COLUMNS = ['open', 'high', 'low', 'close', 'volume'];
// A group's columns: line numbers, dates and prices.
const BAR_COLUMNS = ['lines', 'dates', ...PRICE_COLUMNS];

// Arrays of finished collectors, reused by the next ones in this thread
// (a worker reads one file after another of much the same size).
const spare = [];
const MAX_SPARE = 16;
// Series up to this many bars reuse arrays of their length in eachSeries.
const SHORT_SERIES = 32;

// A spare array's full length: columns are views of the first `size`
// elements of a spare, and what goes back is the whole of it.
function capacityOf(a) {
  return a.buffer.byteLength / a.BYTES_PER_ELEMENT;
}

// The smallest spare of Type that holds `size` elements, as a view of that
// many; null when none does. Fresh memory costs a page fault per page
// written, far more than the bars it holds take to read, so any spare that
// fits is better than a new array.
function takeSpare(Type, size) {
  let best = -1;
  let bestCapacity = Infinity;
  for (let i = 0; i < spare.length; i++) {
    const capacity = capacityOf(spare[i]);
    if (spare[i].constructor === Type && capacity >= size && capacity < bestCapacity) {
      best = i;
      bestCapacity = capacity;
    }
  }
  if (best < 0) return null;
  const [a] = spare.splice(best, 1);
  return new Type(a.buffer, 0, size);
}

// dst[j] = src[order[from + j]]: one function per element type, so that
// each stays a tight monomorphic loop.
function gatherInt32(dst, src, order, from) {
  for (let j = 0; j < dst.length; j++) dst[j] = src[order[from + j]];
}
function gatherFloat64(dst, src, order, from) {
  for (let j = 0; j < dst.length; j++) dst[j] = src[order[from + j]];
}
// Fills all of dst (from src at order[from], order[from + 1], ...).
function gather(dst, src, order, from) {
  if (dst instanceof Int32Array) gatherInt32(dst, src, order, from);
  else gatherFloat64(dst, src, order, from);
}

// For rows tagged with symbol ids: where each symbol's rows start when
// grouped by symbol (offsets, count + 1 long) and, unless every symbol's
// rows already lie together in file order, the row order that groups
// them (null when they do).
function groupOrder(ids, n, count) {
  const offsets = new Int32Array(count + 1);
  let runs = n > 0 ? 1 : 0;
  for (let i = 0; i < n; i++) {
    offsets[ids[i] + 1]++;
    if (i > 0 && ids[i] !== ids[i - 1]) runs++;
  }
  for (let s = 0; s < count; s++) offsets[s + 1] += offsets[s];
  // Ids are given in order of first appearance, so one run per symbol
  // means the file is grouped and already in id order.
  if (runs === count) return { offsets, order: null };
  const slot = offsets.slice(0, count);
  const order = new Int32Array(n);
  for (let i = 0; i < n; i++) order[slot[ids[i]]++] = i;
  return { offsets, order };
}

class Collector {
  // `symbol`: the name of a file without a ticker column; `named`: the file
  // has one; `wantOpen`: keep the open prices; `adjusted`: the prices are
  // scaled by Adj Close, which every series handed out says.
  constructor({ file, symbol, named, wantOpen, adjusted, capacity }) {
    this.file = file;
    this.named = named;
    this.adjusted = Boolean(adjusted);
    this.wantOpen = wantOpen;
    this.names = named ? [] : [symbol];
    this.ids = named ? new Map() : null;
    this.n = 0;
    // Rows skipped (skipped-rows.js): missing days and incomplete bars as
    // they are read, repeated dates as eachSeries orders the series.
    this.skipped = newTally();
    this.lastTicker = Buffer.alloc(64);
    this.lastTickerLength = -1;
    this.lastId = -1;
    this.groupsAreViews = false;
    this.allocate(Math.max(16, capacity | 0));
  }

  allocate(size) {
    const keep = this.n;
    const move = (Type, old) => {
      // Every column gets exactly `size` elements (a spare may be longer).
      const next = takeSpare(Type, size) || new Type(size);
      if (old) next.set(old.subarray(0, keep));
      return next;
    };
    this.lines = move(Int32Array, this.lines);
    this.dates = move(Int32Array, this.dates);
    this.symbolIds = this.named ? move(Int32Array, this.symbolIds) : null;
    this.open = this.wantOpen ? move(Float64Array, this.open) : null;
    this.high = move(Float64Array, this.high);
    this.low = move(Float64Array, this.low);
    this.close = move(Float64Array, this.close);
    this.volume = move(Float64Array, this.volume);
  }

  // Gives the arrays to the next collector of this thread. Only for a
  // caller that no longer uses any series it took from this one.
  recycle() {
    for (const k of [...BAR_COLUMNS, 'symbolIds']) {
      if (this[k] !== null) spare.push(this[k]);
      this[k] = null;
    }
    if (spare.length > MAX_SPARE) spare.splice(0, spare.length - MAX_SPARE);
  }

  // Makes room for `rows` rows in all (an estimate from the bytes read so
  // far; growth by doubling covers an estimate that falls short).
  reserve(rows) {
    if (rows > this.dates.length) this.allocate(rows);
  }

  // The id of the ticker written in b[from, to). Consecutive rows of one
  // ticker, the usual order, are recognised by their bytes alone.
  tickerId(b, from, to, line) {
    const length = to - from;
    if (length === this.lastTickerLength) {
      const last = this.lastTicker;
      let j = 0;
      while (j < length && last[j] === b[from + j]) j++;
      if (j === length) return this.lastId;
    }
    const name = normaliseSymbol(b.toString('utf8', from, to));
    if (name === '') throw new InputError(this.file, line, 'empty ticker');
    let id = this.ids.get(name);
    if (id === undefined) {
      id = this.names.length;
      this.names.push(name);
      this.ids.set(name, id);
    }
    if (length <= this.lastTicker.length) {
      b.copy(this.lastTicker, 0, from, to);
      this.lastTickerLength = length;
    } else {
      this.lastTickerLength = -1;
    }
    this.lastId = id;
    return id;
  }

  // A new group of this collector's rows for `symbol`, its columns to
  // be set.
  group(symbol) {
    return this.adjusted ? { symbol, adjusted: true } : { symbol };
  }

  push(line, id, date, o, h, l, c, v) {
    let i = this.n;
    if (i === this.dates.length) this.allocate(i * 2);
    this.lines[i] = line;
    this.dates[i] = date;
    if (this.symbolIds !== null) this.symbolIds[i] = id;
    if (this.open !== null) this.open[i] = o;
    this.high[i] = h;
    this.low[i] = l;
    this.close[i] = c;
    this.volume[i] = v;
    this.n = ++i;
  }

  // Calls fn(series) for each symbol in order of first appearance, with its
  // bars oldest first ({ symbol, dates, high, low, close, volume, open?,
  // adjusted? }, see orderSeries). The arrays are only valid during the
  // call: short series reuse arrays of their length, so a file of many
  // one-bar tickers allocates next to nothing per ticker.
  eachSeries(fn) {
    const n = this.n;
    const columns = BAR_COLUMNS.filter((k) => this[k] !== null);
    if (this.names.length <= 1) {
      if (n === 0) return;
      const one = this.group(this.names[0]);
      for (const k of columns) one[k] = this[k].subarray(0, n);
      fn(orderSeries(one, this.skipped));
      return;
    }
    const count = this.names.length;
    const { offsets, order } = groupOrder(this.symbolIds, n, count);
    const reusable = new Map();
    for (let s = 0; s < count; s++) {
      const from = offsets[s];
      const size = offsets[s + 1] - from;
      if (size === 0) continue;
      let g;
      if (order === null && size > SHORT_SERIES) {
        g = {};
        for (const k of columns) g[k] = this[k].subarray(from, from + size);
      } else {
        g = size <= SHORT_SERIES ? reusable.get(size) : undefined;
        if (g === undefined) {
          g = {};
          for (const k of columns) g[k] = new this[k].constructor(size);
          if (size <= SHORT_SERIES) reusable.set(size, g);
        }
        for (const k of columns) {
          if (order === null) g[k].set(this[k].subarray(from, from + size));
          else gather(g[k], this[k], order, from);
        }
      }
      g.symbol = this.names[s];
      g.adjusted = this.adjusted;
      fn(orderSeries(g, this.skipped));
    }
  }

  // Rows grouped by symbol, in file order within each symbol, as
  // [{ symbol, lines, dates, high, low, close, volume, open?, adjusted? }]:
  // views of the collector's arrays when each symbol's rows already lie
  // together (then `groupsAreViews` is set), else of one regrouped copy.
  groups() {
    const n = this.n;
    const columns = BAR_COLUMNS.filter((k) => this[k] !== null);
    this.groupsAreViews = true;
    if (this.names.length <= 1) {
      if (n === 0) return [];
      const one = this.group(this.names[0]);
      for (const k of columns) one[k] = this[k].subarray(0, n);
      return [one];
    }
    const count = this.names.length;
    const { offsets, order } = groupOrder(this.symbolIds, n, count);
    this.groupsAreViews = order === null;
    const source = {};
    for (const k of columns) {
      if (order === null) {
        source[k] = this[k];
      } else {
        source[k] = new this[k].constructor(n);
        gather(source[k], this[k], order, 0);
      }
    }
    const out = [];
    for (let s = 0; s < count; s++) {
      const from = offsets[s];
      const to = offsets[s + 1];
      if (to === from) continue;
      const g = this.group(this.names[s]);
      for (const k of columns) g[k] = source[k].subarray(from, to);
      out.push(g);
    }
    return out;
  }
}

// True when rows a and b of group g hold the same prices and volume.
function sameBar(g, a, b) {
  for (const k of PRICE_COLUMNS) {
    const column = g[k];
    if (column && column[a] !== column[b] && !(Number.isNaN(column[a]) && Number.isNaN(column[b]))) return false;
  }
  return true;
}

// Puts one symbol's rows (with their `lines`) oldest first: as they are
// when already in order, reversed when newest first, sorted otherwise. Of
// the rows of one date the first in the file is kept; a later one with
// the same values is the same bar, one with other values is skipped and
// counted in `tally` as a repeated date. Returns { symbol, dates, high,
// low, close, volume, open?, adjusted?, reordered? } (`adjusted` true when
// the prices are scaled by Adj Close, `reordered` when the rows were not
// already one per date oldest first).
function orderSeries(g, tally) {
  const { dates, lines } = g;
  const n = dates.length;
  let ascending = true;
  let descending = true;
  for (let i = 1; i < n && (ascending || descending); i++) {
    if (dates[i] <= dates[i - 1]) ascending = false;
    if (dates[i] >= dates[i - 1]) descending = false;
  }
  const columns = ['dates', ...PRICE_COLUMNS].filter((k) => g[k]);
  const out = { symbol: g.symbol };
  if (g.adjusted) out.adjusted = true;
  if (ascending) {
    for (const k of columns) out[k] = g[k];
    return out;
  }
  // Not enumerable: the series' data fields stay what they were.
  Object.defineProperty(out, 'reordered', { value: true });
  if (descending) {
    for (const k of columns) out[k] = g[k].slice().reverse();
    return out;
  }
  const order = new Int32Array(n);
  for (let j = 0; j < n; j++) order[j] = j;
  order.sort((x, y) => dates[x] - dates[y] || lines[x] - lines[y]);
  // The rows kept move to the front of `order`: the first of each date.
  let kept = 1;
  for (let j = 1; j < n; j++) {
    const row = order[j];
    const first = order[kept - 1];
    if (dates[row] !== dates[first]) order[kept++] = row;
    else if (!sameBar(g, first, row)) skipRows(tally, 'repeatedDates', lines[row]);
  }
  for (const k of columns) {
    out[k] = new g[k].constructor(kept);
    gather(out[k], g[k], order, 0);
  }
  return out;
}

module.exports = { Collector, orderSeries, BAR_COLUMNS };
