// The value node of the slice context module, its state, shared with the
// module's tests.
#pragma once
#include "storage/reload.h"

namespace slice_context_state {

// The one value node that GetContextAsNode hands out, and its document;
// both null until the first call.
extern Reload::Doc* value_doc;
extern Reload::Node* value_node;

}  // namespace slice_context_state
