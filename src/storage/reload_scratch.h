// Tree-document helpers shared by higher subsystems: the scratch document
// for temporary value nodes, and the tween of a slice property between two
// document values.
#pragma once
#include <string>

#include "storage/reload.h"

struct Slice;

// A shared in-memory document for temporary value nodes, made empty on the
// first call and kept for the rest of the run.
Reload::Doc* scratch_reload_doc();

// Sets a slice property to a value between the values of nodes a and b:
// numbers as a + (b - a) * fraction (a double), texts as interpolate_text
// (core/small_helpers.h) makes them.
void interpolate_node_value(Slice* slice, const std::string& property, double fraction,
                            Reload::Node* a, Reload::Node* b);
