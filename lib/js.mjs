// import ... from 'velmorant/js': the JavaScript engine as an ES module; the
// same function objects as the CommonJS entry.
import engine from './js.js';

export const { computeSymbol, emaLast, version } = engine;
export default engine;
