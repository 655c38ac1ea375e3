'use strict';
// Hostile folders and files, built here in a temporary folder: links that
// loop, a FIFO, a socket, names holding terminal escapes, formulas, bytes
// that are not UTF-8, the same accented name in NFC and NFD, devices named
// on the command line, a full disk as stdout. Each case runs the command
// line in a child process with a time limit and a small heap, and states
// the outcome it must have.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const net = require('node:net');
const path = require('node:path');
const { spawn, spawnSync, execFileSync } = require('node:child_process');

const { collectInputs } = require('../../../lib/screen/inputs/collect.js');
const { posixOnly } = require('../support/platform');

const root = path.resolve(__dirname, '..', '..', '..');
const bin = path.join(root, 'bin', 'velmorant');
// A heap far below what the unbounded cases used to take (over 1 GB).
const HEAP_MB = 160;
const TIME_LIMIT_MS = 60000;

let work;
let good; // the text of a readable symbol file
let goodOld; // the same series ending half a year earlier

function velmorant(args, { stdout = 'pipe', env = process.env } = {}) {
  const r = spawnSync(process.execPath, [`--max-old-space-size=${HEAP_MB}`, bin, ...args], {
    encoding: 'utf8', timeout: TIME_LIMIT_MS, stdio: ['ignore', stdout, 'pipe'], cwd: work, env,
  });
  assert.equal(r.signal, null, `${args.join(' ')} ended by ${r.signal} (time limit ${TIME_LIMIT_MS} ms)`);
  return { code: r.status, stdout: r.stdout ?? '', stderr: r.stderr };
}

// A folder under the work folder holding the given symbol files.
function folder(name, files = {}) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), text);
  return dir;
}

const RAW_CONTROL = /[\x00-\x08\x0b-\x1f\x7f-\x9f\u202a-\u202e\u2066-\u2069]/;

test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-hostile-'));
  const sample = path.join(work, 'sample');
  execFileSync(process.execPath, [bin, 'sample', sample, '--symbols', '2', '--years', '2', '--seed', '5']);
  const [first] = fs.readdirSync(sample).sort();
  good = fs.readFileSync(path.join(sample, first), 'utf8');
  const lines = good.trim().split('\n');
  goodOld = `${lines.slice(0, lines.length - 120).join('\n')}\n`;
});

test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('hostile folders and files each have their defined outcome', async (t) => {
  const cases = [
    {
      name: 'two links back to the folder itself and one to its parent',
      build: () => {
        const dir = folder('loops', { 'AAA.csv': good, 'BBB.csv': good });
        fs.symlinkSync('.', path.join(dir, 'a'));
        fs.symlinkSync('.', path.join(dir, 'b'));
        fs.mkdirSync(path.join(dir, 'sub'));
        fs.symlinkSync('..', path.join(dir, 'sub', 'up'));
        return ['screen', dir, '--strict'];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.equal(r.stderr, '', 'a folder reached again is passed over silently');
        assert.match(r.stdout, /2 symbols screened/);
      },
    },
    {
      name: 'two links to one sibling folder',
      build: () => {
        const dir = folder('twice/data', { 'CCC.csv': good });
        fs.symlinkSync('data', path.join(work, 'twice', 'x'));
        fs.symlinkSync('data', path.join(work, 'twice', 'y'));
        return ['screen', path.join(work, 'twice'), '--strict'];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.equal(r.stderr, '');
        assert.match(r.stdout, /1 symbol screened/);
      },
    },
    {
      name: 'a FIFO named like a data file is never opened',
      skip: posixOnly('Windows has no FIFOs in its file system'),
      build: () => {
        const dir = folder('fifo', { 'DDD.csv': good });
        execFileSync('mkfifo', [path.join(dir, 'x.csv')]);
        return ['screen', dir];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.match(r.stderr, /skipped .*x\.csv: not a regular file \(a FIFO\)/);
        assert.match(r.stdout, /1 symbol screened/);
      },
    },
    {
      name: 'a socket named like a data file is skipped',
      skip: posixOnly('Windows has no sockets in its file system'),
      build: async () => {
        const dir = folder('socket', { 'EEE.csv': good });
        const server = net.createServer();
        await new Promise((resolve) => server.listen(path.join(dir, 's.csv'), resolve));
        return { args: ['screen', dir], cleanup: () => server.close() };
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.match(r.stderr, /skipped .*s\.csv: not a regular file \(a socket\)/);
      },
    },
    {
      name: 'a dangling link named like a data file',
      skip: posixOnly('making a symbolic link on Windows needs a privilege, and Wine makes none'),
      build: () => {
        const dir = folder('dangling', { 'FFF.csv': good });
        fs.symlinkSync('nowhere.csv', path.join(dir, 'gone.csv'));
        fs.symlinkSync('nowhere', path.join(dir, 'gone-folder'));
        return ['screen', dir];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.deepEqual(r.stderr.trim().split('\n').map((l) => l.replace(work, 'W')), [
          'velmorant: skipped W/dangling/gone.csv: cannot read: no such file',
          'velmorant: 1 of 2 input files skipped',
        ]);
      },
    },
    {
      name: 'a link to a device inside a folder',
      skip: posixOnly('Windows has no /dev/zero and no links to devices'),
      build: () => {
        const dir = folder('device', { 'HHH.csv': good });
        fs.symlinkSync('/dev/zero', path.join(dir, 'zero.csv'));
        return ['screen', dir];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.match(r.stderr, /skipped .*zero\.csv: not a regular file \(a character device\)/);
        assert.match(r.stdout, /1 symbol screened/);
      },
    },
    {
      name: 'tickers holding control sequences and formulas',
      build: () => {
        const rows = good.trim().split('\n').slice(1).map((line) => line.split(','));
        const bulk = ['<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>'];
        for (const ticker of ['=evil\x1b]0;t\x07', '@x\u202e']) {
          for (const [date, open, high, low, close, volume] of rows) {
            bulk.push([ticker, 'D', date.replace(/-/g, ''), '000000', open, high, low, close, volume, '0'].join(','));
          }
        }
        folder('tickers', { 'bulk.txt': `${bulk.join('\n')}\n` });
        return { args: ['screen', 'tickers', '--format', 'csv'], table: ['screen', 'tickers'] };
      },
      check: (r, table) => {
        assert.equal(r.code, 0, r.stderr);
        const cells = r.stdout.trim().split('\n').slice(1).map((line) => line.split(',')[0].toLowerCase());
        assert.deepEqual(cells.sort(), ["'=evil\\e]0;t\\x07", "'@x\\u202e"]);
        assert.doesNotMatch(r.stdout, RAW_CONTROL);
        assert.doesNotMatch(table.stdout, RAW_CONTROL);
        assert.match(table.stdout, /^=evil\\e\]0;t\\x07 /im);
      },
    },
    {
      name: '/dev/zero named on the command line',
      skip: posixOnly('Windows has no /dev/zero'),
      build: () => ['screen', '/dev/zero'],
      check: (r) => {
        assert.equal(r.code, 3);
        assert.match(r.stderr, /^velmorant: skipped \/dev\/zero: cannot read: a character device; only regular files and folders can be screened\n/);
        assert.equal(r.stdout, '');
      },
    },
    {
      name: 'a FIFO named on the command line beside a good file',
      skip: posixOnly('Windows has no FIFOs in its file system'),
      build: () => {
        const dir = folder('fifo-arg', { 'GGG.csv': good });
        execFileSync('mkfifo', [path.join(dir, 'pipe')]);
        return ['screen', path.join(dir, 'pipe'), path.join(dir, 'GGG.csv')];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.match(r.stderr, /pipe: cannot read: a FIFO; only regular files and folders can be screened/);
        assert.match(r.stdout, /1 symbol screened/);
      },
    },
    {
      name: 'file names holding terminal control sequences',
      skip: posixOnly('Windows file names cannot hold control characters'),
      build: () => {
        folder('escapes', {
          '\x1b]0;pwned\x07.csv': good, // window title
          '\x1b]52;c;aGk=\x07.csv': good, // clipboard write
          '\x1b[2J\u202e.csv': 'Date,High,Low,Close,Volume\n2024-01-02,1,1,\x1b[31mred,1\n',
        });
        return ['screen', 'escapes', '--top', '0'];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        assert.doesNotMatch(r.stdout, RAW_CONTROL);
        assert.doesNotMatch(r.stderr, RAW_CONTROL);
        assert.match(r.stdout, /\\e\]0;pwned\\x07/i);
        assert.match(r.stderr, /skipped escapes\/\\e\[2J\\u202e\.csv line 2: /);
      },
    },
    {
      name: 'formula-like names in csv output',
      skip: posixOnly('Windows file names cannot hold |'),
      build: () => {
        folder('formulas', {
          "=cmd|' C calc'!A0.csv": good, '+1.csv': good, '-2.csv': good, '@sum(a1).csv': goodOld,
        });
        return ['screen', 'formulas', '--format', 'csv'];
      },
      check: (r) => {
        assert.equal(r.code, 0, r.stderr);
        const cells = r.stdout.trim().split('\n').slice(1).map((line) => line.split(',')[0].toUpperCase());
        assert.deepEqual(cells.sort(), ["'+1", "'-2", "'=CMD|' C CALC'!A0", "'@SUM(A1)"]);
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, { skip: c.skip }, async () => {
      const built = await c.build();
      const { args, cleanup, table } = Array.isArray(built) ? { args: built } : built;
      try {
        c.check(velmorant(args), table && velmorant(table));
      } finally {
        if (cleanup) cleanup();
      }
    });
  }
});

test('names that are not UTF-8, and one name in NFC and NFD', { skip: posixOnly('Windows file names are UTF-16 text, never bytes that are not UTF-8') }, async (t) => {
  const dir = folder('names');
  const bad = Buffer.concat([Buffer.from(dir), Buffer.from('/bad\xff\xfe.csv', 'latin1')]);
  fs.writeFileSync(bad, good);
  fs.writeFileSync(path.join(dir, '\u00e9t\u00e9.csv'), good); // NFC
  fs.writeFileSync(path.join(dir, 'e\u0301te\u0301.csv'), goodOld); // NFD

  await t.test('the walk keeps the raw path to open and shows the odd bytes escaped', () => {
    const { files, problems } = collectInputs([dir]);
    assert.deepEqual(problems, []);
    const odd = files.find((f) => Buffer.isBuffer(f.path));
    assert.equal(odd.file, `${dir}/bad\\xff\\xfe.csv`);
    assert.equal(odd.symbol, 'BAD\\XFF\\XFE');
    assert.equal(fs.readFileSync(odd.path, 'utf8'), good);
    const accented = files.filter((f) => !Buffer.isBuffer(f.path));
    assert.equal(accented.length, 2);
    assert.deepEqual(accented.map((f) => f.symbol), ['\u00c9T\u00c9', '\u00c9T\u00c9'], 'one symbol in NFC');
    for (const f of accented) assert.equal(fs.readFileSync(f.path, 'utf8').length > 0, true);
  });

  await t.test('end to end: the odd name is read, and the NFC/NFD pair is one symbol', () => {
    const r = velmorant(['screen', dir, '--format', 'json']);
    assert.equal(r.code, 0, r.stderr);
    const doc = JSON.parse(r.stdout);
    const symbols = [...doc.rated, ...doc.notRated].map((x) => x.symbol).sort();
    assert.deepEqual(symbols, ['BAD\\XFF\\XFE', '\u00c9T\u00c9']);
    assert.match(r.stderr, /\u00c9T\u00c9/, 'the clash is reported');
  });
});

// A run that stops at a failed or closed stdout ends its process while the
// workers still hold V8's memory. Under the sanitizer pass the leak checker
// would report that memory at exit and change the status, so these runs
// keep every other check but that one.
function withoutLeakCheck() {
  const env = { ...process.env };
  if (env.ASAN_OPTIONS !== undefined) env.ASAN_OPTIONS += ':detect_leaks=0';
  return env;
}

test('stdout on a full disk: one line, status 4, no stack trace', { skip: posixOnly('Windows has no /dev/full') }, () => {
  const fd = fs.openSync('/dev/full', 'w');
  try {
    const r = velmorant(['screen', '--sample-symbols', '20', '--sample-years', '2'], { stdout: fd, env: withoutLeakCheck() });
    assert.equal(r.code, 4);
    assert.equal(r.stderr, 'velmorant: cannot write the report to stdout: ENOSPC: no space left on device, write\n');
  } finally {
    fs.closeSync(fd);
  }
});

test('a reader that goes away early is not an error', async () => {
  const child = spawn(process.execPath, [bin, 'screen', '--top', '0', '--format', 'csv'], {
    stdio: ['ignore', 'pipe', 'pipe'], env: withoutLeakCheck(),
  });
  child.stdout.destroy();
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const code = await new Promise((resolve) => child.on('close', resolve));
  assert.equal(stderr, '');
  assert.equal(code, 0);
});
