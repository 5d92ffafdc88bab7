// Slice properties by name: the one entry point through which animations,
// keyframe tracks and dynamic properties bound to context variables change a
// slice. A property is named by text and given the value of a tree-document
// node; what it does depends on the slice's type.
//
// set_slice_prop_from_node and apply_slice_keyframes are declared in
// core/needs_slices.h, where the animation player sees them.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_slices.h"

struct Slice;
struct DrawOptions;
namespace Reload {
struct Node;
}

// The property names by index. The index only fixes the order of the table;
// names are matched exactly, case included. Up to propLastGeneric the
// properties apply to every slice, the others only to the types that have
// the field.
enum SliceProp : int32_t {
  propX = 0,
  propY,
  propScreenX,
  propScreenY,
  propW,
  propH,
  propCover,
  propFill,
  propFillMode,
  propVis,
  propPaused,
  propClip,
  propAlignH,   // 12
  propAlignV,
  propAnchorH,
  propAnchorV,
  propClampH,
  propClampV,
  propClampToScreen,
  propPadT,
  propPadR,
  propPadB,
  propPadL,
  propAutoSort,   // 23
  propSort,
  propLookup,
  propVTickX,
  propVX,
  propVTickY,
  propVY,
  propTTick,
  propTX,
  propTY,
  propLastGeneric,   // 33: a marker; setting it does nothing
  propFrame,         // 34
  propFrameId,
  propSprType,
  propRec,
  propPal,
  propTrans,
  propFlipH,
  propFlipV,
  propDissolving,
  propDType,
  propDTime,
  propDTick,
  propDBack,
  propStyle,   // 47
  propBorder,
  propRawBoxBorder,
  propTranslucent,
  propFuzzFactor,
  propFzZoom,
  propFzStationary,
  propCol,   // 54
  propS,
  propBgCol,
  propOutline,
  propWrap,
  propRows,   // 59
  propCols,
  propShow,
  propCheckDepth,
  propIndex,
  propVertical,   // 64
  propPrimary,
  propPercent,
  propPixels,
  propPadding,
  propDir0,   // 69
  propDir1,
  propJustified,
  propLastRowJustified,
  propSkipHidden,
  propRowAlign,
  propCellAlign,
  propPadding1,
  propMinBreadth,
  propBlending,   // 78
  propOpacity,
  propBlendMode,
  propModR,
  propModG,
  propModB,
  propCount   // 84 names
};

// The index of a property name, or -1 for a name that is no property.
int slice_prop_index(const std::string& name);

// The blending properties (propBlending .. propModB) on a draw options
// record; every one but "blending" itself also switches blending on. Other
// indices do nothing.
void set_drawopts_prop_from_node(int index, DrawOptions& drawopts, Reload::Node* node);

// Sets the property to a value between those of nodes a and b at fraction
// (0 gives a, 1 gives b): numbers linearly as a floating value, texts by
// erasing a back to the common prefix and then typing b.
void set_slice_prop_interpolated(Slice* slice, const std::string& property, double fraction,
                                 Reload::Node* a, Reload::Node* b);
