// Types of `velmorant/screen` for ES modules: the same surface as the
// CommonJS entry, with the whole module object also as the default export.
export * from './index.js';
import * as screen from './index.js';
export default screen;
