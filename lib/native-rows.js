'use strict';
// Loads the screener's fast row reader, velmorant_rows.node, from beside the
// add-on that native.js loads: its module object, with scanRows. Throws when
// there is no add-on, or the file is missing or does not load;
// screen/read/fast-rows.js then reads every line in JavaScript.

const { addonFile, rowsFileBeside } = require('./native-file');

module.exports = require(rowsFileBeside(addonFile()));
