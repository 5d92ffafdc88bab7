// A slice tree that a test owns for one scope: deleted, with everything in
// it, when the object goes.
//
//   OwnedTree tree(NewSlice());
//   NewSliceByType(slText, tree.root);
#pragma once
#include "slices/slice.h"

struct OwnedTree {
  Slice* root;
  explicit OwnedTree(Slice* top) : root(top) {}
  ~OwnedTree() { DeleteSlice(&root); }
  OwnedTree(const OwnedTree&) = delete;
  OwnedTree& operator=(const OwnedTree&) = delete;
};
