'use strict';
// Identification text, in the same shape as the native module's:
// product-engine, version, then what runs it and the interface level whose
// contract it follows.
const VERSION_TEXT = 'velmorant-js 2.1 (JavaScript, N-API 8)';

function version() {
  return VERSION_TEXT;
}

module.exports = { version, VERSION_TEXT };
