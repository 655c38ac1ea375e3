'use strict';
// What a shipped binary of each platform must be, read from the file with
// the binary tools of this machine: the shared libraries it may need and the
// symbols it may export. Used by scripts/prebuild.js for every binary it
// ships, and by the platform CI scripts through check-binary.js.

const { spawnSync } = require('node:child_process');

// The Node-API entry points every module exports, and nothing else.
const ENTRY_SYMBOLS = ['napi_register_module_v1', 'node_api_module_get_api_version_v1'];
// Windows: system DLLs only; the napi_* functions come from the host
// through the delay-load table, which is no import of a DLL.
const WIN32_DLLS = ['KERNEL32.dll', 'msvcrt.dll'];
const MINGW_OBJDUMP = 'x86_64-w64-mingw32-objdump';

function output(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  if (r.error || r.status !== 0) {
    throw new Error(`${cmd} ${args.join(' ')} failed: ${r.error ? r.error.message : r.stderr.trim()}`);
  }
  return r.stdout;
}

function sameList(a, b) {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

// Throws unless the PE file imports only WIN32_DLLS and exports only the
// entry points; returns a note for the log.
function checkWin32(file) {
  const dump = output(MINGW_OBJDUMP, ['-p', file]);
  if (!/^architecture: i386:x86-64/m.test(output(MINGW_OBJDUMP, ['-f', file]))) {
    throw new Error(`${file} is not an x86-64 PE file`);
  }
  const dlls = [...dump.matchAll(/^\s*DLL Name: (\S+)/gm)].map((m) => m[1]).sort();
  if (!sameList(dlls, WIN32_DLLS)) throw new Error(`${file} imports ${dlls.join(', ')}; expected ${WIN32_DLLS.join(', ')}`);
  const table = dump.split('[Ordinal/Name Pointer] Table')[1] || '';
  const exported = [...table.split(/\n\s*\n/)[0].matchAll(/^\s*\[\s*\d+\]\s+(\S+)/gm)].map((m) => m[1]).sort();
  if (!sameList(exported, ENTRY_SYMBOLS)) throw new Error(`${file} exports ${exported.join(', ') || 'nothing'}`);
  if (!/node\.exe/i.test(dump) && !output('strings', ['-a', file]).includes('node.exe')) {
    throw new Error(`${file} has no delay-load import of node.exe`);
  }
  return `imports ${dlls.join(', ')}, node.exe delay-loaded; exports ${exported.join(', ')}`;
}

module.exports = { ENTRY_SYMBOLS, WIN32_DLLS, MINGW_OBJDUMP, checkWin32 };
