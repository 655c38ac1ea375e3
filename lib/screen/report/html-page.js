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

const fs = require('fs');
const { PARAM, PARAM_NAMES } = require('../../api');
const { htmlText, jsonForScript } = require('../escape');
const {
  selectRows, selectUnrated, selectSkipped, checkList, warningsOf, describeSkip, plural, describeSource,
} = require('./render');
const {
  TABLE_COLUMNS, outputColumns, rowObject, isNumeric, columnLabel, FIELD_OF_SLOT, columnCatalogue,
} = require('./columns');
const { whereFields, whereCounts, whereCountText, compiledWhere } = require('./where-fields');
const { changesOf } = require('./changes');
const { groupsHtml } = require('./groups-section');
const { droppedHtml, changeClass } = require('./changes-section');
const { namedParams } = require('../settings');
const { barsForShownRows } = require('./chart-bars');
const { chartPayload, DEFAULT_CHART_YEARS } = require('./html/chart-payload');
const { chartLibraryText, ownFile, scriptHash, scriptElementText, styleElementText } = require('./html/inline');

// The trend checks for the page: each one's label and the row fields of
// the two values it compares (right scaled by `factor`).
function pageChecks(result) {
  return checkList(result).map((c) => ({
    check: c.check,
    label: c.label[0].toUpperCase() + c.label.slice(1),
    left: FIELD_OF_SLOT[c.left] ?? c.left,
    right: FIELD_OF_SLOT[c.right] ?? c.right,
    factor: c.factor,
    kind: c.kind,
  }));
}

// The columns of the page's data: its own with the run's (columns.js's
// outputColumns), and any other column of the run that --where reads, so
// that the expression reads the same values on the page.
function modelColumns(result, view) {
  const own = outputColumns('page', result);
  const names = new Set(own.map((c) => c.name));
  if (typeof view.where !== 'string') return own;
  const catalogue = columnCatalogue(result);
  const extra = compiledWhere(result, view.where).fields.filter((name) => !names.has(name));
  return [...own, ...extra.map((name) => catalogue.find(name))];
}

// The fields the page's Where box can name: the columns of the page's
// data a filter expression can read, each with its type and aliases
// ([{ name, type, aliases }]).
function pageWhereFields(result, columns) {
  const fields = whereFields(columnCatalogue(result));
  return columns.filter((c) => fields.has(c.name) && !fields.get(c.name).unusable)
    .map((c) => ({ name: c.name, type: c.type, aliases: c.aliases }));
}

// What the page knows of a rated row: the screen's own figures and checks
// (and the run's columns, outputColumns), and its warnings when it has
// any.
function rowModel(columns, r) {
  const model = rowObject(columns, r);
  const warnings = warningsOf(r);
  if (warnings.length > 0) model.warnings = warnings;
  return model;
}

function summaryText(result, shown, view) {
  const passing = result.rated.filter((r) => r.passes).length;
  const where = whereCounts(result, view);
  return [
    `${plural(result.stats.symbols, 'symbol')} screened`,
    `${result.rated.length} rated`,
    `${result.unrated.length} not rated`,
    ...(result.source.kind === 'files' ? [`${plural(result.skipped.length, 'file')} skipped`] : []),
    `${passing} pass the trend filter`,
    ...(where !== null ? [whereCountText(where)] : []),
    `${shown} shown`,
  ].join(', ');
}

// A cell's class: numbers right-aligned; the symbol of a row with
// warnings marked (the mark is drawn by the stylesheet, so that the cell's
// text stays the symbol).
function cellAttributes(c, m) {
  if (c.name === 'change') return ` class="${changeClass(m.change)}"`;
  if (isNumeric(c)) return ' class="num"';
  if (c.className) return ` class="${c.className}"`;
  if (c.name === 'symbol' && m.warnings) return ` class="warned" title="${htmlText(plural(m.warnings.length, 'warning'))}: see the panel"`;
  return '';
}

// The ranked table: the text table's columns, each heading naming the
// row field the page's script sorts by.
function tableHtml(result, rows, models) {
  const columns = outputColumns('table', result);
  const head = columns.map((c) => `<th scope="col" data-key="${htmlText(c.name)}"${isNumeric(c) ? ' class="num"' : ''} aria-sort="none"><button type="button">${htmlText(columnLabel(c, result))}</button></th>`).join('');
  const body = rows.map((r, i) => `<tr data-row="${i}">${columns.map((c) => `<td${cellAttributes(c, models[i])}>${htmlText(c.text(c.value(r), r, result))}</td>`).join('')}</tr>`).join('\n');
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

// `total`: how many there are before the display filters.
function skippedHtml(skipped, total) {
  if (skipped.length === 0) return '';
  const items = skipped.map((s) => `<li>${htmlText(describeSkip(s))}</li>`).join('\n');
  const count = skipped.length < total ? `${skipped.length} of ${total}, those of the symbols shown` : String(skipped.length);
  return `<details class="list" id="skipped"><summary>Skipped files (${count})</summary><ul>
${items}
</ul></details>`;
}

// A file shared with the page (price-text.js, where.js) as the page runs
// it: its module.exports as the global `name`.
const sharedSources = new Map();
function sharedScript(file, name) {
  if (!sharedSources.has(file)) {
    const text = fs.readFileSync(require.resolve(file), 'utf8');
    sharedSources.set(file, `var ${name} = (function (module) {\n${text}\nreturn module.exports;\n}({ exports: {} }));`);
  }
  return sharedSources.get(file);
}

// result: what screen() returns; view: the display filters selectRows
// takes (default: the screen's own, result.settings.view); options:
//   chartYears   years of bars in each chart (default 2; 0 = all)
//   strictCharts throw instead of leaving out a chart whose lines would not
//                end at the record's values
//   title        page title
// A screen with groups has their list, and one compared with an earlier
// screen the changes marked and the dropped symbols listed.
// Everything else (parameters, trend filter, how to read the files again)
// comes from result.settings. Returns the whole page as a string.
function renderHtml(result, view = result.settings.view, options = {}) {
  const { settings } = result;
  const { params, nearHighPct } = settings;
  const named = namedParams(settings);
  const rows = selectRows(result, view);
  const changes = changesOf(result);
  const columns = modelColumns(result, view);
  const models = rows.map((r) => rowModel(columns, r));

  const bars = barsForShownRows(result, rows);
  const rsLine = columns.find((c) => c.name === 'rsLine');
  const years = options.chartYears ?? DEFAULT_CHART_YEARS;
  const charts = rows.map((r, i) => {
    const chart = bars[i] === null
      ? { note: 'no chart: the bars could not be read again' }
      : chartPayload(bars[i], r.record, params, {
        years, highWindow: params[PARAM.highWindow], benchmark: settings.benchmark || null, rsLine: rsLine && rsLine.value(r),
      });
    if (chart.note && options.strictCharts) throw new Error(`${r.symbol}: ${chart.note}`);
    return chart;
  });

  const data = {
    params: named,
    nearHighPct,
    checks: pageChecks(result),
    where: typeof view.where === 'string' ? view.where : null,
    whereFields: pageWhereFields(result, columns),
    rows: models,
    charts,
  };
  // The RS line's panel is drawn only for a screen with a benchmark.
  if (settings.benchmark) data.benchmark = settings.benchmark.symbol;
  const library = chartLibraryText();
  const client = scriptElementText([
    sharedScript('./price-text', 'velmorantText'),
    sharedScript('../rate/where', 'velmorantWhere'),
    ownFile('client.js'),
  ].join('\n'), 'the report script');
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
    STYLE: styleElementText(ownFile('page.css') + (result.groups || changes ? ownFile('run-sections.css') : ''), 'the report stylesheet'),
    SOURCE: htmlText(`Screen of ${describeSource(result.source)}`),
    SUMMARY: htmlText(summaryText(result, rows.length, view)),
    TABLE: rows.length > 0 ? tableHtml(result, rows, models) : `<p class="empty">${htmlText(result.rated.length > 0 ? 'No symbol matches the display filters.' : 'No symbol could be rated.')}</p>`,
    // The run's own lists (groups, dropped symbols) come first when there
    // are any.
    NOT_RATED: [groupsHtml(result), droppedHtml(changes)].filter((part) => part !== '')
      .concat(notRatedHtml(selectUnrated(result, view))).join('\n'),
    SKIPPED: skippedHtml(selectSkipped(result, view), result.skipped.length + (result.clashes ?? []).length),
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

module.exports = { renderHtml, COLUMNS: TABLE_COLUMNS };
