'use strict';
// Chooses the engine behind computeSymbol, emaLast and version: the native
// module when it loads, otherwise the JavaScript engine, which gives the same
// records bit for bit, more slowly.
//
// VELMORANT_ENGINE=native or =js forces one; forcing native when it cannot
// load throws the load error. Naming a build folder with VELMORANT_BUILD is
// a request for that native build, so it never falls back either.

const ENGINE_NAMES = ['native', 'js'];
// Platforms where the shipped binary runs in the package's own tests; on any
// other the native module first passes the check of self-check.js, which is
// loaded only there.
const TESTED_PLATFORMS = ['linux', 'win32'];

// Whether the native module must pass the first-use check on `platform`.
function needsCheck(platform = process.platform) {
  return !TESTED_PLATFORMS.includes(platform);
}

function loadNative() {
  return require('./native');
}

function loadJs() {
  return require('./js-engine');
}

function forcedEngine() {
  const forced = process.env.VELMORANT_ENGINE;
  if (forced === undefined || forced === '') {
    const build = process.env.VELMORANT_BUILD;
    return build === undefined || build === '' ? null : 'native';
  }
  if (!ENGINE_NAMES.includes(forced)) {
    throw new Error(`velmorant: VELMORANT_ENGINE must be "native" or "js", got ${JSON.stringify(forced)}`);
  }
  return forced;
}

function select() {
  const forced = forcedEngine();
  if (forced === 'native') return { engine: 'native', impl: loadNative(), nativeError: null };
  if (forced === 'js') return { engine: 'js', impl: loadJs(), nativeError: null };
  let native;
  try {
    native = loadNative();
  } catch (nativeError) {
    return { engine: 'js', impl: loadJs(), nativeError };
  }
  // A binary for a platform this package's tests never run proves itself
  // against the JavaScript engine's answers first (self-check.js).
  if (needsCheck()) {
    const why = require('./self-check').nativeDisagrees(native);
    if (why !== null) {
      const nativeError = new Error(`velmorant: the native module for ${process.platform}-${process.arch} was not used: ${why}`);
      console.warn(`${nativeError.message}; using the JavaScript engine (same results, more slowly). Please report this.`);
      return { engine: 'js', impl: loadJs(), nativeError };
    }
  }
  return { engine: 'native', impl: native, nativeError: null };
}

const chosen = select();

module.exports = {
  computeSymbol: chosen.impl.computeSymbol,
  emaLast: chosen.impl.emaLast,
  version: chosen.impl.version,
  // 'native' or 'js'
  engine: chosen.engine,
  // Why the native module did not load when the JavaScript engine was chosen
  // as the fallback; null when native was chosen or an engine was forced.
  nativeError: chosen.nativeError,
  needsCheck,
};
