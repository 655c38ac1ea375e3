'use strict';
// Reads the named integer and floating-point constants of the C++ headers
// under addon/, indicators/ and calendar/, so that tests can compare them
// with the JavaScript copy in lib/layout.js. It understands what those
// headers write: enumerators (`NAME = expr,`, or implicit: previous + 1) and
// constants (`constexpr type NAME = expr;` or `NAME{expr}`) whose value is a
// simple expression of numbers, other such constants, + - * / and
// parentheses, optionally inside static_cast<...>(...) or T{...}. Integer
// division truncates when both sides are whole (as C++ integer division
// does for the values used here).

const fs = require('node:fs');
const path = require('node:path');

const HEADER_FOLDERS = ['addon', 'indicators', 'calendar'];

function headerFiles(root) {
  const files = [];
  for (const folder of HEADER_FOLDERS) {
    const dir = path.join(root, folder);
    if (!fs.existsSync(dir)) continue;
    for (const name of fs.readdirSync(dir).sort()) {
      if (/\.(h|hh|hpp)$/.test(name)) files.push(path.join(dir, name));
    }
  }
  return files;
}

function stripComments(text) {
  return text.replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/\/\/[^\n]*/g, ' ');
}

// Raw (unevaluated) definitions: name -> { expr, file }.
function collectDefinitions(root) {
  const defs = new Map();
  const add = (name, expr, file) => {
    if (!defs.has(name)) defs.set(name, { expr: expr.trim(), file: path.relative(root, file) });
  };
  for (const file of headerFiles(root)) {
    const text = stripComments(fs.readFileSync(file, 'utf8'));
    // Enumerations: enum [class] Name [: type] { A = 1, B, ... };
    for (const m of text.matchAll(/\benum\b(?:\s+(?:class|struct))?\s*\w*\s*(?::\s*[\w:]+)?\s*\{([^}]*)\}/g)) {
      let previous = null;
      for (const item of m[1].split(',')) {
        const e = /^\s*([A-Za-z_]\w*)\s*(?:=\s*([\s\S]+?))?\s*$/.exec(item);
        if (!e) continue;
        const expr = e[2] !== undefined ? e[2] : previous === null ? '0' : `(${previous}) + 1`;
        add(e[1], expr, file);
        previous = e[1];
      }
    }
    // constexpr / const definitions with = or braces.
    for (const m of text.matchAll(/\b(?:inline\s+)?(?:static\s+)?constexpr\s+[\w:<>\s]+?\s([A-Za-z_]\w*)\s*(?:=\s*([^;{]+(?:\{[^}]*\}[^;]*)?)|\{([^}]*)\})\s*;/g)) {
      add(m[1], m[2] !== undefined ? m[2] : m[3], file);
    }
  }
  return defs;
}

// Evaluates one expression, resolving names through `lookup`.
function evaluate(expr, lookup) {
  const text = expr
    .replace(/static_cast<[^>]*>/g, '')
    .replace(/\b(?:std::)?u?int(?:8|16|32|64)_t\s*\{([^}]*)\}/g, '($1)')
    .replace(/\b(?:double|float|int|long|unsigned)\s*\{([^}]*)\}/g, '($1)')
    .replace(/(\d)'(?=\d)/g, '$1');
  const tokens = text.match(/\d+(?:\.\d*)?(?:[eE][+-]?\d+)?[uUlLfF]*|\.\d+(?:[eE][+-]?\d+)?|0[xX][0-9a-fA-F]+[uUlL]*|[A-Za-z_][\w:]*|[-+*/()]|\S/g) || [];
  let at = 0;
  const peek = () => tokens[at];
  const fail = (why) => { throw new Error(`cannot evaluate "${expr}": ${why}`); };
  function primary() {
    const t = tokens[at++];
    if (t === undefined) fail('unexpected end');
    if (t === '(') {
      const v = sum();
      if (tokens[at++] !== ')') fail('missing )');
      return v;
    }
    if (/^0[xX]/.test(t)) return { value: parseInt(t.replace(/[uUlL]+$/, ''), 16), whole: true };
    if (/^[\d.]/.test(t)) {
      const clean = t.replace(/[uUlLfF]+$/, '');
      return { value: Number(clean), whole: /^\d+$/.test(clean) };
    }
    if (/^[A-Za-z_]/.test(t)) return lookup(t.replace(/^.*::/, ''));
    return fail(`unexpected "${t}"`);
  }
  const neg = (v) => ({ value: -v.value, whole: v.whole });
  function unary() {
    if (peek() === '-') { at++; return neg(unary()); }
    if (peek() === '+') { at++; return unary(); }
    return primary();
  }
  function product() {
    let v = unary();
    while (peek() === '*' || peek() === '/') {
      const op = tokens[at++];
      const r = unary();
      if (op === '*') v = { value: v.value * r.value, whole: v.whole && r.whole };
      else v = v.whole && r.whole ? { value: Math.trunc(v.value / r.value), whole: true } : { value: v.value / r.value, whole: false };
    }
    return v;
  }
  function sum() {
    let v = product();
    while (peek() === '+' || peek() === '-') {
      const op = tokens[at++];
      const r = product();
      v = { value: op === '+' ? v.value + r.value : v.value - r.value, whole: v.whole && r.whole };
    }
    return v;
  }
  const result = sum();
  if (at !== tokens.length) fail(`unexpected "${tokens[at]}"`);
  return result;
}

// Returns a function name -> number (throws for a name no header defines or
// whose value is not a simple expression), and the file each came from.
function readCppConstants(root) {
  const defs = collectDefinitions(root);
  const cache = new Map();
  const resolving = new Set();
  function lookup(name) {
    if (cache.has(name)) return cache.get(name);
    const def = defs.get(name);
    if (!def) throw new Error(`no header under ${HEADER_FOLDERS.join('/, ')}/ defines ${name}`);
    if (resolving.has(name)) throw new Error(`${name} is defined in terms of itself`);
    resolving.add(name);
    const v = evaluate(def.expr, lookup);
    resolving.delete(name);
    cache.set(name, v);
    return v;
  }
  return {
    value: (name) => lookup(name).value,
    fileOf: (name) => (defs.get(name) || {}).file,
    has: (name) => defs.has(name),
  };
}

module.exports = { readCppConstants, evaluate, HEADER_FOLDERS };
