// What the parts of the tree-document library share and nobody else sees:
// the document record, node allocation and the reader's steps.
#pragma once
#include <memory_resource>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/reload.h"
#include "storage/reload_io.h"
#include "storage/reload_memory.h"

namespace Reload {

// Node indices are signed 16-bit on disk and in memory.
constexpr int kMaxNames = 32768;  // entries, the empty name 0 included
// A file that nests deeper than this is taken as corrupt: the reader and
// every recursive operation stay far from the end of the stack.
constexpr int kMaxDepth = 10000;

// Nodes are all one size and a document makes millions of them: they are cut
// from runs taken from the document's heap, and a freed node waits on a free
// list for the next one. Runs go with the heap.
class NodeSlab {
 public:
  explicit NodeSlab(std::pmr::memory_resource* from) : from_(from) {}
  void* take() {
    if (free_) {
      FreeNode* n = free_;
      free_ = n->next;
      return n;
    }
    if (next_ == end_) grow();
    return next_++;
  }
  void give_back(void* node) {
    FreeNode* n = static_cast<FreeNode*>(node);
    n->next = free_;
    free_ = n;
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  union Cell {
    FreeNode link;
    alignas(Node) unsigned char bytes[sizeof(Node)];
  };
  void grow() {
    next_ = static_cast<Cell*>(from_->allocate(run_ * sizeof(Cell), alignof(Cell)));
    end_ = next_ + run_;
    if (run_ < kLargestRun) run_ *= 2;
  }
  static constexpr size_t kLargestRun = size_t(1) << 16;
  std::pmr::memory_resource* from_;
  Cell* next_ = nullptr;
  Cell* end_ = nullptr;
  size_t run_ = 64;
  FreeNode* free_ = nullptr;
};

struct Doc {
  int32_t version = 1;
  Node* root = nullptr;
  // Nodes, string values, the string table and the name hash live here and
  // go with the document at once; freed nodes are reused meanwhile.
  std::pmr::unsynchronized_pool_resource heap{document_pool_options(), chunk_source()};
  NodeSlab nodes{&heap};
  // The string table: interned texts, entry 0 the empty name.
  std::pmr::vector<const char*> names{&heap};
  // Interned text -> its first index in the table.
  std::pmr::unordered_map<const char*, int> namehash{&heap};
  bool lazy = false;
  // Nodes ever marked provisional; while none were, a save need not look
  // for them.
  int64_t provisional_marks = 0;
  io::InFile* lazyfile = nullptr;
  // Bytes that readers may still build from the nodes (DrawFromAllowance);
  // -1: no limit (a document made in memory).
  int64_t allowance = -1;
  bool allowance_refused = false;
  std::string name = "<In-memory Reload.Doc>";
  int nameindex_key = 0;
  std::vector<int16_t> nameindex_map;
  std::vector<uint8_t> nameindex_bits;
};

// An unattached null node with the given table entry as its name.
inline Node* new_node(Doc* doc, int name_index) {
  // Every field set once, one by one: a zeroing of the whole record first
  // costs more than the stores, and a load makes millions of nodes.
  Node* node = static_cast<Node*>(doc->nodes.take());
  node->name = doc->names[name_index >= 0 ? name_index : 0];
  node->namenum = static_cast<int16_t>(name_index);
  node->nodeType = rltNull;
  node->num = 0;
  node->strSize = 0;
  node->numChildren = 0;
  node->children = nullptr;
  node->lastChild = nullptr;
  node->doc = doc;
  node->parent = nullptr;
  node->nextSib = nullptr;
  node->prevSib = nullptr;
  node->flags = 0;
  node->fileLoc = 0;
  return node;
}
// Appends an unattached child of the same document without any checks.
void link_last(Node* parent, Node* child);
// Unlinks a node from its parent (if any) and frees it with its subtree.
void destroy_subtree(Node* node);
// 1 for a node without parent.
int node_depth(const Node* node);

// The reader's steps, used by loaddocument and by lazy loading. They report
// problems themselves; false / null means the document or subtree is corrupt.
bool ReadStringTable(io::InFile* vf, Doc* doc);
Node* LoadNode(io::InFile* vf, Doc* doc, bool full, int depth);

// Makes the node's value a string of length zero bytes and returns them.
char* new_string_value(Node* node, size_t length);
// A float value as text: "%.16g", a trailing "." removed.
std::string float_text(double value);

}  // namespace Reload
