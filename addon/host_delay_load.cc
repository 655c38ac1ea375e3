// Windows only: the modules take the Node-API functions from the process
// that loads them through a delay-load import of "node.exe". Hosts that
// embed Node.js under another executable name (Electron applications, a
// renamed node.exe) would make the loader look for a node.exe that is not
// there; this hook answers that request with the process's own executable,
// which is where the napi_* functions are.
#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <delayimp.h>
#include <cstring>

namespace {

FARPROC WINAPI hostForNodeExe(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) return nullptr;
  if (_stricmp(info->szDll, "node.exe") != 0) return nullptr;
  return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
}

// Installed while the module's static objects are constructed, before the
// host calls napi_register_module_v1 and so before any napi_* function is
// first resolved.
struct InstallHook {
  InstallHook() { __pfnDliNotifyHook2 = hostForNodeExe; }
};
const InstallHook installHook;

}  // namespace

#endif  // _WIN32
