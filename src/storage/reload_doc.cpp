// Documents and the structure of their trees: creation, linking, freeing,
// provisional nodes, cloning and lazy loading of children.
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/intern.h"
#include "storage/reload_internal.h"

namespace Reload {

namespace {
// Builds and edits trees of nodes, each tied to one document whose pool takes the node back when
// it is freed. A node leaves createnode unlinked; link_last or setrootnode then gives it a place,
// and destroy_subtree removes it with everything below. numChildren counts the linked children
// plus those still in the lazy file, and LoadChildren works out how many to read from that
// difference, so each change to a chain must change the count too. Editing calls such as addchild
// check their arguments and report through misuse before touching the tree.
void misuse(const char* message) { debug_at_level(errShowBug, message); }

void free_string_value(Node* node) {
  // The size given back is one byte more than strSize, so a 5-byte value returns 6 bytes.
  if (node->nodeType == rltString && node->str) {
    node->doc->heap.deallocate(node->str, node->strSize + 1u, 1);
  }
  node->str = nullptr;
  node->strSize = 0;
}

// Unlinks a node from its parent's child chain; the count shrinks by one.
void unlink(Node* node) {
  Node* parent = node->parent;
  if (!parent) return;
  // A missing neighbour means the node stood at that end of the chain, so the parent's end pointer
  // moves instead. Removing an only child leaves both ends null.
  if (node->prevSib) node->prevSib->nextSib = node->nextSib;
  else parent->children = node->nextSib;
  if (node->nextSib) node->nextSib->prevSib = node->prevSib;
  else parent->lastChild = node->prevSib;
  parent->numChildren--;
  node->parent = node->prevSib = node->nextSib = nullptr;
}

// Frees the chain of children below node, without recursion, so the depth of
// a tree never limits freeing it.
void free_descendants(Node* node) {
  std::vector<Node*> pending;
  for (Node* ch = node->children; ch; ch = ch->nextSib) pending.push_back(ch);
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    // A whole chain is on the stack before any member of it is freed, so no link is read from a
    // node already given back.
    for (Node* ch = n->children; ch; ch = ch->nextSib) pending.push_back(ch);
    free_string_value(n);
    n->doc->nodes.give_back(n);
  }
  node->children = node->lastChild = nullptr;
  node->numChildren = 0;
  // Children still on disk are given up too: with the flag cleared, LoadChildren will not fetch
  // them later.
  node->flags &= ~nfNotLoaded;
}
}  // namespace

// The child must not be in any chain, because its old links are overwritten without being undone.
// addchild calls unlink first for this reason.
void link_last(Node* parent, Node* child) {
  child->parent = parent;
  child->prevSib = parent->lastChild;
  child->nextSib = nullptr;
  if (parent->lastChild) parent->lastChild->nextSib = child;
  else parent->children = child;
  parent->lastChild = child;
  parent->numChildren++;
}

void destroy_subtree(Node* node) {
  if (node->doc->root == node) node->doc->root = nullptr;
  // Unlinking has to precede give_back, since it reads the node's own parent and sibling links.
  unlink(node);
  free_descendants(node);
  free_string_value(node);
  node->doc->nodes.give_back(node);
}

// Counts the node itself, so a root has depth 1, its children 2, and null gives 0.
int node_depth(const Node* node) {
  int depth = 0;
  for (; node; node = node->parent) depth++;
  return depth;
}

// The new document has one entry in its name table and no root until setrootnode is called.
Doc* CreateDocument() {
  Doc* doc = new Doc;
  doc->names.push_back(intern_string(""));
  return doc;
}

void FreeDocument(Doc* doc) {
  if (!doc) return;
  io::close_read(doc->lazyfile);
  delete doc;  // the heap goes with it, and every node and value in it
}

Node* createnode(Doc* doc, std::string_view name) {
  if (!doc) {
    misuse("RELOAD.CREATENODE: no doc");
    return nullptr;
  }
  int index = addstringtotable(name, doc);
  // The node belongs to doc but has no parent yet. The caller links it or frees it; otherwise it
  // lasts as long as the document.
  Node* node = new_node(doc, index);
  // A full table leaves the node without an index; it keeps its name in
  // memory, and the writer refuses to store it.
  if (index < 0) node->name = intern_string(std::string(name));
  return node;
}

// Borrows only the document of in_doc_of; the new node is not linked to it.
Node* createnode(Node* in_doc_of, std::string_view name) {
  return createnode(in_doc_of ? in_doc_of->doc : nullptr, name);
}

void setrootnode(Doc* doc, Node* node) {
  if (!doc) return misuse("RELOAD.SETROOTNODE: null doc");
  if (!node) return misuse("RELOAD.SETROOTNODE: null node");
  if (node->parent) return misuse("RELOAD.SETROOTNODE: has parent");
  if (node->doc != doc) return misuse("RELOAD.SETROOTNODE: node from different Doc!");
  // The old tree is freed whole, so pointers into it become invalid. Setting the current root
  // again must skip this, or the node would be freed just before being stored.
  if (doc->root && doc->root != node) destroy_subtree(doc->root);
  doc->root = node;
}

Node* DocumentRoot(Doc* doc) { return doc ? doc->root : nullptr; }
Doc* NodeDoc(Node* node) { return node ? node->doc : nullptr; }
Node* NodeParent(Node* node) { return node ? node->parent : nullptr; }
std::string DocName(Doc* doc) { return doc ? doc->name : std::string(); }

// A negative allowance means no limit. A refusal takes nothing, so a smaller request can still
// succeed: from 100, drawing 60 leaves 40, then 50 is refused, 30 is granted, and another 50 gives
// refused_again.
Allowance DrawFromAllowance(Node* node, int64_t bytes) {
  Doc* doc = node ? node->doc : nullptr;
  if (!doc || doc->allowance < 0 || bytes <= 0) return Allowance::granted;
  if (bytes <= doc->allowance) {
    doc->allowance -= bytes;
    return Allowance::granted;
  }
  const bool again = doc->allowance_refused;
  doc->allowance_refused = true;
  return again ? Allowance::refused_again : Allowance::refused;
}

void addchild(Node* parent, Node* child) {
  if (!parent) return misuse("RELOAD.ADDCHILD: null parent");
  if (!child) return misuse("RELOAD.ADDCHILD: null node");
  // The walk starts at parent itself, so adding a node to itself is caught as well as adding it
  // below one of its descendants.
  for (Node* up = parent; up; up = up->parent) {
    if (up == child) return misuse("RELOAD.ADDCHILD: creating a loop!");
  }
  if (child->doc->root == child) return misuse("RELOAD.ADDCHILD: can't reparent the root");
  // Freeing returns a node to the pool of its own doc, so one tree must not mix documents.
  if (child->doc != parent->doc) return misuse("RELOAD.ADDCHILD: node from different Doc!");
  // This makes addchild a move. A child already under this parent goes to the end, with the count
  // unchanged.
  unlink(child);
  link_last(parent, child);
}

Node* appendchildnode(Node* parent, std::string_view name) {
  if (!parent) {
    misuse("RELOAD.APPENDCHILDNODE: null parent");
    return nullptr;
  }
  EnsureChildrenLoaded(parent);
  Node* child = createnode(parent->doc, name);
  link_last(parent, child);
  return child;
}

Node* appendchildnode(Node* parent, std::string_view name, std::string_view value) {
  Node* child = appendchildnode(parent, name);
  SetContentString(child, value);
  return child;
}

// Without this overload a string literal would choose the bool version, because pointer to bool is
// a standard conversion and string_view needs a user-defined one. Null is stored as empty text.
Node* appendchildnode(Node* parent, std::string_view name, const char* value) {
  return appendchildnode(parent, name, std::string_view(value ? value : ""));
}

Node* appendchildnode(Node* parent, std::string_view name, double value) {
  Node* child = appendchildnode(parent, name);
  SetContentFloat(child, value);
  return child;
}

Node* appendchildnode(Node* parent, std::string_view name, bool value) {
  Node* child = appendchildnode(parent, name);
  SetContentBool(child, value);
  return child;
}

// The separate name avoids ambiguity: a plain int argument converts equally well to double, bool
// or int64_t.
Node* appendchildnode_int(Node* parent, std::string_view name, int64_t value) {
  Node* child = appendchildnode(parent, name);
  SetContentInteger(child, value);
  return child;
}

// A child that is found comes back with its value untouched; a new one gets no value here.
Node* getorcreatechild(Node* parent, std::string_view name) {
  if (!parent) {
    misuse("RELOAD.GETORCREATECHILD: null parent");
    return nullptr;
  }
  Node* child = GetChildByName(parent, name);
  if (!child) {
    child = createnode(parent->doc, name);
    link_last(parent, child);
  }
  return child;
}

// Only the caller's own pointer is reset; other copies of it, and pointers to descendants, are
// left dangling.
void freenode(Node*& node) {
  if (!node) return misuse("RELOAD.FREENODE: ptr already null");
  destroy_subtree(node);
  node = nullptr;
}

// Accepts temporaries such as a function result. holder is an lvalue, so the call picks the
// overload above.
void freenode(Node*&& node) {
  Node* holder = node;
  freenode(holder);
}

// The node keeps its own name and value, which setkeyvaluenode relies on to preserve the key.
void freechildren(Node* node) {
  if (!node) return misuse("RELOAD.FREECHILDREN: ptr already null");
  free_descendants(node);
}

void markprovisional(Node* node) {
  if (!node) return misuse("RELOAD.MARKPROVISIONAL: null node ptr");
  node->flags |= nfProvisional;
  // Counts calls rather than marked nodes: marking one node twice adds 2.
  node->doc->provisional_marks++;
}

void DropEmptyProvisional(Node* node) {
  // Iterative like every walk over a whole tree here: trees built in memory
  // have no depth bound.
  std::vector<Node*> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    if (n->flags & nfProvisional) {
      if (n->numChildren == 0) {
        // Siblings waiting on the stack stay valid, because n has no children and only n itself is
        // freed.
        destroy_subtree(n);
        continue;
      }
      n->flags &= ~nfProvisional;
    }
    // Children still on disk were never marked, so only linked ones are visited.
    for (Node* ch = n->children; ch; ch = ch->nextSib) pending.push_back(ch);
  }
}

namespace {
Node* clone_one(Node* node, Doc* doc) {
  // The name is passed as text because an index belongs to one document's table and the copy may
  // live in another.
  Node* copy = createnode(doc, node->name);
  switch (node->nodeType) {
    case rltInt: SetContentInteger(copy, node->num); break;
    case rltFloat: SetContentFloat(copy, node->flo); break;
    case rltString: SetContentBytes(copy, node->str, static_cast<int>(node->strSize)); break;
    default: break;
  }
  return copy;
}
}  // namespace

// The copy is returned unlinked, in the source's document when doc is null. Children of the source
// are loaded along the way, so cloning can enlarge the source in memory.
Node* clonenodetree(Node* node, Doc* doc) {
  if (!node) {
    misuse("RELOAD.CLONENODETREE: null node");
    return nullptr;
  }
  if (!doc) doc = node->doc;
  Node* top = clone_one(node, doc);
  std::vector<std::pair<Node*, Node*>> pending{{node, top}};  // (source, copy)
  while (!pending.empty()) {
    auto [source, copy] = pending.back();
    pending.pop_back();
    EnsureChildrenLoaded(source);
    for (Node* ch = source->children; ch; ch = ch->nextSib) {
      Node* child_copy = clone_one(ch, doc);
      // Siblings are linked in source order here; the stack only decides which subtree is filled
      // next.
      link_last(copy, child_copy);
      pending.emplace_back(ch, child_copy);
    }
  }
  return top;
}

// Null and already loaded nodes count as success, unlike in EnsureChildrenLoaded, where null gives
// false.
bool LoadChildren(Node* node, bool full) {
  if (!node || !(node->flags & nfNotLoaded)) return true;
  Doc* doc = node->doc;
  if (!doc->lazyfile) return false;
  // Children linked by addchild while the others were still on disk stay
  // behind the ones from the file, which were there first.
  Node* added_first = node->children;
  int linked = 0;
  for (Node* ch = node->children; ch; ch = ch->nextSib) linked++;
  // With 3 children in the file and 1 added since, numChildren is 4 and linked is 1, so 3 are
  // read.
  int from_file = node->numChildren - linked;
  // Detaching the added children first lets link_last build the file's chain from empty, and keeps
  // free_descendants from freeing them if a read fails.
  node->children = node->lastChild = nullptr;
  node->numChildren = 0;
  io::seek(doc->lazyfile, node->fileLoc);
  int depth = node_depth(node) + 1;
  bool ok = true;
  for (int i = 0; i < from_file; i++) {
    Node* child = LoadNode(doc->lazyfile, doc, full, depth);
    if (!child) {
      ok = false;
      break;
    }
    link_last(node, child);
  }
  if (!ok) {
    // Keep the subtree marked as on disk, so a later save refuses to write
    // the document without it rather than dropping it silently.
    free_descendants(node);
    node->flags |= nfNotLoaded;
  }
  Node* loaded_last = node->lastChild;
  if (added_first) {
    added_first->prevSib = loaded_last;
    if (loaded_last) loaded_last->nextSib = added_first;
    else node->children = added_first;
    Node* last = added_first;
    while (last->nextSib) last = last->nextSib;
    node->lastChild = last;
  }
  node->numChildren += linked;
  if (!ok) {
    // Restores the count from before the call, so a later attempt again computes the same
    // from_file.
    node->numChildren = from_file + linked;
    return false;
  }
  node->flags &= ~nfNotLoaded;
  return true;
}

// Without full, only the direct children of node are requested. With full, the walk goes on after
// a failure, so the rest still gets loaded and the result is false.
bool EnsureChildrenLoaded(Node* node, bool full) {
  if (!node) return false;
  if (!full) return LoadChildren(node, false);
  bool ok = true;
  std::vector<Node*> pending{node};
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    if (n->flags & nfNotLoaded) {
      ok = LoadChildren(n, true) && ok;  // the whole subtree below n at once
      continue;
    }
    for (Node* ch = n->children; ch; ch = ch->nextSib) pending.push_back(ch);
  }
  return ok;
}

}  // namespace Reload
