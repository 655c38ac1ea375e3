'use strict';
// The README and the guides in docs/ show what the package does; these tests
// hold them to it:
//   - every JavaScript example runs as written, from a project that has the
//     package installed and a data folder written by `velmorant sample`
//     (each file's examples in order: later ones use what the first defines);
//   - every CSV example is a file the reader reads;
//   - the generated parts (the screener guide's option table) match the
//     tables they come from;
//   - examples/record.js and examples/series.js run.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { PACKAGE_ROOT } = require('../support/helpers');
const { installInto } = require('../support/platform');
const { parseBars } = require('../../../lib/screen/index');
const { OPTIONS } = require('../../../lib/screen/cli/options');
const { renderDocs, optionTable } = require('../../../scripts/generate-docs');

// README.md and every Markdown file in docs/, relative to the package.
function docFiles() {
  const docs = fs.readdirSync(path.join(PACKAGE_ROOT, 'docs')).filter((f) => f.endsWith('.md')).sort();
  return ['README.md', ...docs.map((f) => `docs/${f}`)];
}

function readDoc(file) {
  return fs.readFileSync(path.join(PACKAGE_ROOT, file), 'utf8');
}

// The contents of the fenced blocks of `language` in `text` (a block may be
// indented, as inside a list item).
function codeBlocks(text, language) {
  const blocks = [];
  const fence = new RegExp(`^( *)\`\`\`${language}\\n([\\s\\S]*?)^\\1\`\`\`$`, 'gm');
  for (const m of text.matchAll(fence)) {
    const indent = m[1].length;
    blocks.push(m[2].split('\n').map((line) => line.slice(Math.min(indent, line.search(/\S|$/)))).join('\n'));
  }
  return blocks;
}

// A project beside the checkout, as a user has it after `npm install
// velmorant` and `npx velmorant sample data`.
let project;
test.before(() => {
  project = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-docs-'));
  installInto(project);
  execFileSync(process.execPath, [path.join(PACKAGE_ROOT, 'bin', 'velmorant'), 'sample', 'data'], { cwd: project });
});
test.after(() => {
  if (project) fs.rmSync(project, { recursive: true, force: true });
});

// Runs CommonJS code as a file of that project would.
function run(code) {
  return execFileSync(process.execPath, ['--input-type=commonjs', '-e', code], { cwd: project, encoding: 'utf8' });
}

// A file's examples as one program: the first at the top level, each later
// one in a block of its own, which keeps its declarations apart from the
// others' while it still sees what the first one defines.
function runTogether(examples) {
  const [first, ...rest] = examples;
  return run([first, ...rest.map((e) => `{\n${e}}\n`)].join('\n'));
}

test("the README's first example reads a sample file and prints the values the README's table shows", () => {
  const readme = readDoc('README.md');
  const [first] = codeBlocks(readme, 'js');
  assert.ok(first, 'the README has a js example');
  const row = /^ {4}FVJ +\d+ +([\d.]+) +\S+ +([\d.]+) +\S+ +\S+ +([\d.]+) /m.exec(readme);
  assert.ok(row, "the README's table has a row for FVJ");
  const out = run(first);
  const m = /^FVJ OK (\d+) bars\nclose ([\d.]+), EMA200 \d+\.\d\d, RSI ([\d.]+), ADX ([\d.]+), momentum -?\d+\.\d{3}\n$/.exec(out);
  assert.ok(m, `unexpected output:\n${out}`);
  assert.deepEqual([m[2], m[3], m[4]], [row[1], row[2], row[3]]);
});

test('every JavaScript example of the README and the guides runs, each file\'s in order', () => {
  const withExamples = [];
  for (const file of docFiles()) {
    const examples = codeBlocks(readDoc(file), 'js');
    if (examples.length === 0) continue;
    withExamples.push(file);
    const out = runTogether(examples);
    if (file === 'docs/api.md') {
      assert.match(out, /^velmorant-\S+ 2\.1 .* OK\n/);
      assert.match(out, /close \d+\.\d\d, momentum -?\d+\.\d{3}, RSI \d+\.\d, ADX \d+\.\d, traded \d+ a day\n/);
      assert.match(out, /^16 \d+(\.\d+)?\n/m);
    }
    if (file === 'docs/screener.md') assert.match(out, /^FVJ 99 true\n/m);
  }
  assert.deepEqual(withExamples, ['README.md', 'docs/api.md', 'docs/screener.md']);
});

test('every CSV example of the README and the guides is read as bars', () => {
  let count = 0;
  for (const file of docFiles()) {
    codeBlocks(readDoc(file), 'csv').forEach((text, i) => {
      const parsed = parseBars(text, { file: `${file} csv example ${i + 1}` });
      assert.ok(parsed.symbols.length > 0 && parsed.symbols.every((s) => s.dates.length >= 2), `${file} csv example ${i + 1}`);
      count++;
    });
  }
  assert.ok(count >= 2, 'the README and the screener guide show bar files');
});

test('the generated parts of the docs are current (node scripts/generate-docs.js rewrites them)', () => {
  for (const doc of renderDocs()) {
    assert.equal(doc.current, doc.generated, `${doc.file} is out of date; run node scripts/generate-docs.js`);
  }
});

test("the screener guide's option table has one row per option of lib/screen/cli/options.js, with its help", () => {
  const guide = readDoc('docs/screener.md');
  const flags = [...guide.matchAll(/^\| `(?:-\w, )?--([\w-]+)[^`]*` \|/gm)].map((m) => m[1]);
  assert.deepEqual(flags, Object.keys(OPTIONS));
  // The generator reads the table it is given: an option added there is a
  // row, with markup in its help escaped.
  const extra = { ...OPTIONS, 'new-option': { type: 'string', arg: 'A|B', commands: ['screen'], help: () => 'pipes | and <tags>' } };
  assert.match(optionTable(extra), /^\| `--new-option A\\\|B` \| screen \| pipes \\\| and &lt;tags&gt; \|$/m);
});

test('examples/record.js prints the raw record and every value by name through decodeRecord', () => {
  const out = execFileSync(process.execPath, [path.join(PACKAGE_ROOT, 'examples', 'record.js')], { encoding: 'utf8' });
  assert.match(out, /^raw record: \[0, /m);
  assert.match(out, /^ {2}avgValue +\d+(\.\d+)?$/m);
  assert.match(out, /^ {2}statusName +OK$/m);
  assert.doesNotMatch(out, /avgDollarVolume/);
});

// GitHub's anchor for a heading: lower case, punctuation dropped, spaces as
// hyphens.
function anchorOf(heading) {
  return heading.trim().toLowerCase().replace(/[^\p{L}\p{N}_ -]/gu, '').replace(/ /g, '-');
}

test('every link between the README and the guides points at a file and a heading that exist', () => {
  const withoutCode = (text) => text.replace(/```[\s\S]*?```/g, '');
  const anchors = new Map(docFiles().map((file) => [file,
    [...withoutCode(readDoc(file)).matchAll(/^#+ (.*)$/gm)].map((m) => anchorOf(m[1]))]));
  const broken = [];
  for (const file of docFiles()) {
    for (const [, target] of withoutCode(readDoc(file)).matchAll(/\]\(([^)\s]+)\)/g)) {
      if (/^[a-z]+:/.test(target)) continue;
      const [where, anchor] = target.split('#');
      const resolved = where === '' ? file : path.posix.normalize(path.posix.join(path.posix.dirname(file), where));
      if (!fs.existsSync(path.join(PACKAGE_ROOT, resolved))) broken.push(`${file}: ${target} (no such file)`);
      else if (anchor !== undefined && !(anchors.get(resolved) || []).includes(anchor)) broken.push(`${file}: ${target} (no such heading)`);
    }
  }
  assert.deepEqual(broken, []);
});

test('examples/series.js keeps a record bar by bar that equals computeBars', () => {
  const out = execFileSync(process.execPath, [path.join(PACKAGE_ROOT, 'examples', 'series.js')], { encoding: 'utf8' });
  assert.match(out, /^today, at the close +OK bars 381, /m);
  assert.match(out, /^tomorrow, restored +OK bars 382, /m);
  assert.match(out, /same as computeBars over all 382 bars: true\n$/);
});
