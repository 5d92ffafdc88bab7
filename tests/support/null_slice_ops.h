// Checks that a slice type's per-slice operations refuse a null slice or a
// null node with their "<name> null ptr" report, each call once.
#pragma once
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "slices/slice.h"
#include "storage/reload.h"
#include "support/log_capture.h"

struct NullNodeOp {
  const char* name;
  void (*fn)(Slice*, Reload::Node*);
  Slice* slice;
};

struct NullCloneOp {
  const char* name;
  void (*fn)(Slice*, Slice*);
  Slice* slice;
};

// Each load/save operation is called with a null slice and with a null node;
// the node must stay untouched.
inline void expect_null_node_ops_reported(std::initializer_list<NullNodeOp> ops, Reload::Node* node,
                                          const LogCapture& log) {
  for (const NullNodeOp& op : ops) {
    op.fn(nullptr, node);
    op.fn(op.slice, nullptr);
    EXPECT_EQ(log.count(std::string(op.name) + " null ptr"), 2) << op.name;
  }
  EXPECT_EQ(Reload::NumChildren(node), 0);
}

// Each clone operation is called with a null source and with a null copy.
inline void expect_null_clone_ops_reported(std::initializer_list<NullCloneOp> ops,
                                           const LogCapture& log) {
  for (const NullCloneOp& op : ops) {
    op.fn(nullptr, op.slice);
    op.fn(op.slice, nullptr);
    EXPECT_EQ(log.count(std::string(op.name) + " null ptr"), 2) << op.name;
  }
}
