/* The report page's script: sorting and filtering the ranked table, and the
   chart panel of the selected symbol. It reads its data from the page's
   JSON element and writes text into the page only through textContent. */
(function () {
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

  function xAxis(col, d) {
    return {
      stroke: col.muted,
      grid: { stroke: col.grid },
      ticks: { stroke: col.grid },
      space: 90,
      values: function (u, splits) {
        return splits.map(function (v) {
          var i = Math.round(v);
          return i >= 0 && i < d.n && d.days[i] !== null ? dayText(d.days[i]) : '';
        });
      },
    };
  }

  function yAxis(col, extra) {
    var axis = { stroke: col.muted, grid: { stroke: col.grid }, ticks: { stroke: col.grid }, size: 64 };
    for (var k in extra) axis[k] = extra[k];
    return axis;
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
    return { label: label, stroke: stroke, paths: function () { return null; }, points: { show: false } };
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
    price.dataset.symbol = rows[k].symbol;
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

    var priceOpts = {
      width: width,
      height: 340,
      cursor: cursor,
      scales: {
        x: { time: false },
        vol: { range: function (u, min, max) { return [0, (max > 0 ? max : 1) * 4]; } },
      },
      axes: [xAxis(col, d), yAxis(col, {})],
      series: [
        dateSeries(d),
        { label: 'Volume', scale: 'vol', fill: col.volume, stroke: col.volume, width: 0, paths: uPlot.paths.bars({ size: [0.7, 40] }), points: { show: false } },
      ].concat(candles ? [hiddenPathSeries('Open', col.muted)] : [], [
        hiddenPathSeries('High', col.muted),
        hiddenPathSeries('Low', col.muted),
        candles ? hiddenPathSeries('Close', col.fg) : { label: 'Close', stroke: col.fg, width: 1.5, points: { show: false } },
        { label: 'EMA ' + p.emaPeriodA, stroke: col.emaA, width: 1.25, points: { show: false } },
        { label: 'EMA ' + p.emaPeriodB, stroke: col.emaB, width: 1.25, points: { show: false } },
        { label: 'EMA ' + p.emaPeriodC, stroke: col.emaC, width: 1.25, points: { show: false } },
        { label: p.highWindow + '-bar high', stroke: col.high, width: 1, dash: [6, 4], points: { show: false } },
      ]),
      hooks: {
        drawSeries: candles ? [function (u, si) { if (si === closeIndex) drawCandles(u, d, col); }] : [],
        setScale: [function (u, key) { if (key === 'x') syncX(u); }],
      },
    };
    var priceData = [d.x, d.volume].concat(candles ? [d.open] : [], [d.high, d.low, d.close, d.emaA, d.emaB, d.emaC, d.level]);
    var rsiOpts = {
      width: width,
      height: 150,
      cursor: cursor,
      scales: { x: { time: false }, y: { range: [0, 100] } },
      axes: [xAxis(col, d), yAxis(col, { splits: function () { return [0, 30, 50, 70, 100]; } })],
      series: [
        dateSeries(d),
        { label: 'RSI ' + p.rsiPeriod, stroke: col.rsi, width: 1.25, points: { show: false } },
      ],
      hooks: {
        draw: [function (u) { drawBands(u, col); }],
        setScale: [function (u, key) { if (key === 'x') syncX(u); }],
      },
    };
    plots.push(new uPlot(priceOpts, priceData, price));
    plots.push(new uPlot(rsiOpts, [d.x, d.rsi], rsi));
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

  function checkDetail(name, r) {
    switch (name) {
      case 'aboveEmaA': return fmt(r.close, 2) + ' vs ' + fmt(r.emaA, 2);
      case 'aboveEmaB': return fmt(r.close, 2) + ' vs ' + fmt(r.emaB, 2);
      case 'aboveEmaC': return fmt(r.close, 2) + ' vs ' + fmt(r.emaC, 2);
      case 'emaBAboveEmaC': return fmt(r.emaB, 2) + ' vs ' + fmt(r.emaC, 2);
      case 'nearHigh': return fmt(r.fromHighPct, 1) + '% from ' + fmt(r.highMax, 2);
      case 'momentumRising': return fmt(r.momentum, 3) + ' vs ' + fmt(r.momentumPrior, 3);
      default: return '';
    }
  }

  function drawStats(k) {
    var r = rows[k];
    var p = data.params;
    var box = byId('stats');
    box.textContent = '';
    box.appendChild(statsTable([
      ['RS rating', String(r.rating)],
      ['Close', fmt(r.close, 2)],
      ['RSI daily (' + p.rsiPeriod + ')', fmt(r.rsiDaily, 1)],
      ['RSI weekly', fmt(r.rsiWeekly, 1)],
      ['RSI monthly', fmt(r.rsiMonthly, 1)],
      ['ADX (' + p.adxPeriod + ')', fmt(r.adx, 1)],
      ['Momentum now', fmt(r.momentum, 3)],
      ['Momentum 63 bars ago', fmt(r.momentumPrior, 3)],
      [p.highWindow + '-bar high', fmt(r.highMax, 2)],
      ['Bars', String(r.bars)],
    ]));
    var h = document.createElement('h3');
    h.textContent = r.passes ? 'Trend filter: passes' : 'Trend filter: does not pass';
    box.appendChild(h);
    var list = document.createElement('ul');
    list.className = 'checks';
    Object.keys(data.checkLabels).forEach(function (name) {
      var li = document.createElement('li');
      li.dataset.check = name;
      var text = document.createElement('span');
      text.textContent = data.checkLabels[name];
      var detail = document.createElement('span');
      detail.className = 'detail';
      detail.textContent = checkDetail(name, r);
      text.appendChild(detail);
      var mark = document.createElement('span');
      mark.className = r.checks[name] ? 'pass' : 'fail';
      mark.textContent = r.checks[name] ? 'pass' : 'fail';
      li.appendChild(text);
      li.appendChild(mark);
      list.appendChild(li);
    });
    box.appendChild(list);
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

  function applyFilter() {
    var text = byId('filter').value.trim().toUpperCase();
    var visibleCount = 0;
    trs.forEach(function (tr) {
      var hide = text !== '' && rows[rowIndex(tr)].symbol.toUpperCase().indexOf(text) === -1;
      tr.hidden = hide;
      if (!hide) visibleCount++;
    });
    byId('filter-count').textContent = text === '' ? '' : visibleCount + ' of ' + trs.length + ' shown';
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
  });
}());
