// The JavaScript entry point of velmorant_rows.node, registered by
// rows_addon/module.cc.
#pragma once

#include <node_api.h>

namespace velmorant {

napi_value scanRowsEntry(napi_env env, napi_callback_info info);

}  // namespace velmorant
