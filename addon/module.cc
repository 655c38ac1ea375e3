// Module registration, the export table and version().
#include <cstdint>

#include "addon/entries.h"

namespace velmorant {

#define VELMORANT_STR2(x) #x
#define VELMORANT_STR(x) VELMORANT_STR2(x)
#if defined(__clang__)
#define VELMORANT_COMPILER "clang " VELMORANT_STR(__clang_major__) "." VELMORANT_STR(__clang_minor__) "." VELMORANT_STR(__clang_patchlevel__)
#elif defined(__GNUC__)
#define VELMORANT_COMPILER "gcc " VELMORANT_STR(__GNUC__) "." VELMORANT_STR(__GNUC_MINOR__) "." VELMORANT_STR(__GNUC_PATCHLEVEL__)
#elif defined(_MSC_VER)
#define VELMORANT_COMPILER "msvc " VELMORANT_STR(_MSC_VER)
#else
#define VELMORANT_COMPILER "unknown compiler"
#endif

static_assert(NAPI_VERSION == 8, "the module targets Node-API version 8");

namespace {
constexpr char kVersionText[] = "velmorant-napi 2.1 (" VELMORANT_COMPILER ", N-API " VELMORANT_STR(NAPI_VERSION) ")";
}

napi_value versionEntry(napi_env env, napi_callback_info /*info*/) {
  napi_value result = nullptr;
  if (napi_create_string_utf8(env, kVersionText, NAPI_AUTO_LENGTH, &result) != napi_ok) return nullptr;
  return result;
}

std::size_t readArguments(napi_env env, napi_callback_info info, std::size_t capacity, napi_value* argv) {
  std::size_t argc = capacity;
  for (std::size_t i = 0; i < capacity; ++i) argv[i] = nullptr;
  if (napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr) != napi_ok) return 0;
  return argc;
}

bool typedArrayOf(napi_env env, napi_value value, napi_typedarray_type type, TypedArrayView& view) {
  bool isTypedArray = false;
  if (napi_is_typedarray(env, value, &isTypedArray) != napi_ok || !isTypedArray) return false;
  napi_typedarray_type actual = napi_int8_array;
  std::size_t length = 0;
  void* data = nullptr;
  if (napi_get_typedarray_info(env, value, &actual, &length, &data, nullptr, nullptr) != napi_ok) return false;
  if (actual != type) return false;
  // A view over a detached buffer has no memory behind it: treat it as empty.
  view.data = data;
  view.length = data == nullptr ? 0 : length;
  return true;
}

}  // namespace velmorant

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) { return NAPI_VERSION; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  const napi_property_descriptor table[] = {
      {"computeSymbol", nullptr, velmorant::computeSymbolEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"emaLast", nullptr, velmorant::emaLastEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"version", nullptr, velmorant::versionEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
  };
  napi_define_properties(env, exports, sizeof(table) / sizeof(table[0]), table);
  return exports;
}

}  // extern "C"
