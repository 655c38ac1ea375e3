'use strict';
// The HTML report: one self-contained page with the ranked table, the
// symbols that could not be rated, the skipped files, and a chart panel for
// the selected symbol. Everything (chart library, styles, script, data) is
// inlined, so the file opens offline; a content security policy forbids
// every network request and every script but the page's own two.
//
// Text from input is written with htmlText; the data for the page's script
// sits in a <script type="application/json"> element written with
// jsonForScript and is read with JSON.parse, never run as code.

const { PARAM, PARAM_NAMES } = require('../api');
const { htmlText, jsonForScript } = require('./escape');
const { selectRows, describeSkip, plural, fixed, humanValue, describeSource } = require('./report');
const { trendChecks, fromHighPct } = require('./rank');
const { barsForShownRows } = require('./chart-bars');
const { chartPayload, DEFAULT_CHART_YEARS } = require('./html/chart-payload');
const { chartLibraryText, ownFile, scriptHash, scriptElementText, styleElementText } = require('./html/inline');

// The ranked table's columns: those of the table format plus the last date.
// `key` names the row field the page sorts by.
const COLUMNS = [
  { key: 'symbol', label: 'Symbol', text: (r) => r.symbol },
  { key: 'rating', label: 'RS', numeric: true, text: (r) => String(r.rating) },
  { key: 'close', label: 'Close', numeric: true, text: (r) => fixed(r.close, 2) },
  { key: 'fromHighPct', label: 'From high', numeric: true, text: (r) => (Number.isFinite(r.fromHighPct) ? `${r.fromHighPct.toFixed(1)}%` : '-') },
  { key: 'rsiDaily', label: 'RSI d', numeric: true, text: (r) => fixed(r.rsiDaily, 1) },
  { key: 'rsiWeekly', label: 'RSI w', numeric: true, text: (r) => fixed(r.rsiWeekly, 1) },
  { key: 'rsiMonthly', label: 'RSI m', numeric: true, text: (r) => fixed(r.rsiMonthly, 1) },
  { key: 'adx', label: 'ADX', numeric: true, text: (r) => fixed(r.adx, 1) },
  { key: 'avgValue', label: 'Avg value', numeric: true, text: (r) => humanValue(r.avgValue) },
  { key: 'passes', label: 'Trend', text: (r) => (r.passes ? 'pass' : '-') },
  { key: 'lastDate', label: 'Last date', text: (r) => r.lastDate || '-' },
];

// What each trend-filter check means, with the periods in use.
function checkLabels(named, nearHighPct) {
  return {
    aboveEmaA: `Close above the ${named.emaPeriodA}-bar EMA`,
    aboveEmaB: `Close above the ${named.emaPeriodB}-bar EMA`,
    aboveEmaC: `Close above the ${named.emaPeriodC}-bar EMA`,
    emaBAboveEmaC: `${named.emaPeriodB}-bar EMA above the ${named.emaPeriodC}-bar EMA`,
    nearHigh: `Close within ${nearHighPct}% of the ${named.highWindow}-bar high`,
    momentumRising: 'Momentum above its value 63 bars earlier',
  };
}

function rowModel(r, nearHighPct) {
  const x = r.record;
  const checks = trendChecks(x, { nearHighPct });
  const passes = checks.passes;
  delete checks.passes;
  return {
    symbol: r.symbol,
    rating: r.rating,
    close: x.lastClose,
    fromHighPct: fromHighPct(x),
    rsiDaily: x.rsiDaily,
    rsiWeekly: x.rsiWeekly,
    rsiMonthly: x.rsiMonthly,
    adx: x.adx,
    avgValue: r.avgValue,
    passes,
    lastDate: r.lastDate,
    bars: r.bars,
    momentum: x.momentum,
    momentumPrior: x.momentumPrior,
    emaA: x.emaA,
    emaB: x.emaB,
    emaC: x.emaC,
    highMax: x.highMax,
    checks,
  };
}

function summaryText(result, shown) {
  const passing = result.rated.filter((r) => r.passes).length;
  return [
    `${plural(result.stats.symbols, 'symbol')} screened`,
    `${result.rated.length} rated`,
    `${result.unrated.length} not rated`,
    ...(result.source.kind === 'files' ? [`${plural(result.skipped.length, 'file')} skipped`] : []),
    `${passing} pass the trend filter`,
    `${shown} shown`,
  ].join(', ');
}

function tableHtml(models) {
  const head = COLUMNS.map((c) => `<th scope="col" data-key="${c.key}"${c.numeric ? ' class="num"' : ''} aria-sort="none"><button type="button">${htmlText(c.label)}</button></th>`).join('');
  const body = models.map((m, i) => `<tr data-row="${i}">${COLUMNS.map((c) => `<td${c.numeric ? ' class="num"' : ''}>${htmlText(c.text(m))}</td>`).join('')}</tr>`).join('\n');
  return `<table id="ranked"><thead><tr>${head}</tr></thead><tbody>\n${body}\n</tbody></table>`;
}

function notRatedHtml(unrated) {
  if (unrated.length === 0) return '';
  const items = unrated.map((u) => `<tr><td>${htmlText(u.symbol)}</td><td>${htmlText(u.reason)}</td><td>${htmlText(u.lastDate || '-')}</td></tr>`).join('\n');
  return `<details class="list" id="not-rated"><summary>Not rated (${unrated.length})</summary>
<table><thead><tr><th scope="col">Symbol</th><th scope="col">Reason</th><th scope="col">Last date</th></tr></thead><tbody>
${items}
</tbody></table></details>`;
}

function skippedHtml(skipped) {
  if (skipped.length === 0) return '';
  const items = skipped.map((s) => `<li>${htmlText(describeSkip(s))}</li>`).join('\n');
  return `<details class="list" id="skipped"><summary>Skipped files (${skipped.length})</summary><ul>
${items}
</ul></details>`;
}

// result: what screen() returns; view: the display filters selectRows takes
// ({ top, minValue, onlyPassing }); options:
//   params       the parameter vector (default: the one the screen used)
//   nearHighPct  the trend filter's distance (default: the screen's)
//   raw, parser  as given to the screen, to read the shown files alike
//   sample       settings of the built-in universe beyond its source
//   chartYears   years of bars in each chart (default 2; 0 = all)
//   strictCharts throw instead of leaving out a chart whose lines would not
//                end at the record's values
//   title        page title
// Returns the whole page as a string.
function renderHtml(result, view = {}, options = {}) {
  const params = options.params || result.params;
  const nearHighPct = options.nearHighPct ?? result.nearHighPct;
  const named = {};
  PARAM_NAMES.forEach((name, i) => { named[name] = params[i]; });
  const rows = selectRows(result, view);
  const models = rows.map((r) => rowModel(r, nearHighPct));

  const bars = barsForShownRows(result, rows, options);
  const years = options.chartYears ?? DEFAULT_CHART_YEARS;
  const charts = rows.map((r, i) => {
    const chart = bars[i] === null
      ? { note: 'no chart: the bars could not be read again' }
      : chartPayload(bars[i], r.record, params, { years, highWindow: params[PARAM.highWindow] });
    if (chart.note && options.strictCharts) throw new Error(`${r.symbol}: ${chart.note}`);
    return chart;
  });

  const data = {
    params: named,
    nearHighPct,
    checkLabels: checkLabels(named, nearHighPct),
    rows: models,
    charts,
  };
  const library = chartLibraryText();
  const client = scriptElementText(ownFile('client.js'), 'the report script');
  const title = options.title || 'velmorant screen';
  const csp = [
    "default-src 'none'",
    `script-src ${scriptHash(library.script)} ${scriptHash(client)}`,
    "style-src 'unsafe-inline'",
    "img-src data:",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');

  const parts = {
    CSP: htmlText(csp),
    TITLE: htmlText(title),
    LIBRARY_STYLE: library.style,
    STYLE: styleElementText(ownFile('page.css'), 'the report stylesheet'),
    SOURCE: htmlText(`Screen of ${describeSource(result.source)}`),
    SUMMARY: htmlText(summaryText(result, rows.length)),
    TABLE: rows.length > 0 ? tableHtml(models) : `<p class="empty">${htmlText(result.rated.length > 0 ? 'No symbol matches the display filters.' : 'No symbol could be rated.')}</p>`,
    NOT_RATED: notRatedHtml(result.unrated),
    SKIPPED: skippedHtml([...result.skipped, ...(result.clashes ?? [])]),
    PARAMS: htmlText(PARAM_NAMES.map((name) => `${name} ${named[name]}`).join(', ')),
    NEAR_HIGH: htmlText(String(nearHighPct)),
    LIBRARY: htmlText(`${library.name} ${library.version} (${library.license} License)`),
    DATA: jsonForScript(data),
    LIBRARY_SCRIPT: library.script,
    SCRIPT: client,
  };
  return ownFile('page.html').replace(/@@([A-Z_]+)@@/g, (whole, key) => {
    if (!Object.prototype.hasOwnProperty.call(parts, key)) throw new Error(`report template: unknown part ${key}`);
    return parts[key];
  });
}

module.exports = { renderHtml, COLUMNS };
