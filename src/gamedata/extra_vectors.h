// The "extra data" integer vectors that slices, placed NPCs and zones carry,
// stored as one tree-document node: the node's value is the length, its
// children a run-length list of "int" (one entry) and "repeat" (the last
// entry that many times more).
#pragma once
#include <string>
#include <string_view>

#include "core/typedarray.h"

namespace Reload {
struct Node;
}

// Reads the node into *vector (replacing what it held). -1 on success, 0 on
// error (reported; the vector keeps what was read). description names the
// object in messages ("slice", "NPC instance", a zone's text). A vector
// longer than what is left of its document's allowance (Reload's
// DrawFromAllowance) is left out, the vector as it was.
int load_extra_vector(Reload::Node* node, TypedArray* vector, const std::string& description);
// Frees the vector, then with a node reads it as load_extra_vector does;
// without one the vector stays null. -1 on success, 0 on error.
int load_extra_vector_or_clear(Reload::Node* node, TypedArray* vector,
                               const std::string& description);
// The old form of zones: the object node's "extra" children, each valued with
// an index 0 to 2 and holding its entry in a child "int".
void load_extra_old(Reload::Node* object_node, TypedArray* vector, const std::string& description);

// Appends a child named key holding the vector in the run-length form.
// Nothing for a null vector, nor for exactly three zeros (the value every
// object has without a vector).
void save_extra_vector(Reload::Node* parent, std::string_view key, TypedArray vector);
