// Module registration, the export table and version().
#include <cstdint>

#include "addon/entries.h"

namespace velmorant {

// Two levels make macro arguments such as __GNUC__ expand before they are turned into strings; a
// single # would yield the macro's name itself.
#define VELMORANT_STR2(x) #x
#define VELMORANT_STR(x) VELMORANT_STR2(x)
// The sources use GNU attributes, so the compiler is GCC or clang.
#if defined(__clang__)
#define VELMORANT_COMPILER "clang " VELMORANT_STR(__clang_major__) "." VELMORANT_STR(__clang_minor__) "." VELMORANT_STR(__clang_patchlevel__)
#else
#define VELMORANT_COMPILER "gcc " VELMORANT_STR(__GNUC__) "." VELMORANT_STR(__GNUC_MINOR__) "." VELMORANT_STR(__GNUC_PATCHLEVEL__)
#endif

// The build fails if the headers were set up for any other Node-API version, so the version text
// and the exported API version agree.
static_assert(NAPI_VERSION == 8, "the module targets Node-API version 8");

namespace {
// Built entirely at compile time, so version() creates nothing but the JavaScript string.
constexpr char kVersionText[] = "velmorant-napi 2.1 (" VELMORANT_COMPILER ", N-API " VELMORANT_STR(NAPI_VERSION) ")";
}

napi_value versionEntry(napi_env env, napi_callback_info /*info*/) {
  napi_value result = nullptr;
  if (napi_create_string_utf8(env, kVersionText, NAPI_AUTO_LENGTH, &result) != napi_ok) return nullptr;
  return result;
}

}  // namespace velmorant

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) { return NAPI_VERSION; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  // napi_default leaves each exported function non-writable, non-enumerable and non-configurable
  // on exports.
  const napi_property_descriptor table[] = {
      {"computeSymbol", nullptr, velmorant::computeSymbolEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"emaLast", nullptr, velmorant::emaLastEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"version", nullptr, velmorant::versionEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
  };
  napi_define_properties(env, exports, sizeof(table) / sizeof(table[0]), table);
  return exports;
}

}  // extern "C"
