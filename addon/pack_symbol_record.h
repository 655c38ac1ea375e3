// The finished record as a JavaScript value: the one step of computeSymbol
// that needs Node-API, kept apart from the layout in addon/symbol_record.h so
// that the core and the tests build without Node-API.
#pragma once

#include <node_api.h>

namespace velmorant {

// Copies the RECORD_SLOTS doubles into a new ArrayBuffer and returns a
// Float64Array over it, or a null handle if either could not be created.
napi_value packSymbolRecord(napi_env env, const double* slots);

}  // namespace velmorant
