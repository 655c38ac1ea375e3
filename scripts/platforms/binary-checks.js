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
// Fused multiply-add instructions, which would round once where the
// evaluation order rounds twice (-ffp-contract=off forbids them).
const FUSED = { arm64: /\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s/, x64: /\svfn?m(add|sub)\d/ };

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

// Throws unless the PE file imports only WIN32_DLLS, exports only the entry
// points and holds no fused multiply-add instruction; returns a note for the
// log.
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
  const fused = output(MINGW_OBJDUMP, ['-d', file]).split('\n').filter((l) => FUSED.x64.test(l)).length;
  if (fused > 0) throw new Error(`${file} holds ${fused} fused multiply-add instructions`);
  return `imports ${dlls.join(', ')}, node.exe delay-loaded; exports ${exported.join(', ')}`;
}

// macOS: an MH_BUNDLE of the target's architecture for macOS MACOS_MIN and
// later, needing libSystem only, binding only the napi_* functions by flat
// lookup (from the host), exporting only the entry points, signed ad hoc on
// arm64, and holding no fused multiply-add instruction.
const { macosMin: MACOS_MIN } = require('./toolchains.json');
const MACOS_DYLIBS = ['/usr/lib/libSystem.B.dylib'];
const LLVM_OBJDUMP = ['llvm-objdump', 'llvm-objdump-16', 'llvm-objdump-15', 'llvm-objdump-14'];

function llvmObjdump() {
  const { findProgram } = require('../find-program');
  const found = LLVM_OBJDUMP.find((name) => findProgram(name));
  if (!found) throw new Error('llvm-objdump was not found (apt-get install llvm)');
  return found;
}

function checkDarwin(file, arch) {
  const objdump = llvmObjdump();
  const macho = (...args) => output(objdump, ['--macho', ...args, file]);
  const header = macho('--private-header');
  const cpu = arch === 'arm64' ? 'ARM64' : 'X86_64';
  if (!new RegExp(`MH_MAGIC_64\\s+${cpu}\\s.*\\sBUNDLE\\s`).test(header)) throw new Error(`${file} is not an ${arch} MH_BUNDLE:\n${header}`);
  const dylibs = macho('--dylibs-used').split('\n').slice(1).map((l) => l.trim().split(' ')[0]).filter(Boolean);
  if (!sameList(dylibs, MACOS_DYLIBS)) throw new Error(`${file} needs ${dylibs.join(', ')}`);
  const exported = [...macho('--exports-trie').matchAll(/^0x[0-9a-f]+\s+_(\S+)/gm)].map((m) => m[1]).sort();
  if (!sameList(exported, ENTRY_SYMBOLS)) throw new Error(`${file} exports ${exported.join(', ') || 'nothing'}`);
  const flat = [...macho('--bind', '--lazy-bind', '--weak-bind').matchAll(/flat-namespace\s+_(\S+)/g)].map((m) => m[1]);
  const strangers = flat.filter((name) => !/^napi_|^node_api_/.test(name));
  if (strangers.length > 0) throw new Error(`${file} looks up ${strangers.join(', ')} in the host`);
  const commands = macho('--private-headers');
  const minos = (commands.match(/cmd LC_BUILD_VERSION[\s\S]*?minos (\S+)/) || [])[1];
  if (minos !== MACOS_MIN) throw new Error(`${file} targets macOS ${minos}; expected ${MACOS_MIN}`);
  const signed = commands.includes('cmd LC_CODE_SIGNATURE');
  if (arch === 'arm64' && !signed) throw new Error(`${file} is not signed`);
  const fused = output(objdump, ['-d', file]).split('\n').filter((l) => FUSED[arch].test(l)).length;
  if (fused > 0) throw new Error(`${file} holds ${fused} fused multiply-add instructions`);
  return `MH_BUNDLE ${arch}, macOS ${minos}+, needs ${dylibs.join(', ')}, napi_* from the host; ` +
    `exports ${exported.join(', ')}${signed ? '; signed ad hoc' : ''}`;
}

module.exports = { ENTRY_SYMBOLS, WIN32_DLLS, MINGW_OBJDUMP, MACOS_MIN, checkWin32, checkDarwin };
