'use strict';
// require('velmorant/js'): the JavaScript engine on its own, with the native
// module's computeSymbol, emaLast and version contract and no native code.
module.exports = require('./js-engine');
