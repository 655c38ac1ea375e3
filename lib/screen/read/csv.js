'use strict';
// The daily-bar CSV reader's public face. The reading itself is split by
// stage: read-file.js (one file or one part of a large file), scan.js
// (bytes into lines and fields), quoted.js (csv-parse for quoted files),
// inputs/file-kind.js (files that are not text), layout.js (the header),
// bar.js (a row into a bar), fields.js (numbers and dates from bytes),
// number-style.js (a file's decimal separator), series.js (bars grouped
// and ordered by symbol), skipped-rows.js (rows skipped).
//
// Layouts understood: Date,Open,High,Low,Close[,Adj Close][,Volume]
// [,OpenInt]; <TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,
// <VOL>,<OPENINT>; any of these with a Symbol or Ticker column (a
// long-format file of many symbols); and the three header lines of Python
// download tools (Price,...; Ticker,...; Date,,...), whose ticker names
// the symbol. Fields are separated by commas, semicolons or tabs
// (whichever the header line uses). Numbers have a decimal point
// (thousands grouped by commas) unless the file's values show a decimal
// comma (thousands grouped by points or spaces), whatever the delimiter; a
// file that writes both is refused. Workbooks, web pages, UTF-16 text and
// binary data are refused for what they are. Dates are YYYY-MM-DD,
// YYYY/MM/DD, YYYY.MM.DD or YYYYMMDD (a time after the day is ignored), or
// with the year last (one or two digits of day and month, four of year)
// in the order the dateFormat option gives (dotted ones are day first by
// default). Rows may come in any order; each symbol's bars are put oldest
// first. Of rows sharing a date the first is kept (a later one with other
// values is skipped and counted). A row whose high, low and close are all
// empty or null is a missing day; one with only some of them empty or
// null, an incomplete bar: both are skipped and counted. An empty or null
// volume is not known (NaN). With an Adj Close column, high, low and close
// are scaled by adjusted/raw close unless `raw` is set. Without a ticker
// column the symbol is the file name less its extension; with one, each
// ticker in the file is a symbol of its own (both normalised by
// symbols.js).

const { InputError } = require('../input-error');
const { readBarsFile, readFilePart, parseBars, lineCuts } = require('./file');
const { numberAt } = require('./fields');
const { symbolFromFileName } = require('../symbols');
const { formatDateKey } = require('../../dates');

module.exports = {
  InputError,
  parseBars,
  readBarsFile,
  readFilePart,
  lineCuts,
  symbolFromFileName,
  formatDateKey,
  numberAt,
};
