// The module's JavaScript entry points, registered by addon/module.cc.
#pragma once

#include <node_api.h>

namespace velmorant {

napi_value computeSymbolEntry(napi_env env, napi_callback_info info);
napi_value emaLastEntry(napi_env env, napi_callback_info info);
napi_value versionEntry(napi_env env, napi_callback_info info);

}  // namespace velmorant
