// Linking, unlinking and reordering slices, and the queries on the links.
//
// Every move first checks that it keeps the tree a tree (no slice becomes
// its own ancestor, a root gets no siblings) and refuses before it touches a
// link, so a refused request leaves the tree exactly as it was.
#include <string>
#include <utility>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "slices/slice.h"

namespace {

// Keeps a slice's parent, its two sibling links and the parent's first, last and count fields in
// agreement while slices move about the tree. A single move detaches the slice with unlink_slice
// and then links it at its new place, so a slice is never in two child lists. SwapSiblingSlices
// instead takes the whole child list into an array with UnlinkChildren, reorders it and hands it
// to relinkchildren. The queries follow the same links, and NextSliceInTree turns them into a walk
// over a subtree that needs no stack.
void unlink_slice(Slice* slice) {
  Slice* parent = slice->Parent;
  Slice* prev = slice->PrevSibling;
  Slice* next = slice->NextSibling;
  if (prev) prev->NextSibling = next;
  if (next) next->PrevSibling = prev;
  if (parent) {
    if (parent->FirstChild == slice) parent->FirstChild = next;
    if (parent->LastChild == slice) parent->LastChild = prev;
    parent->NumChildren -= 1;
  }
  slice->Parent = nullptr;
  slice->NextSibling = nullptr;
  slice->PrevSibling = nullptr;
}

// Expects a slice that unlink_slice has just cleared: NextSibling is not set here, so a stale one
// would run on past LastChild.
void append_child(Slice* parent, Slice* slice) {
  slice->Parent = parent;
  if (!parent->FirstChild) parent->FirstChild = slice;
  if (parent->LastChild) {
    parent->LastChild->NextSibling = slice;
    slice->PrevSibling = parent->LastChild;
  }
  parent->LastChild = slice;
  parent->NumChildren += 1;
}

// slice itself or one of its ancestors is other.
bool is_self_or_ancestor(Slice* slice, Slice* other) {
  // A null slice skips the loop and gives false, which lets SetSliceParent accept a null parent.
  for (Slice* walk = slice; walk; walk = walk->Parent)
    if (walk == other) return true;
  return false;
}

}  // namespace

// A null parent turns the slice into a root. Naming the parent it already has moves it to the end:
// children A, B, C become B, C, A when A is passed.
void SetSliceParent(Slice* slice, Slice* parent) {
  if (!slice) {
    debug("SetSliceParent null ptr");
    return;
  }
  if (is_self_or_ancestor(parent, slice)) {
    report_error_popup("Attempted to parent a slice to itself or descendents!", errError);
    return;
  }
  unlink_slice(slice);
  if (parent) append_child(parent, slice);
}

void OrphanSlice(Slice* slice) {
  if (!slice) {
    debug("OrphanSlice null ptr");
    return;
  }
  unlink_slice(slice);
}

// Puts newslice directly in front of slice, taking it out of its old list first. With children A,
// B, C, inserting C before A unlinks C (LastChild B, count 2), finds no sibling before A, so
// FirstChild becomes C and the count returns to 3: C, A, B. LastChild needs no update after the
// unlink because slice still follows newslice.
void InsertSliceBefore(Slice* slice, Slice* newslice) {
  if (!slice) {
    debug("InsertSliceBefore: null sl");
    return;
  }
  if (!newslice) {
    debug("InsertSliceBefore: null newsl");
    return;
  }
  // Already in place. Going on with newslice equal to slice would link the slice to itself.
  if (newslice == slice || slice->PrevSibling == newslice) return;
  Slice* parent = slice->Parent;
  if (!parent) {
    report_error_popup("InsertSliceBefore: Root shouldn't have siblings", errError);
    return;
  }
  if (is_self_or_ancestor(parent, newslice)) {
    report_error_popup("InsertSliceBefore: attempted to parent a slice to itself or descendents",
                       errError);
    return;
  }
  unlink_slice(newslice);
  Slice* prev = slice->PrevSibling;
  newslice->Parent = parent;
  newslice->PrevSibling = prev;
  newslice->NextSibling = slice;
  if (prev)
    prev->NextSibling = newslice;
  else
    parent->FirstChild = newslice;
  slice->PrevSibling = newslice;
  parent->NumChildren += 1;
}

// Rephrased as an insert before the next sibling or, after the last child, as an append. The
// ancestor check is left to whichever function does the move.
void InsertSliceAfter(Slice* slice, Slice* newslice) {
  if (!slice) {
    debug("InsertSliceAfter: null sl");
    return;
  }
  if (!newslice) {
    debug("InsertSliceAfter: null newsl");
    return;
  }
  if (newslice == slice || slice->NextSibling == newslice) return;
  if (!slice->Parent) {
    report_error_popup("InsertSliceAfter: Root shouldn't have siblings", errError);
    return;
  }
  if (slice->NextSibling)
    InsertSliceBefore(slice->NextSibling, newslice);
  else
    SetSliceParent(newslice, slice->Parent);
}

void SwapSiblingSlices(Slice* a, Slice* b) {
  if (!a || !b || a == b) return;
  // Two roots share a null parent but are not siblings: there is no child
  // list to reorder.
  if (a->Parent != b->Parent || !a->Parent) {
    report_error_popup("SwapSiblingSlices: slices are not siblings", errError);
    return;
  }
  // Parent and count are read first because UnlinkChildren clears both.
  Slice* parent = a->Parent;
  std::vector<Slice*> children(static_cast<size_t>(parent->NumChildren));
  UnlinkChildren(parent, children.data());
  int index_a = -1, index_b = -1;
  for (int i = 0; i < static_cast<int>(children.size()); ++i) {
    if (children[i] == a) index_a = i;
    if (children[i] == b) index_b = i;
  }
  if (index_a >= 0 && index_b >= 0) std::swap(children[index_a], children[index_b]);
  relinkchildren(parent, children.data(), static_cast<int>(children.size()));
}

// Detaches all children and stores them in order. The array needs room for NumChildren entries,
// and the count is not returned, so a caller must read it beforehand.
void UnlinkChildren(Slice* parent, Slice** array) {
  if (!parent) {
    debug("UnlinkChildren: null ptr");
    return;
  }
  Slice* child = parent->FirstChild;
  parent->FirstChild = nullptr;
  parent->LastChild = nullptr;
  parent->NumChildren = 0;
  for (int i = 0; child; ++i) {
    Slice* next = child->NextSibling;
    array[i] = child;
    child->Parent = nullptr;
    child->NextSibling = nullptr;
    child->PrevSibling = nullptr;
    child = next;
  }
}

// Rebuilds every link from the array order, overwriting what the children held. They must already
// be detached, since a former parent's fields are not touched here.
void relinkchildren(Slice* parent, Slice** array, int count) {
  if (!parent) {
    debug_at_level(errShowBug, "RELINKCHILDREN: null ptr");
    return;
  }
  if (parent->FirstChild || parent->NumChildren) {
    debug_at_level(errShowBug, "RELINKCHILDREN: Already has children");
    return;
  }
  if (count <= 0) return;
  parent->FirstChild = array[0];
  parent->LastChild = array[count - 1];
  parent->NumChildren = count;
  for (int i = 0; i < count; ++i) {
    Slice* child = array[i];
    child->Parent = parent;
    child->PrevSibling = i > 0 ? array[i - 1] : nullptr;
    child->NextSibling = i + 1 < count ? array[i + 1] : nullptr;
  }
}

// Counts templates too. An index past the end runs child to null, which is returned.
Slice* SliceChildByIndex(Slice* parent, int n) {
  if (!parent) {
    debug("SliceChildByIndex null ptr");
    return nullptr;
  }
  if (n < 0) return nullptr;
  Slice* child = parent->FirstChild;
  for (int i = 0; child && i < n; ++i) child = child->NextSibling;
  return child;
}

// Counts the siblings in front of slice. For children T (a template), A, B, the index of B is 2
// with count_templates and 1 without. A root or null slice gives 0, the same as a first child.
int SliceIndexAmongSiblings(Slice* slice, bool count_templates) {
  if (!slice || !slice->Parent) return 0;
  int index = 0;
  for (Slice* sibling = slice->Parent->FirstChild; sibling; sibling = sibling->NextSibling) {
    if (sibling == slice) return index;
    if (count_templates || !sibling->Template) ++index;
  }
  showbug("slice not a child of its parent");
  return 0;
}

int SliceGetNumChildren(Slice* slice) {
  if (!slice) {
    debug("SliceGetNumChildren null ptr");
    return 0;
  }
  return slice->NumChildren;
}

// Starts at the parent, so a slice is not its own ancestor. True is -1, not 1.
int IsAncestor(Slice* slice, Slice* other) {
  if (!slice) {
    debug("IsAncestor null slice");
    return 0;
  }
  for (Slice* walk = slice->Parent; walk; walk = walk->Parent)
    if (walk == other) return -1;
  return 0;
}

// Gives the next slice in preorder, parents before children. For root R with children A (holding
// A1) and B, the walk is R, A, A1, B, null; with descend false the step from A goes straight to B.
Slice* NextSliceInTree(Slice* slice, Slice* root, bool descend) {
  if (!slice) return nullptr;
  if (descend && slice->FirstChild) return slice->FirstChild;
  // Keeps the walk from leaving the subtree through root's own siblings.
  if (slice == root) return nullptr;
  // Climbs to the nearest ancestor below root that has a next sibling; finding none means the
  // subtree is finished.
  for (Slice* walk = slice; walk && walk != root; walk = walk->Parent)
    if (walk->NextSibling) return walk->NextSibling;
  return nullptr;
}

Slice* FindRootSlice(Slice* slice) {
  if (!slice) return nullptr;
  while (slice->Parent) slice = slice->Parent;
  return slice;
}

void SliceSetVisible(Slice* slice, bool visible) {
  if (!slice) {
    debug("SliceSetVisible null ptr");
    return;
  }
  slice->Visible = visible ? 1 : 0;
}
