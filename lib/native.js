'use strict';
// Loads the compiled add-on that native-file.js finds: its module object,
// with computeSymbol, emaLast and version. Throws when no module is found or
// the one found does not load.

module.exports = require(require('./native-file').addonFile());
