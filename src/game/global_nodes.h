// The process-wide tree document for loose global nodes: made once at
// start-up, checked for leftovers whenever a game is left.
#pragma once

namespace Reload {
struct Doc;
}

// Null until create_global_nodes_doc has run.
extern Reload::Doc* global_nodes_doc;
// An empty document whose root node has an empty name; replaces an older one.
void create_global_nodes_doc();
