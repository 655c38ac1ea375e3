/* Filter expressions (--where): a condition over the fields of a rated row,
   such as  rsiDaily > 60 and adx >= 25 and not (symbol == "abc").

   The text is read by a tokenizer and a recursive-descent parser into a
   tree, every node typed as a number, text or flag (true or false) against
   a catalogue of fields, and the tree is walked for each row. Nothing of
   the text is ever run as code. The report page runs this same file (the
   report inlines it ahead of the page's script), so it is written for
   both: no require, nothing beyond what a browser has, comments only in
   this form (the page holds no double slash), and its exports on
   module.exports.

   Grammar, loosest binding first (docs/screener.md, "Filter expressions"):
     or         := and { ("or" | "||") and }
     and        := not { ("and" | "&&") not }
     not        := ("not" | "!") not | comparison
     comparison := sum [ ("<" | "<=" | ">" | ">=" | "==" | "!=") sum ]
     sum        := product { ("+" | "-") product }
     product    := unary { ("*" | "/") unary }
     unary      := "-" unary | primary
     primary    := number | "quoted text" | true | false | field
                 | function "(" or { "," or } ")" | "(" or ")"
   Keywords, functions and field names are matched ignoring case.

   Values: a field's value is missing when it is NaN, null or undefined (or
   not of the field's type). Arithmetic with a missing value, and division
   by zero, give a missing value; a comparison with a missing value is
   false, whichever the operator (!= too); "not" turns that false into
   true; a flag that is missing counts as false. Text compares ignoring
   case (lower-cased, then code unit by code unit).

   Chains of one operator (a + b + c ..., x and y and z ...) are one node
   holding a list, evaluated left to right in a loop, so a long flat
   expression never deepens the tree; nesting (parentheses, not, minus,
   function calls) is capped at MAX_DEPTH levels, so no input can exhaust
   the stack. Field names are looked up in a Map, never on an object, so no
   name reaches an object's prototype. */
'use strict';

var MAX_DEPTH = 100;
/* Longer text is refused before it is read: a guard against memory, not a
   limit anyone writing a condition meets. */
var MAX_LENGTH = 1000000;
/* The widest stretch of the expression an error shows around its fault. */
var SHOWN_WIDTH = 76;

var KEYWORDS = ['and', 'or', 'not', 'true', 'false'];
var FUNCTIONS = new Map([
  ['abs', { name: 'abs', least: 1, most: 1, apply: function (a) { return Math.abs(a[0]); } }],
  ['min', { name: 'min', least: 2, most: Infinity, apply: function (a) { return fold(a, function (x, y) { return y < x ? y : x; }); } }],
  ['max', { name: 'max', least: 2, most: Infinity, apply: function (a) { return fold(a, function (x, y) { return y > x ? y : x; }); } }],
]);
var TYPE_NOUN = { number: 'a number', text: 'text', flag: 'a flag' };
var COMPARISONS = ['<', '<=', '>', '>=', '==', '!='];

function fold(values, pick) {
  var out = values[0];
  for (var i = 1; i < values.length; i++) out = pick(out, values[i]);
  return out;
}

/* ---- errors -------------------------------------------------------------- */

/* What the caret line shows for each character: one column each, so that
   the carets stay under the fault; line breaks and tabs read as spaces,
   other controls and direction marks as U+FFFD. */
var UNSHOWN = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/;
function shownChar(ch) {
  if (ch === '\t' || ch === '\n' || ch === '\r') return ' ';
  return UNSHOWN.test(ch) ? '\ufffd' : ch;
}

function repeat(ch, n) {
  var s = '';
  for (var i = 0; i < n; i++) s += ch;
  return s;
}

/* An expression that cannot be read: `offset` and `length` (UTF-16 code
   units of the text) mark the fault, caretText shows it. */
class WhereError extends Error {
  constructor(message, text, offset, length) {
    super(message);
    this.name = 'WhereError';
    this.expression = text;
    this.offset = offset;
    this.length = Math.max(1, length);
  }

  /* Two lines: the expression (a window of it around the fault when it is
     long) and carets under the fault, each line starting with `indent`. */
  caretText(indent) {
    var pad = indent || '';
    var chars = Array.from(this.expression);
    /* Columns count code points. */
    var column = Array.from(this.expression.slice(0, this.offset)).length;
    var width = Math.max(1, Array.from(this.expression.slice(this.offset, this.offset + this.length)).length);
    var from = 0;
    var to = chars.length;
    var before = '';
    var after = '';
    if (chars.length > SHOWN_WIDTH) {
      width = Math.min(width, SHOWN_WIDTH / 2);
      from = Math.max(0, Math.min(column - 20, chars.length - SHOWN_WIDTH));
      to = Math.min(chars.length, from + SHOWN_WIDTH);
      if (from > 0) before = '...';
      if (to < chars.length) after = '...';
    }
    var line = before + chars.slice(from, to).map(shownChar).join('') + after;
    var carets = repeat(' ', before.length + column - from) + repeat('^', width);
    return pad + line + '\n' + pad + carets;
  }
}

/* ---- tokens -------------------------------------------------------------- */

var NAME_START = /[A-Za-z_]/;
var NAME_PART = /[A-Za-z0-9_]/;
var NUMBER = /(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?/y;
var RUN = /[A-Za-z0-9_.]*/y;
var SYMBOLS = ['<=', '>=', '==', '!=', '&&', '||', '<', '>', '+', '-', '*', '/', '(', ')', ',', '!'];
var MISUSED = {
  '=': '"=" is not an operator: write == to compare',
  '&': 'write && (or and) to join conditions',
  '|': 'write || (or or) to join conditions',
};

/* A character of the text for a message: printable ASCII as itself, any
   other as its code point, so that a message never carries a control. */
function charName(ch) {
  if (/^[\u0021-\u007e]$/.test(ch)) return '"' + ch + '"';
  var hex = ch.codePointAt(0).toString(16).toUpperCase();
  return 'U+' + repeat('0', Math.max(0, 4 - hex.length)) + hex;
}

/* Tokens: { kind: 'number' | 'text' | 'name' | 'op' | 'end', text, value,
   start, end }. */
function tokenize(text) {
  var tokens = [];
  var i = 0;
  var fail = function (message, start, end) { throw new WhereError(message, text, start, end - start); };
  while (i < text.length) {
    var ch = text[i];
    if (/\s/.test(ch)) { i++; continue; }
    var start = i;
    if (NAME_START.test(ch)) {
      while (i < text.length && NAME_PART.test(text[i])) i++;
      tokens.push({ kind: 'name', text: text.slice(start, i), start: start, end: i });
      continue;
    }
    if (/[0-9.]/.test(ch)) {
      NUMBER.lastIndex = i;
      RUN.lastIndex = i;
      var m = NUMBER.exec(text);
      var runEnd = i + RUN.exec(text)[0].length;
      /* A number runs into letters, digits or points that are not part of
         it (1.2.3, 5x, 1e, 2e+x): one error for the whole run. */
      if (runEnd < text.length && /[+-]/.test(text[runEnd]) && /[eE]/.test(text[runEnd - 1])) {
        RUN.lastIndex = runEnd + 1;
        runEnd += 1 + RUN.exec(text)[0].length;
      }
      if (!m || i + m[0].length !== runEnd) fail('malformed number', start, runEnd);
      var value = Number(m[0]);
      if (!isFinite(value)) fail('number out of range', start, runEnd);
      i = runEnd;
      tokens.push({ kind: 'number', text: m[0], value: value, start: start, end: i });
      continue;
    }
    if (ch === '"' || ch === "'") {
      var out = '';
      i++;
      for (;;) {
        if (i >= text.length) fail('quoted text not closed: it needs a closing ' + ch, start, text.length);
        var c = text[i];
        if (c === ch) { i++; break; }
        if (c === '\\') {
          var next = text[i + 1];
          if (next !== '"' && next !== "'" && next !== '\\') {
            fail('in quoted text a backslash comes only before a quote or a backslash', i, i + (next === undefined ? 1 : 2));
          }
          out += next;
          i += 2;
          continue;
        }
        out += c;
        i++;
      }
      tokens.push({ kind: 'text', text: text.slice(start, i), value: out, start: start, end: i });
      continue;
    }
    var symbol = null;
    for (var k = 0; k < SYMBOLS.length && symbol === null; k++) {
      if (text.startsWith(SYMBOLS[k], i)) symbol = SYMBOLS[k];
    }
    if (symbol !== null) {
      i += symbol.length;
      tokens.push({ kind: 'op', text: symbol, start: start, end: i });
      continue;
    }
    if (Object.prototype.hasOwnProperty.call(MISUSED, ch)) fail(MISUSED[ch], start, start + 1);
    var point = String.fromCodePoint(text.codePointAt(i));
    fail('unexpected character ' + charName(point), start, start + point.length);
  }
  tokens.push({ kind: 'end', text: '', start: text.length, end: text.length });
  return tokens;
}

/* ---- the catalogue --------------------------------------------------------- */

/* Fields by the lower-case form of each name they go by. `catalogue` is a
   Map or an object of name → { type, value(row), aliases? }, aliases being
   other names of the field, or → { unusable: why } for a name that exists
   but cannot be filtered on (why completes "<name> ..."); only the
   object's own keys count. */
function fieldTable(catalogue) {
  var entries = catalogue instanceof Map ? Array.from(catalogue.entries()) : Object.keys(catalogue).map(function (name) { return [name, catalogue[name]]; });
  var table = new Map();
  entries.forEach(function (entry) {
    var name = String(entry[0]);
    var field = entry[1];
    if (field && typeof field.unusable === 'string') {
      field = { type: null, value: null, unusable: field.unusable, aliases: field.aliases };
    } else if (!field || !Object.prototype.hasOwnProperty.call(TYPE_NOUN, field.type) || typeof field.value !== 'function') {
      throw new TypeError('where: field ' + name + ' needs a type (number, text or flag) and a value function');
    }
    var known = { name: name, type: field.type, value: field.value, unusable: field.unusable };
    [name].concat(field.aliases || []).forEach(function (spelling) {
      var key = String(spelling).toLowerCase();
      if (table.has(key)) throw new TypeError('where: the names ' + table.get(key).name + ' and ' + spelling + ' differ only in case');
      table.set(key, known);
    });
  });
  return table;
}

/* Optimal string alignment distance (edits, with swaps of neighbours). */
function editDistance(a, b) {
  var rows = [];
  for (var i = 0; i <= a.length; i++) {
    rows.push([i]);
    for (var j = 1; j <= b.length; j++) {
      if (i === 0) { rows[0].push(j); continue; }
      var cost = a[i - 1] === b[j - 1] ? 0 : 1;
      var d = Math.min(rows[i - 1][j] + 1, rows[i][j - 1] + 1, rows[i - 1][j - 1] + cost);
      if (i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d = Math.min(d, rows[i - 2][j - 2] + 1);
      rows[i].push(d);
    }
  }
  return rows[a.length][b.length];
}

/* The field a mistyped name most likely meant: a near spelling (the
   closest), else the first field it starts, else the first holding it. */
function nearestField(typed, table) {
  var key = typed.toLowerCase();
  var names = [];
  table.forEach(function (f) { if (!f.unusable && names.indexOf(f.name) < 0) names.push(f.name); });
  var best = null;
  var bestDistance = Math.max(1, Math.floor(key.length / 3)) + 1;
  names.forEach(function (name) {
    if (Math.abs(name.length - key.length) >= bestDistance) return;
    var d = editDistance(key, name.toLowerCase());
    if (d < bestDistance) { best = name; bestDistance = d; }
  });
  if (best !== null) return best;
  var starting = names.filter(function (name) { return key.length >= 2 && name.toLowerCase().startsWith(key); });
  if (starting.length > 0) return starting[0];
  var holding = names.filter(function (name) {
    var lower = name.toLowerCase();
    return key.length >= 3 && (lower.includes(key) || (lower.length >= 3 && key.includes(lower)));
  });
  return holding.length > 0 ? holding[0] : null;
}

/* ---- the parser ---------------------------------------------------------- */

/* A name or number as a message quotes it: cut short when long. */
function shortText(text) {
  return text.length > 40 ? text.slice(0, 40) + '...' : text;
}

function describeToken(t) {
  if (t.kind === 'end') return 'the end';
  if (t.kind === 'text') return 'quoted text';
  if (t.kind === 'op') return '"' + t.text + '"';
  return shortText(t.text);
}

function isWord(t, word) {
  return t.kind === 'name' && t.text.toLowerCase() === word;
}

function parse(text, table) {
  var tokens = tokenize(text);
  var at = 0;
  var depth = 0;
  var used = [];

  var peek = function () { return tokens[at]; };
  var take = function () { return tokens[at++]; };
  var fail = function (message, start, end) { throw new WhereError(message, text, start, end - start); };
  var failAt = function (node, message) { fail(message, node.start, node.end); };
  var span = function (kind, type, start, end, extra) {
    var node = extra || {};
    node.kind = kind;
    node.type = type;
    node.start = start;
    node.end = end;
    return node;
  };
  var nest = function (token) {
    depth++;
    if (depth > MAX_DEPTH) fail('nested too deeply: at most ' + MAX_DEPTH + ' levels of parentheses, not, minus and functions', token.start, token.end);
  };
  var isOp = function (t, ops) { return t.kind === 'op' && ops.indexOf(t.text) >= 0; };
  var column = function (offset) { return Array.from(text.slice(0, offset)).length + 1; };

  /* A chain of and or of or: conditions on every side. */
  function logical(word, symbol, operand) {
    var first = operand();
    var terms = [first];
    while (isWord(peek(), word) || isOp(peek(), [symbol])) {
      take();
      terms.push(operand());
    }
    if (terms.length === 1) return first;
    terms.forEach(function (t) {
      if (t.type !== 'flag') failAt(t, 'expected a condition (true or false) on each side of "' + word + '", found ' + TYPE_NOUN[t.type]);
    });
    return span(word, 'flag', first.start, terms[terms.length - 1].end, { terms: terms });
  }

  function parseOr() { return logical('or', '||', parseAnd); }
  function parseAnd() { return logical('and', '&&', parseNot); }

  function parseNot() {
    var t = peek();
    if (!isWord(t, 'not') && !isOp(t, ['!'])) return parseComparison();
    take();
    nest(t);
    var operand = parseNot();
    depth--;
    if (operand.type !== 'flag') failAt(operand, 'expected a condition (true or false) after "' + t.text + '", found ' + TYPE_NOUN[operand.type]);
    return span('not', 'flag', t.start, operand.end, { operand: operand });
  }

  function parseComparison() {
    var left = parseSum();
    if (!isOp(peek(), COMPARISONS)) return left;
    var op = take();
    var right = parseSum();
    if (isOp(peek(), COMPARISONS)) {
      fail('comparisons do not chain: write a < b and b < c', peek().start, peek().end);
    }
    if (left.type !== right.type) {
      fail('cannot compare ' + TYPE_NOUN[left.type] + ' with ' + TYPE_NOUN[right.type], left.start, right.end);
    }
    if (left.type === 'flag' && op.text !== '==' && op.text !== '!=') {
      fail('flags compare only with == or !=', op.start, op.end);
    }
    return span('compare', 'flag', left.start, right.end, { op: op.text, left: left, right: right });
  }

  /* A chain of + and - or of * and /: numbers on every side. */
  function arithmetic(ops, operand) {
    var first = operand();
    if (!isOp(peek(), ops)) return first;
    var terms = [first];
    var signs = [];
    while (isOp(peek(), ops)) {
      signs.push(take().text);
      terms.push(operand());
    }
    terms.forEach(function (t, i) {
      if (t.type !== 'number') failAt(t, '"' + signs[Math.max(0, i - 1)] + '" needs numbers, found ' + TYPE_NOUN[t.type]);
    });
    return span('arithmetic', 'number', first.start, terms[terms.length - 1].end, { terms: terms, ops: signs });
  }

  function parseSum() { return arithmetic(['+', '-'], parseProduct); }
  function parseProduct() { return arithmetic(['*', '/'], parseUnary); }

  function parseUnary() {
    var t = peek();
    if (!isOp(t, ['-'])) return parsePrimary();
    take();
    nest(t);
    var operand = parseUnary();
    depth--;
    if (operand.type !== 'number') failAt(operand, '"-" needs a number, found ' + TYPE_NOUN[operand.type]);
    return span('negate', 'number', t.start, operand.end, { operand: operand });
  }

  function parseCall(t) {
    var fn = FUNCTIONS.get(t.text.toLowerCase());
    if (fn === undefined) {
      var field = table.get(t.text.toLowerCase());
      var why = field !== undefined ? field.name + ' is a field, not a function' : 'unknown function "' + shortText(t.text) + '"';
      fail(why + '; the functions are abs, min and max', t.start, t.end);
    }
    var open = take();
    nest(open);
    var args = [];
    if (!isOp(peek(), [')'])) {
      for (;;) {
        var arg = parseOr();
        if (arg.type !== 'number') failAt(arg, fn.name + ' needs numbers, found ' + TYPE_NOUN[arg.type]);
        args.push(arg);
        if (!isOp(peek(), [','])) break;
        take();
      }
    }
    if (!isOp(peek(), [')'])) {
      fail('expected "," or ")" to close the "(" at column ' + column(open.start) + ', found ' + describeToken(peek()), peek().start, peek().end);
    }
    var close = take();
    depth--;
    if (args.length < fn.least || args.length > fn.most) {
      var wanted = fn.least === fn.most ? String(fn.least) : fn.least + ' or more';
      fail(fn.name + ' takes ' + wanted + (fn.least === 1 && fn.most === 1 ? ' number' : ' numbers') + ', given ' + args.length, t.start, close.end);
    }
    return span('call', 'number', t.start, close.end, { fn: fn, args: args });
  }

  function parsePrimary() {
    var t = take();
    if (t.kind === 'number') return span('constant', 'number', t.start, t.end, { value: t.value });
    if (t.kind === 'text') return span('constant', 'text', t.start, t.end, { value: t.value.toLowerCase() });
    if (isOp(t, ['('])) {
      nest(t);
      var inner = parseOr();
      if (!isOp(peek(), [')'])) {
        fail('expected ")" to close the "(" at column ' + column(t.start) + ', found ' + describeToken(peek()), peek().start, peek().end);
      }
      var close = take();
      depth--;
      return span(inner.kind, inner.type, t.start, close.end, inner);
    }
    if (t.kind === 'name') {
      var lower = t.text.toLowerCase();
      if (lower === 'true' || lower === 'false') return span('constant', 'flag', t.start, t.end, { value: lower === 'true' });
      if (KEYWORDS.indexOf(lower) >= 0) fail('expected a value, found ' + describeToken(t), t.start, t.end);
      if (isOp(peek(), ['('])) return parseCall(t);
      var field = table.get(lower);
      if (field === undefined) {
        var near = nearestField(t.text, table);
        fail('unknown field "' + shortText(t.text) + '"' + (near !== null ? '; did you mean ' + near + '?' : ''), t.start, t.end);
      }
      if (field.unusable) fail(field.name + ' ' + field.unusable, t.start, t.end);
      if (used.indexOf(field.name) < 0) used.push(field.name);
      return span('field', field.type, t.start, t.end, { name: field.name, read: field.value });
    }
    return fail('expected a value, found ' + describeToken(t), t.start, t.end);
  }

  if (tokens[0].kind === 'end') fail('empty expression: write a condition such as rsiDaily > 60', 0, 0);
  var root = parseOr();
  var rest = peek();
  if (rest.kind !== 'end') {
    if (isOp(rest, [')'])) fail('")" without a "(" before it', rest.start, rest.end);
    fail('expected "and", "or" or the end, found ' + describeToken(rest), rest.start, rest.end);
  }
  if (root.type !== 'flag') failAt(root, 'the expression is ' + TYPE_NOUN[root.type] + ', not a condition: compare it, as in rsiDaily > 60');
  return { root: root, fields: used };
}

/* ---- evaluation ------------------------------------------------------------ */

/* A field's value in the form the evaluator works with, null when missing:
   numbers (never NaN), lower-cased text, true or false. */
function fieldValue(type, v) {
  if (type === 'number') return typeof v === 'number' && v === v ? v : null;
  if (type === 'text') return typeof v === 'string' ? v.toLowerCase() : null;
  return typeof v === 'boolean' ? v : null;
}

/* A result of arithmetic: NaN is missing. */
function numberResult(v) {
  return v === v ? v : null;
}

function compare(op, a, b) {
  if (a === null || b === null) return false;
  switch (op) {
    case '<': return a < b;
    case '<=': return a <= b;
    case '>': return a > b;
    case '>=': return a >= b;
    case '==': return a === b;
    default: return a !== b;
  }
}

function evaluate(node, row) {
  var i;
  var v;
  switch (node.kind) {
    case 'constant': return node.value;
    case 'field': return fieldValue(node.type, node.read(row));
    case 'or':
      for (i = 0; i < node.terms.length; i++) if (evaluate(node.terms[i], row) === true) return true;
      return false;
    case 'and':
      for (i = 0; i < node.terms.length; i++) if (evaluate(node.terms[i], row) !== true) return false;
      return true;
    case 'not': return evaluate(node.operand, row) !== true;
    case 'compare': return compare(node.op, evaluate(node.left, row), evaluate(node.right, row));
    case 'negate':
      v = evaluate(node.operand, row);
      return v === null ? null : -v;
    case 'arithmetic':
      v = evaluate(node.terms[0], row);
      for (i = 1; i < node.terms.length && v !== null; i++) {
        var w = evaluate(node.terms[i], row);
        if (w === null) return null;
        var op = node.ops[i - 1];
        if (op === '+') v = v + w;
        else if (op === '-') v = v - w;
        else if (op === '*') v = v * w;
        else v = w === 0 ? null : v / w;
        if (v !== null) v = numberResult(v);
      }
      return v;
    default: {
      var args = [];
      for (i = 0; i < node.args.length; i++) {
        v = evaluate(node.args[i], row);
        if (v === null) return null;
        args.push(v);
      }
      return numberResult(node.fn.apply(args));
    }
  }
}

/* Reads `text` against `catalogue` (a Map or object of field name →
   { type: 'number' | 'text' | 'flag', value(row), aliases? }). Returns
   { test(row), fields, expression }: test says whether a row passes, fields
   names the fields the expression reads (by the catalogue's key, whichever
   name or alias the text used, in order of first use). Throws a WhereError
   when the text cannot be read. */
function compileWhere(text, catalogue) {
  if (typeof text !== 'string') throw new TypeError('where: the expression must be a string');
  if (text.length > MAX_LENGTH) {
    throw new WhereError('expression too long: ' + text.length + ' characters, at most ' + MAX_LENGTH, text.slice(0, 40), 0, 1);
  }
  var parsed = parse(text, fieldTable(catalogue));
  var root = parsed.root;
  return {
    expression: text,
    fields: parsed.fields,
    test: function (row) { return evaluate(root, row) === true; },
  };
}

module.exports = { compileWhere: compileWhere, WhereError: WhereError, MAX_DEPTH: MAX_DEPTH };
