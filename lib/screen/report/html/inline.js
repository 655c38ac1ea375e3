'use strict';
// Text that goes inside the report's <script> and <style> elements: the
// chart library read from the installed package, and our own client script
// and styles. The report must open offline, so everything is inlined; and
// inlined text must never end its element early.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

// Script text safe to place between <script> and </script>. A "</script"
// inside a string, regular expression or comment ends the element in an
// HTML parser, so it is written "<\/script", which JavaScript reads the
// same way in all three. "<!--" can switch the parser into a mode where a
// later "</script>" no longer ends the element; no text we inline holds
// it, and a library version that did is refused rather than guessed at.
function scriptElementText(text, what) {
  if (/<!--/.test(text)) throw new Error(`${what} holds "<!--" and cannot be inlined safely`);
  return text.replace(/<\/(script)/gi, '<\\/$1');
}

// Style text safe to place between <style> and </style>.
function styleElementText(text, what) {
  if (/<\/style|<!--/i.test(text)) throw new Error(`${what} holds "</style" or "<!--" and cannot be inlined safely`);
  return text;
}

function commentSafe(text) {
  return text.replace(/\*\//g, '* /');
}

let chartLibrary = null;

// The chart library (uPlot): its minified standalone build and its
// stylesheet, read once from node_modules. The build's own banner (a web
// address) is replaced by the package's name, version and full license
// notice, which its license asks to keep with every copy.
function chartLibraryText() {
  if (chartLibrary !== null) return chartLibrary;
  const root = path.dirname(require.resolve('uplot/package.json'));
  const pkg = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  const license = fs.readFileSync(path.join(root, 'LICENSE'), 'utf8').trim();
  const code = fs.readFileSync(path.join(root, 'dist', 'uPlot.iife.min.js'), 'utf8').replace(/^\/\*![^]*?\*\/\s*/, '');
  const css = fs.readFileSync(path.join(root, 'dist', 'uPlot.min.css'), 'utf8');
  const banner = `/*! ${pkg.name} ${pkg.version} (${pkg.license} License)\n${commentSafe(license)}\n*/\n`;
  chartLibrary = {
    name: pkg.name,
    version: pkg.version,
    license: pkg.license,
    script: scriptElementText(banner + code, `${pkg.name} ${pkg.version}`),
    style: styleElementText(css, `${pkg.name} ${pkg.version} stylesheet`),
  };
  return chartLibrary;
}

const ownText = new Map();

// A file of lib/screen/report/html/, read once.
function ownFile(name) {
  if (!ownText.has(name)) ownText.set(name, fs.readFileSync(path.join(__dirname, name), 'utf8'));
  return ownText.get(name);
}

// The CSP source for an inline script: its SHA-256 in base64.
function scriptHash(text) {
  return `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

module.exports = { scriptElementText, styleElementText, chartLibraryText, ownFile, scriptHash };
