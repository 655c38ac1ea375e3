// Registration of velmorant_rows.node, the screener's fast row reader: a
// module of its own beside velmorant.node, so that the add-on's export table
// holds only its three functions. Like the add-on it keeps no state, so it
// registers the same way in every environment (main thread or worker).
#include <cstdint>

#include "rows_addon/entries.h"

extern "C" {

NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) { return NAPI_VERSION; }

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  const napi_property_descriptor table[] = {
      {"scanRows", nullptr, velmorant::scanRowsEntry, nullptr, nullptr, nullptr, napi_default, nullptr},
  };
  napi_define_properties(env, exports, sizeof(table) / sizeof(table[0]), table);
  return exports;
}

}  // extern "C"
