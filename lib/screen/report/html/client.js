/* The report page's script: sorting and filtering the ranked table, and the
   chart panel of the selected symbol. It reads its data from the page's
   JSON element and writes text into the page only through textContent.
   Prices are written by velmorantText, the screener's own price-text.js,
   and the Where box is read by velmorantWhere, its where.js, both of which
   the report places ahead of this script. */
(function (prices, whereLib) {
  'use strict';

  var data = JSON.parse(document.getElementById('report-data').textContent);
  var rows = data.rows;
  var table = document.getElementById('ranked');
  var tbody = table ? table.tBodies[0] : null;
  var trs = tbody ? Array.prototype.slice.call(tbody.rows) : [];
  var DAY_MS = 86400000;
  var selected = -1;
  var plots = [];
  var shown = null; /* the decoded chart on screen */

  function byId(id) { return document.getElementById(id); }

  function cssColor(name) {
    return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  }

  function fmt(v, digits) {
    return typeof v === 'number' && isFinite(v) ? v.toFixed(digits) : '-';
  }

  var priceText = prices.priceText;

  /* A price series' value in the legend. */
  function legendPrice(u, v) {
    return v === null || v === undefined ? '--' : priceText(v);
  }

  function dayText(day) {
    return new Date(day * DAY_MS).toISOString().slice(0, 10);
  }

  /* ---- chart data ------------------------------------------------------
     Whole steps of 10^-decimals back to values (see the report writer). */
  function fromSteps(k, decimals) {
    return decimals >= 0 ? k / Math.pow(10, decimals) : k * Math.pow(10, -decimals);
  }

  /* Whole steps from differences of order 1 or 2; null restarts them. */
  function steps(deltas, order) {
    var out = new Array(deltas.length);
    var prev = 0;
    var prevDelta = 0;
    for (var i = 0; i < deltas.length; i++) {
      var v = deltas[i];
      if (v === null) { out[i] = null; prev = 0; prevDelta = 0; continue; }
      var delta = order === 2 ? prevDelta + v : v;
      out[i] = prev + delta;
      prev = out[i];
      prevDelta = delta;
    }
    return out;
  }

  function values(ks, decimals) {
    return ks.map(function (k) { return k === null ? null : fromSteps(k, decimals); });
  }

  /* A line from its differences, ending at the exact value the record holds. */
  function line(deltas, order, decimals, end) {
    var out = values(steps(deltas, order), decimals);
    if (out.length > 0) out[out.length - 1] = end;
    return out;
  }

  function nextWeekday(day) {
    var weekday = ((day + 4) % 7 + 7) % 7;
    return day + (weekday === 5 ? 3 : weekday === 6 ? 2 : 1);
  }

  function decodeDays(list) {
    var out = new Array(list.count);
    var b = 0;
    out[0] = list.first;
    for (var i = 1; i < list.count; i++) {
      if (b < list.breaks.length && list.breaks[b] === i) { out[i] = list.breaks[b + 1]; b += 2; }
      else out[i] = nextWeekday(out[i - 1]);
    }
    return out;
  }

  /* Open, high and low back from their offsets to the close. */
  function decodeShape(c, closeSteps) {
    var n = closeSteps.length;
    var open = c.open ? new Array(n) : null;
    var high = new Array(n);
    var low = new Array(n);
    for (var i = 0; i < n; i++) {
      var k = closeSteps[i];
      var prevClose = i > 0 ? closeSteps[i - 1] : k;
      var o = open && c.open[i] !== null && prevClose !== null ? prevClose + c.open[i] : null;
      if (open) open[i] = o === null ? null : fromSteps(o, c.decimals);
      var top = o === null ? k : Math.max(o, k);
      var bottom = o === null ? k : Math.min(o, k);
      high[i] = k === null || c.high[i] === null ? null : fromSteps(top + c.high[i], c.decimals);
      low[i] = k === null || c.low[i] === null ? null : fromSteps(bottom - c.low[i], c.decimals);
    }
    return { open: open, high: high, low: low };
  }

  /* The RS line against the benchmark: null where the benchmark lacks the
     bar's date; its last value is the exact one. */
  function decodeRsLine(r) {
    var out = values(steps(r.values, 1), r.decimals);
    for (var i = out.length - 1; i >= 0; i--) {
      if (out[i] !== null) { out[i] = r.end; break; }
    }
    return out;
  }

  function decodeChart(c) {
    var days = decodeDays(c.days);
    var n = days.length;
    var closeSteps = steps(c.close, 1);
    var close = values(closeSteps, c.decimals);
    close[n - 1] = c.ends.close;
    var shape = decodeShape(c, closeSteps);
    var level = new Array(n).fill(null);
    for (var i = c.highFrom; i < n; i++) level[i] = c.highMax;
    return {
      n: n,
      x: days.map(function (d, k) { return k; }),
      days: days,
      open: shape.open,
      high: shape.high,
      low: shape.low,
      close: close,
      volume: c.volume ? values(c.volume.values, c.volume.decimals) : new Array(n).fill(null),
      emaA: line(c.emaA, 2, c.lineDecimals, c.ends.emaA),
      emaB: line(c.emaB, 2, c.lineDecimals, c.ends.emaB),
      emaC: line(c.emaC, 2, c.lineDecimals, c.ends.emaC),
      rsi: line(c.rsiDaily, 1, c.rsiDecimals, c.ends.rsiDaily),
      level: level,
      rs: c.rsLine ? decodeRsLine(c.rsLine) : null,
    };
  }

  /* ---- charts ---------------------------------------------------------- */
  function colors() {
    return {
      fg: cssColor('--fg'), muted: cssColor('--muted'), grid: cssColor('--grid'), up: cssColor('--up'),
      down: cssColor('--down'), emaA: cssColor('--ema-a'), emaB: cssColor('--ema-b'), emaC: cssColor('--ema-c'),
      high: cssColor('--high'), volume: cssColor('--volume'), rsi: cssColor('--rsi'), band: cssColor('--band'),
    };
  }

  /* ---- axes ------------------------------------------------------------
     Labels are drawn in AXIS_FONT and each axis is as wide as its widest
     label; the last date label gets room on the right, where uPlot's own
     margin is narrower than a date. */
  var AXIS_FONT = '12px ' + getComputedStyle(document.body).fontFamily;
  var TICK = 10;
  var GAP = 5;
  var measure = document.createElement('canvas').getContext('2d');
  measure.font = AXIS_FONT;

  function textWidth(s) {
    return measure.measureText(s).width;
  }

  /* The labels each axis was last given, by chart and axis: what the
     formatters made, for scripts run against the page. */
  var drawnLabels = {};

  function keepLabels(u, axisIdx, splits, labels, step) {
    drawnLabels[u.root.parentNode.id + ':' + axisIdx] = { splits: splits.slice(), labels: labels.slice(), step: step };
    return labels;
  }

  function xAxis(col, d) {
    return {
      stroke: col.muted,
      font: AXIS_FONT,
      grid: { stroke: col.grid },
      ticks: { stroke: col.grid, size: TICK },
      gap: GAP,
      space: 90,
      values: function (u, splits, axisIdx) {
        return keepLabels(u, axisIdx, splits, splits.map(function (v) {
          var i = Math.round(v);
          return i >= 0 && i < d.n && d.days[i] !== null ? dayText(d.days[i]) : '';
        }));
      },
    };
  }

  /* Room right of the plot for half of the widest date label. */
  function datePadding(d) {
    var half = Math.ceil(textWidth(dayText(d.days[d.n - 1])) / 2) + 4;
    return function (u, side) { return side === 1 ? half : null; };
  }

  /* Both charts' y axes are as wide as the widest labels either needs, so
     that their plots line up: each chart's size function notes what its
     own labels need and takes the larger of the two, and a chart whose
     axis was made narrower than that is sized again after the other drew. */
  var ownWidth = [];
  var givenWidth = [];
  var aligning = false;

  function sharedWidth() {
    var w = 0;
    ownWidth.forEach(function (x) { if (x > w) w = x; });
    return w;
  }

  function yAxisSize(slot) {
    return function (u, values) {
      var widest = 0;
      (values || []).forEach(function (v) { widest = Math.max(widest, textWidth(v)); });
      ownWidth[slot] = Math.ceil(widest) + TICK + GAP + 2;
      givenWidth[slot] = sharedWidth();
      return givenWidth[slot];
    };
  }

  function alignAxes() {
    if (aligning) return;
    aligning = true;
    plots.forEach(function (p, slot) {
      if (givenWidth[slot] !== sharedWidth()) p.redraw(false, true);
    });
    aligning = false;
  }

  function yAxis(col, slot, extra) {
    var axis = {
      stroke: col.muted, font: AXIS_FONT, grid: { stroke: col.grid }, ticks: { stroke: col.grid, size: TICK }, gap: GAP,
      size: yAxisSize(slot),
    };
    for (var k in extra) axis[k] = extra[k];
    return axis;
  }

  function priceAxisValues(u, splits, axisIdx, space, step) {
    return keepLabels(u, axisIdx, splits, prices.axisTexts(splits, step), step);
  }

  function plainAxisValues(u, splits, axisIdx) {
    return keepLabels(u, axisIdx, splits, splits.map(function (v) { return String(v); }));
  }

  function dateSeries(d) {
    return {
      label: 'Date',
      value: function (u, v) {
        var i = Math.round(v);
        return v === null || i < 0 || i >= d.n || d.days[i] === null ? '-' : dayText(d.days[i]);
      },
    };
  }

  function hiddenPathSeries(label, stroke) {
    return { label: label, stroke: stroke, value: legendPrice, paths: function () { return null; }, points: { show: false } };
  }

  function priceLine(label, stroke, width, extra) {
    var line = { label: label, stroke: stroke, width: width, value: legendPrice, points: { show: false } };
    for (var k in extra) line[k] = extra[k];
    return line;
  }

  function visibleRange(u, n) {
    return [Math.max(0, Math.ceil(u.scales.x.min)), Math.min(n - 1, Math.floor(u.scales.x.max))];
  }

  function clipToPlot(u) {
    var ctx = u.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(u.bbox.left, u.bbox.top, u.bbox.width, u.bbox.height);
    ctx.clip();
    return ctx;
  }

  function drawCandles(u, d, col) {
    var range = visibleRange(u, d.n);
    var ctx = clipToPlot(u);
    var perBar = u.bbox.width / Math.max(1, u.scales.x.max - u.scales.x.min);
    var body = Math.max(1, Math.floor(perBar * 0.7));
    var wick = Math.max(1, Math.round(window.devicePixelRatio || 1));
    for (var i = range[0]; i <= range[1]; i++) {
      var o = d.open[i], h = d.high[i], l = d.low[i], c = d.close[i];
      if (o === null || h === null || l === null || c === null) continue;
      var x = Math.round(u.valToPos(i, 'x', true));
      var yo = u.valToPos(o, 'y', true);
      var yc = u.valToPos(c, 'y', true);
      var yh = u.valToPos(h, 'y', true);
      var yl = u.valToPos(l, 'y', true);
      ctx.fillStyle = c >= o ? col.up : col.down;
      ctx.fillRect(x - Math.floor(wick / 2), yh, wick, Math.max(1, yl - yh));
      ctx.fillRect(x - Math.floor(body / 2), Math.min(yo, yc), body, Math.max(1, Math.abs(yc - yo)));
    }
    ctx.restore();
  }

  function drawBands(u, col) {
    var ctx = clipToPlot(u);
    ctx.strokeStyle = col.band;
    ctx.lineWidth = Math.max(1, Math.round(window.devicePixelRatio || 1));
    ctx.setLineDash([5, 4]);
    [30, 70].forEach(function (level) {
      var y = Math.round(u.valToPos(level, 'y', true)) + 0.5;
      ctx.beginPath();
      ctx.moveTo(u.bbox.left, y);
      ctx.lineTo(u.bbox.left + u.bbox.width, y);
      ctx.stroke();
    });
    ctx.restore();
  }

  function destroyPlots() {
    plots.forEach(function (p) { p.destroy(); });
    plots = [];
  }

  /* Zooming one chart zooms the other to the same bars. */
  function syncX(u) {
    plots.forEach(function (p) {
      if (p !== u && (p.scales.x.min !== u.scales.x.min || p.scales.x.max !== u.scales.x.max)) {
        p.setScale('x', { min: u.scales.x.min, max: u.scales.x.max });
      }
    });
  }

  /* The RS line's panel, under the price chart: made on first use, so that
     a page without a benchmark has none. */
  function rsPanel() {
    var panel = byId('rs-chart');
    if (panel === null) {
      panel = document.createElement('div');
      panel.id = 'rs-chart';
      panel.className = 'chart';
      var price = byId('price-chart');
      price.parentNode.insertBefore(panel, price.nextSibling);
    }
    return panel;
  }

  function rsOptions(d, col, width, cursor, padding, hooks) {
    return {
      width: width,
      height: 130,
      cursor: cursor,
      padding: padding,
      scales: { x: { time: false } },
      axes: [xAxis(col, d), yAxis(col, 2, { values: priceAxisValues })],
      series: [
        dateSeries(d),
        { label: 'RS line vs ' + data.benchmark, stroke: col.fg, width: 1.25, value: legendPrice, spanGaps: true, points: { show: false } },
      ],
      hooks: { setScale: hooks.setScale, draw: hooks.draw },
    };
  }

  function chartWidth() {
    return Math.max(300, Math.floor(byId('price-chart').clientWidth));
  }

  function drawCharts(k) {
    destroyPlots();
    shown = null;
    var c = data.charts[k];
    var note = byId('chart-note');
    var price = byId('price-chart');
    var rsi = byId('rsi-chart');
    var rs = data.benchmark ? rsPanel() : null;
    price.dataset.symbol = rows[k].symbol;
    if (rs !== null) rs.hidden = true;
    if (!c || c.note) {
      note.textContent = c ? c.note : 'no chart';
      note.hidden = false;
      return;
    }
    note.hidden = true;
    var d = decodeChart(c);
    shown = d;
    var col = colors();
    var p = data.params;
    var candles = d.open !== null;
    /* Series order: date, volume, [open,] high, low, close, three EMAs, high level. */
    var closeIndex = candles ? 5 : 4;
    var width = chartWidth();
    var cursor = { sync: { key: 'velmorant-report' }, drag: { x: true, y: false } };
    var padding = [null, datePadding(d), null, null];
    ownWidth = [];
    givenWidth = [];
    drawnLabels = {};
    var hooks = {
      setScale: [function (u, key) { if (key === 'x') syncX(u); }],
      draw: [alignAxes],
    };

    var priceOpts = {
      width: width,
      height: 340,
      cursor: cursor,
      padding: padding,
      scales: {
        x: { time: false },
        vol: { range: function (u, min, max) { return [0, (max > 0 ? max : 1) * 4]; } },
      },
      axes: [xAxis(col, d), yAxis(col, 0, { values: priceAxisValues })],
      series: [
        dateSeries(d),
        { label: 'Volume', scale: 'vol', fill: col.volume, stroke: col.volume, width: 0, paths: uPlot.paths.bars({ size: [0.7, 40] }), points: { show: false } },
      ].concat(candles ? [hiddenPathSeries('Open', col.muted)] : [], [
        hiddenPathSeries('High', col.muted),
        hiddenPathSeries('Low', col.muted),
        candles ? hiddenPathSeries('Close', col.fg) : priceLine('Close', col.fg, 1.5),
        priceLine('EMA ' + p.emaPeriodA, col.emaA, 1.25),
        priceLine('EMA ' + p.emaPeriodB, col.emaB, 1.25),
        priceLine('EMA ' + p.emaPeriodC, col.emaC, 1.25),
        priceLine(p.highWindow + '-bar high', col.high, 1, { dash: [6, 4] }),
      ]),
      hooks: {
        drawSeries: candles ? [function (u, si) { if (si === closeIndex) drawCandles(u, d, col); }] : [],
        setScale: hooks.setScale,
        draw: hooks.draw,
      },
    };
    var priceData = [d.x, d.volume].concat(candles ? [d.open] : [], [d.high, d.low, d.close, d.emaA, d.emaB, d.emaC, d.level]);
    var rsiOpts = {
      width: width,
      height: 150,
      cursor: cursor,
      padding: padding,
      scales: { x: { time: false }, y: { range: [0, 100] } },
      axes: [xAxis(col, d), yAxis(col, 1, { splits: function () { return [0, 30, 50, 70, 100]; }, values: plainAxisValues })],
      series: [
        dateSeries(d),
        { label: 'RSI ' + p.rsiPeriod, stroke: col.rsi, width: 1.25, points: { show: false } },
      ],
      hooks: {
        draw: [function (u) { drawBands(u, col); }].concat(hooks.draw),
        setScale: hooks.setScale,
      },
    };
    plots.push(new uPlot(priceOpts, priceData, price));
    plots.push(new uPlot(rsiOpts, [d.x, d.rsi], rsi));
    if (rs !== null && d.rs !== null) {
      rs.hidden = false;
      plots.push(new uPlot(rsOptions(d, col, width, cursor, padding, hooks), [d.x, d.rs], rs));
    }
    alignAxes();
  }

  /* ---- values and checks ----------------------------------------------- */
  function statsTable(pairs) {
    var tableEl = document.createElement('table');
    pairs.forEach(function (pair) {
      var tr = tableEl.insertRow();
      var th = document.createElement('th');
      th.scope = 'row';
      th.textContent = pair[0];
      tr.appendChild(th);
      tr.insertCell().textContent = pair[1];
    });
    return tableEl;
  }

  /* Momentum scores are shown to this many decimals at least. */
  var SCORE_DECIMALS = 3;

  /* A row's value as a number: JSON has no NaN, and writes it as null. */
  function num(v) {
    return typeof v === 'number' ? v : NaN;
  }

  /* The two values a check compares, "a vs b", from the check's entry in
     data.checks (the screener's list of trend checks). */
  function checkDetail(c, r) {
    var pair = prices.pairTexts(num(r[c.left]), num(r[c.right]) * c.factor, c.kind === 'score' ? SCORE_DECIMALS : undefined);
    return pair[0] + ' vs ' + pair[1];
  }

  /* The row's fields against the benchmark: the RS line, whether it is at
     its high, and each relPerf column the row has (their spans are in
     their names). */
  function drawBenchmarkStats(box, r) {
    var h = document.createElement('h3');
    h.textContent = 'Against ' + data.benchmark;
    box.appendChild(h);
    var pairs = [
      ['RS line', priceText(num(r.rsLine))],
      ['RS line at its high', r.rsLineHigh === true ? 'yes' : r.rsLineHigh === false ? 'no' : '-'],
    ];
    Object.keys(r).forEach(function (key) {
      var m = /^relPerf(\d+)$/.exec(key);
      if (m) pairs.push(['Change less ' + data.benchmark + ', ' + m[1] + ' bars', fmt(r[key], 1) + '%']);
    });
    var t = statsTable(pairs);
    t.id = 'benchmark-stats';
    box.appendChild(t);
  }

  function drawStats(k) {
    var r = rows[k];
    var p = data.params;
    var box = byId('stats');
    box.textContent = '';
    box.appendChild(statsTable([
      ['RS rating', String(r.rating)],
      ['Close', priceText(r.close)],
      ['From high', fmt(r.fromHighPct, 1) + '%'],
      ['RSI daily (' + p.rsiPeriod + ')', fmt(r.rsiDaily, 1)],
      ['RSI weekly', fmt(r.rsiWeekly, 1)],
      ['RSI monthly', fmt(r.rsiMonthly, 1)],
      ['ADX (' + p.adxPeriod + ')', fmt(r.adx, 1)],
      ['Momentum now', fmt(r.momentum, SCORE_DECIMALS)],
      ['Momentum 63 bars ago', fmt(r.momentumPrior, SCORE_DECIMALS)],
      [p.highWindow + '-bar high', priceText(r.highMax)],
      ['Bars', String(r.bars)],
    ]));
    if (data.benchmark) drawBenchmarkStats(box, r);
    var h = document.createElement('h3');
    h.textContent = r.passes ? 'Trend filter: passes' : 'Trend filter: does not pass';
    box.appendChild(h);
    var list = document.createElement('ul');
    list.className = 'checks';
    data.checks.forEach(function (c) {
      var pass = r.checks[c.check];
      var li = document.createElement('li');
      li.dataset.check = c.check;
      var label = document.createElement('span');
      label.textContent = c.label;
      var detail = document.createElement('span');
      detail.className = 'detail';
      detail.textContent = checkDetail(c, r);
      label.appendChild(detail);
      var mark = document.createElement('span');
      mark.className = pass ? 'pass' : 'fail';
      mark.textContent = pass ? 'pass' : 'fail';
      li.appendChild(label);
      li.appendChild(mark);
      list.appendChild(li);
    });
    box.appendChild(list);
    var warnings = r.warnings || [];
    if (warnings.length > 0) {
      var wh = document.createElement('h3');
      wh.textContent = warnings.length === 1 ? 'Warning' : 'Warnings (' + warnings.length + ')';
      box.appendChild(wh);
      var wl = document.createElement('ul');
      wl.className = 'warnings';
      warnings.forEach(function (w) {
        var li = document.createElement('li');
        li.textContent = w;
        wl.appendChild(li);
      });
      box.appendChild(wl);
    }
  }

  /* ---- table ----------------------------------------------------------- */
  function select(k) {
    if (k < 0 || k >= rows.length) return;
    if (selected >= 0) trs[selected].classList.remove('selected');
    selected = k;
    trs[k].classList.add('selected');
    trs[k].setAttribute('aria-selected', 'true');
    byId('chart-symbol').textContent = rows[k].symbol;
    byId('chart-caption').textContent = 'last bar ' + (rows[k].lastDate || '-') + ', RS ' + rows[k].rating
      + (rows[k].passes ? ', passes the trend filter' : '');
    drawCharts(k);
    drawStats(k);
  }

  function rowIndex(tr) {
    return Number(tr.getAttribute('data-row'));
  }

  /* Missing values sort last whichever the direction. */
  function compareValues(a, b, direction) {
    var aMissing = a === null || a === undefined || (typeof a === 'number' && isNaN(a));
    var bMissing = b === null || b === undefined || (typeof b === 'number' && isNaN(b));
    if (aMissing || bMissing) return aMissing === bMissing ? 0 : (aMissing ? 1 : -1);
    if (typeof a === 'boolean') { a = a ? 1 : 0; b = b ? 1 : 0; }
    return (a < b ? -1 : a > b ? 1 : 0) * direction;
  }

  var sortKey = null;
  var sortDirection = 0;

  function sortBy(th) {
    var key = th.getAttribute('data-key');
    var numeric = th.classList.contains('num') || key === 'passes';
    if (sortKey === key) sortDirection = -sortDirection;
    else { sortKey = key; sortDirection = numeric ? -1 : 1; }
    var order = trs.map(rowIndex);
    order.sort(function (a, b) {
      return compareValues(rows[a][key], rows[b][key], sortDirection) || a - b;
    });
    var fragment = document.createDocumentFragment();
    order.forEach(function (i) { fragment.appendChild(trs[i]); });
    tbody.appendChild(fragment);
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) {
      cell.setAttribute('aria-sort', cell === th ? (sortDirection > 0 ? 'ascending' : 'descending') : 'none');
    });
  }

  /* ---- the Where box ----------------------------------------------------
     The fields it can name are those of the page's data, read from each
     row as the screen wrote them (a missing value is null). While the
     text cannot be read, the caret message shows under the box and the
     last expression that could be read keeps filtering. */
  var whereFields = new Map();
  (data.whereFields || []).forEach(function (f) {
    whereFields.set(f.name, { type: f.type, aliases: f.aliases || [], value: function (r) { return r[f.name]; } });
  });
  var whereTest = null;

  function showWhereError(err) {
    var box = byId('where-error');
    byId('where').setAttribute('aria-invalid', err ? 'true' : 'false');
    box.hidden = !err;
    box.textContent = err ? err.message + '\n' + err.caretText('') : '';
  }

  function readWhere() {
    var text = byId('where').value;
    if (text.trim() === '') {
      whereTest = null;
      showWhereError(null);
      return;
    }
    try {
      whereTest = whereLib.compileWhere(text, whereFields).test;
      showWhereError(null);
    } catch (err) {
      if (!(err instanceof whereLib.WhereError)) throw err;
      showWhereError(err);
    }
  }

  function applyFilter() {
    var text = byId('filter').value.trim().toUpperCase();
    var visibleCount = 0;
    trs.forEach(function (tr) {
      var row = rows[rowIndex(tr)];
      var hide = (text !== '' && row.symbol.toUpperCase().indexOf(text) === -1)
        || (whereTest !== null && !whereTest(row));
      tr.hidden = hide;
      if (!hide) visibleCount++;
    });
    byId('filter-count').textContent = text === '' && whereTest === null ? '' : visibleCount + ' of ' + trs.length + ' shown';
  }

  function moveSelection(step) {
    var visible = Array.prototype.filter.call(tbody.rows, function (tr) { return !tr.hidden; });
    if (visible.length === 0) return;
    var at = visible.indexOf(trs[selected]);
    var next = visible[Math.max(0, Math.min(visible.length - 1, at + step))];
    select(rowIndex(next));
    next.scrollIntoView({ block: 'nearest' });
  }

  if (tbody) {
    tbody.addEventListener('click', function (event) {
      var tr = event.target.closest('tr');
      if (tr && tr.parentNode === tbody) select(rowIndex(tr));
    });
    table.tHead.addEventListener('click', function (event) {
      var th = event.target.closest('th');
      if (th) sortBy(th);
    });
    byId('filter').addEventListener('input', applyFilter);
    byId('where').addEventListener('input', function () {
      readWhere();
      applyFilter();
    });
    if (data.where !== null && data.where !== undefined) {
      byId('where').value = data.where;
      readWhere();
      applyFilter();
    }
    document.addEventListener('keydown', function (event) {
      if (event.target instanceof HTMLInputElement) return;
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        moveSelection(event.key === 'ArrowDown' ? 1 : -1);
      }
    });
    var resizeTimer = null;
    window.addEventListener('resize', function () {
      clearTimeout(resizeTimer);
      resizeTimer = setTimeout(function () {
        var width = chartWidth();
        plots.forEach(function (p) { p.setSize({ width: width, height: p.height }); });
      }, 100);
    });
    if (window.matchMedia) {
      window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', function () {
        if (selected >= 0) drawCharts(selected);
      });
    }
    if (trs.length > 0) select(rowIndex(trs[0]));
  }
  if (trs.length === 0) document.querySelector('.chart-panel').hidden = true;

  /* A read-only view of the page's state for scripts run against the page. */
  window.velmorantReport = Object.freeze({
    selectedSymbol: function () { return selected >= 0 ? rows[selected].symbol : null; },
    chartData: function () { return shown; },
    /* Each axis of the charts on screen: the ticks and the labels its
       formatter gave, the axis' width and where the plot lies, all in CSS
       pixels, with each label's measured width. */
    axes: function () {
      var out = [];
      plots.forEach(function (p, slot) {
        var chart = p.root.parentNode.id;
        [0, 1].forEach(function (axisIdx) {
          var kept = drawnLabels[chart + ':' + axisIdx];
          if (!kept) return;
          var ratio = window.devicePixelRatio || 1;
          out.push({
            chart: chart,
            axis: axisIdx === 0 ? 'x' : 'y',
            splits: kept.splits,
            step: kept.step,
            labels: kept.labels,
            widths: kept.labels.map(textWidth),
            positions: kept.splits.map(function (v) { return p.valToPos(v, axisIdx === 0 ? 'x' : 'y'); }),
            size: axisIdx === 1 ? givenWidth[slot] : null,
            plot: { left: p.bbox.left / ratio, top: p.bbox.top / ratio, width: p.bbox.width / ratio, height: p.bbox.height / ratio },
            width: p.width,
            gap: GAP,
            tick: TICK,
          });
        });
      });
      return out;
    },
  });
}(velmorantText, velmorantWhere));
