// The slice record: the node of the scene graph from which every screen is
// built, its type codes and per-slice operations, and the tree operations
// that create, link, unlink, reorder, clone, re-type and delete slices.
//
// Slices are plain heap records handled through pointers; the operations are
// free functions, not methods, because script commands, menus, battles, the
// map world and the slice editor all call them on slices they did not make.
#pragma once
#include <cstdint>

#include "core/needs_slices.h"   // DeleteSlice and CloneSliceTree, as the lower libraries see them
#include "core/typedarray.h"
#include "core/xypair.h"

struct Slice;
struct SliceContext;
struct AnimationSet;
struct AnimationState;
namespace Reload {
struct Node;
}

// Type codes. 0 is no valid type.
enum SliceTypes : int32_t {
  slInvalid = 0,
  slSpecial = 1,
  slContainer = 2,
  slRectangle = 3,
  slSprite = 4,
  slText = 5,
  slMap = 6,
  slGrid = 7,
  slEllipse = 8,
  slScroll = 9,
  slSelect = 10,
  slPanel = 11,
  slLayout = 12,
  slLine = 13,
  slLastType = 13,
};

// Alignment and anchor codes.
enum : uint8_t { alignLeft = 0, alignTop = 0, alignCenter = 1, alignMiddle = 1, alignRight = 2, alignBottom = 2 };
// Clamp codes: to the near edge, none, the far edge, both.
enum : uint8_t { clampNear = 0, clampNone = 1, clampFar = 2, clampBoth = 3 };
// FillMode codes and CoverChildren bits.
enum : uint8_t { sliceFillFull = 0, sliceFillHoriz = 1, sliceFillVert = 2 };
enum : uint8_t { coverHoriz = 1, coverVert = 2, coverFull = 3 };

// The per-slice operations. Draw and ChildrenRefresh may be null.
using SliceDrawOp = void (*)(Slice* slice, int page);
using SliceDisposeOp = void (*)(Slice* slice);
using SliceCloneOp = void (*)(Slice* source, Slice* copy);
using SliceSaveOp = void (*)(Slice* slice, Reload::Node* node);
using SliceLoadOp = void (*)(Slice* slice, Reload::Node* node);
using SliceChildRefreshOp = void (*)(Slice* parent, Slice* child, int childindex, bool visibleonly);
using SliceChildrenRefreshOp = void (*)(Slice* parent);
using SliceChildDrawOp = void (*)(Slice* slice, int page);

// Fractional pixels carried between ticks of a timed move.
struct FloatXY {
  float x = 0.0f;
  float y = 0.0f;
};

// Zero-filled on creation, then given the defaults NewSlice documents.
// Flags are 0 or 1; the byte fields hold the small codes above.
struct Slice {
  Slice* Parent = nullptr;
  Slice* FirstChild = nullptr;
  Slice* LastChild = nullptr;
  Slice* NextSibling = nullptr;
  Slice* PrevSibling = nullptr;
  int32_t NumChildren = 0;

  int32_t X = 0;   // relative to the parent's aligned point
  int32_t Y = 0;
  int32_t ScreenX = 0;   // cache, rewritten by every layout refresh
  int32_t ScreenY = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Visible = 0;
  uint8_t Template = 0;
  uint8_t Paused = 0;
  uint8_t Clip = 0;

  XYPair Velocity;
  XYPair VelTicks;   // per axis: ticks left, 0 idle, negative forever
  XYPair Targ;
  FloatXY TargResidue;
  int32_t TargTicks = 0;

  AnimationSet* AnimSet = nullptr;        // one counted reference
  AnimationState* AnimState = nullptr;    // owned
  SliceContext* Context = nullptr;        // owned
  TypedArray DynamicProps = nullptr;      // of SliceDynamicProp, owned

  int32_t TableSlot = 0;   // script handle table slot, 0 = none
  int32_t Lookup = 0;      // 0 none, > 0 the author's, < 0 built-in
  uint8_t EditorHideChildren = 0;
  uint8_t Protect = 0;
  uint8_t AutoSort = 0;
  int32_t Sort = 0;
  TypedArray Extra = nullptr;   // integers; null reads as three zeros

  int32_t PaddingTop = 0;
  int32_t PaddingLeft = 0;
  int32_t PaddingRight = 0;
  int32_t PaddingBottom = 0;
  uint8_t AlignHoriz = 0;
  uint8_t AlignVert = 0;
  uint8_t AnchorHoriz = 0;
  uint8_t AnchorVert = 0;
  uint8_t ClampHoriz = 0;
  uint8_t ClampVert = 0;
  uint8_t ClampToScreen = 0;
  uint8_t Fill = 0;
  uint8_t FillMode = 0;
  uint8_t CoverChildren = 0;
  // The slice editor's row colour for this slice (a palette index, 0 none);
  // never copied or stored.
  uint8_t EditorHighlight = 0;

  // In this order.
  SliceDrawOp Draw = nullptr;
  SliceDisposeOp Dispose = nullptr;
  SliceCloneOp Clone = nullptr;
  SliceSaveOp Save = nullptr;
  SliceLoadOp Load = nullptr;
  SliceChildRefreshOp ChildRefresh = nullptr;
  SliceChildrenRefreshOp ChildrenRefresh = nullptr;
  SliceChildDrawOp ChildDraw = nullptr;

  int32_t SliceType = 0;
  void* SliceData = nullptr;   // the type's record, owned (through Dispose)
};

// ---- Creation and deletion ---------------------------------------------

// A Container with the defaults, appended as the last child of parent (an
// orphan when parent is null).
Slice* NewSlice(Slice* parent = nullptr);
// The same slice without a parent.
Slice* NewOrphanSlice();
// A slice of the type, appended to parent, with its Lookup set. An unknown
// type is a bug report and yields a Container.
Slice* NewSliceByType(int32_t type, Slice* parent = nullptr, int32_t lookup = 0);
// Deletes the slice in *holder and its subtree and clears the holder;
// nothing when holder or *holder is null. debug_indent -1 or above 0 logs
// the deleted slices as an indented outline. (The default debug_indent 0 is
// given by core/needs_slices.h.)
void DeleteSlice(Slice** holder, int debug_indent);
// Deletes all children, first child first.
void DeleteSliceChildren(Slice* slice);

// ---- Linking -------------------------------------------------------------

// Moves slice to the end of parent's children (null parent orphans it).
void SetSliceParent(Slice* slice, Slice* parent);
void OrphanSlice(Slice* slice);
// Move newslice to just before / after slice, under slice's parent.
void InsertSliceBefore(Slice* slice, Slice* newslice);
void InsertSliceAfter(Slice* slice, Slice* newslice);
// Two roots are not siblings: they are refused like slices of different
// parents.
void SwapSiblingSlices(Slice* a, Slice* b);
// Detach all children into array (the caller sizes it: one element per
// child, e.g. a std::vector<Slice*> of NumChildren), and attach an array's
// slices as the children in array order (refused, at error level 8, onto a
// parent that has children).
void UnlinkChildren(Slice* parent, Slice** array);
void relinkchildren(Slice* parent, Slice** array, int count);

// ---- Queries ---------------------------------------------------------------

// The n-th child from 0, templates counted; null out of range.
Slice* SliceChildByIndex(Slice* parent, int n);
int SliceIndexAmongSiblings(Slice* slice, bool count_templates = true);
int SliceGetNumChildren(Slice* slice);
// -1 when other is a strict ancestor of slice, else 0.
int IsAncestor(Slice* slice, Slice* other);
// Pre-order successor inside root's subtree, or null at the end.
Slice* NextSliceInTree(Slice* slice, Slice* root = nullptr, bool descend = true);
Slice* FindRootSlice(Slice* slice);
void SliceSetVisible(Slice* slice, bool visible);

// ---- Copies and re-typing --------------------------------------------------

// An orphan copy; when *tracked is the source, it is changed to the copy.
Slice* CloneSliceTree(Slice* slice, bool recurse = true, bool keep_special = true,
                      Slice** tracked = nullptr, bool copy_own_animations = false);
// A non-template copy of a template, placed in front of the template run.
Slice* clonetemplate(Slice* templ);
// Gives slice the type, operations and data of the orphan in *holder_of_new
// and deletes that husk.
void ReplaceSliceType(Slice* slice, Slice** holder_of_new);

// The default operations every new slice starts with.
void DefaultSliceDispose(Slice* slice);
void DefaultSliceClone(Slice* source, Slice* copy);
void DefaultSliceSave(Slice* slice, Reload::Node* node);
void DefaultSliceLoad(Slice* slice, Reload::Node* node);
