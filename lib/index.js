'use strict';

const native = require('./native');

module.exports = {
  computeSymbol: native.computeSymbol,
  emaLast: native.emaLast,
  version: native.version,
};
