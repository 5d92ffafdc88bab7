// One slice node: the generic keys, the type's keys (through the slice's
// Load and Save operations), the context's keys, "_animations" and the child
// slices under "children".
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gamedata/animation_nodes.h"
#include "gamedata/extra_vectors.h"
#include "gfx/animation.h"
#include "savegame/saved_handles.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_handles.h"
#include "slices/types/slice_io.h"
#include "storage/reload.h"

namespace {

// Shared by one whole load or save, so that a tree nested too deeply is
// reported once, not once per skipped branch.
struct Walk {
  // Whether script handles are read or written; set once by the entry point and the same for the
  // whole tree.
  bool handles = false;
  bool depth_reported = false;
};

// The cast keeps the low 8 bits: a stored 256 becomes 0 and -1 becomes 255.
uint8_t LoadPropByte(Reload::Node* node, std::string_view key, int64_t default_value = 0) {
  return static_cast<uint8_t>(LoadProp(node, key, default_value));
}

// Turns the stored -1 into 1; a plain byte cast would give 255.
uint8_t LoadPropFlag(Reload::Node* node, std::string_view key) {
  return LoadProp(node, key) != 0 ? 1 : 0;
}

// Fit only for keys that the reader defaults to 0, since a left-out key must read back as the same
// value.
void SaveIfNonZero(Reload::Node* node, std::string_view key, int64_t value) {
  if (value != 0) SaveProp(node, key, value);
}

void SaveFlagIfSet(Reload::Node* node, std::string_view key, uint8_t flag) {
  if (flag) SavePropBool(node, key, true);
}

// Each field here is assigned even when its key is absent, so a slice that is loaded into keeps
// none of its earlier values. Every default must match what save_generic_keys leaves out.
void load_generic_keys(Slice* sl, Reload::Node* node) {
  sl->Template = LoadPropFlag(node, "template");
  sl->Lookup = static_cast<int32_t>(LoadProp(node, "lookup"));
  sl->X = static_cast<int32_t>(LoadProp(node, "x"));
  sl->Y = static_cast<int32_t>(LoadProp(node, "y"));
  sl->Width = static_cast<int32_t>(LoadProp(node, "w"));
  sl->Height = static_cast<int32_t>(LoadProp(node, "h"));
  // An absent key means hidden, which is why the writer stores this one in both states.
  sl->Visible = LoadPropFlag(node, "vis");
  sl->EditorHideChildren = LoadPropFlag(node, "editorhidechildren");
  sl->Paused = LoadPropFlag(node, "paused");
  sl->Clip = LoadPropFlag(node, "clip");
  sl->Velocity.x = static_cast<int32_t>(LoadProp(node, "vx"));
  sl->Velocity.y = static_cast<int32_t>(LoadProp(node, "vy"));
  sl->VelTicks.x = static_cast<int32_t>(LoadProp(node, "vtickx"));
  sl->VelTicks.y = static_cast<int32_t>(LoadProp(node, "vticky"));
  sl->Targ.x = static_cast<int32_t>(LoadProp(node, "tx"));
  sl->Targ.y = static_cast<int32_t>(LoadProp(node, "ty"));
  sl->TargTicks = static_cast<int32_t>(LoadProp(node, "ttick"));
  sl->AlignHoriz = LoadPropByte(node, "alignh");
  sl->AlignVert = LoadPropByte(node, "alignv");
  sl->AnchorHoriz = LoadPropByte(node, "anchorh");
  sl->AnchorVert = LoadPropByte(node, "anchorv");
  // The clamps default to 1, not 0, matching the writer, which leaves out exactly the value 1.
  sl->ClampHoriz = LoadPropByte(node, "clamph", 1);
  sl->ClampVert = LoadPropByte(node, "clampv", 1);
  sl->ClampToScreen = LoadPropFlag(node, "clamptoscreen");
  sl->PaddingTop = static_cast<int32_t>(LoadProp(node, "padt"));
  sl->PaddingLeft = static_cast<int32_t>(LoadProp(node, "padl"));
  sl->PaddingRight = static_cast<int32_t>(LoadProp(node, "padr"));
  sl->PaddingBottom = static_cast<int32_t>(LoadProp(node, "padb"));
  sl->CoverChildren = LoadPropByte(node, "cover");
  sl->Fill = LoadPropFlag(node, "fill");
  sl->FillMode = LoadPropByte(node, "fillmode");
  sl->Sort = static_cast<int32_t>(LoadProp(node, "sort"));
  sl->AutoSort = LoadPropByte(node, "autosort");
}

// Older files kept three separate keys; a vector of three zeros is what a
// slice without one reads as, so none is made for it.
void load_legacy_extra(Slice* sl, Reload::Node* node) {
  // Freed first, so that the all-zero case below leaves the slice without a vector rather than
  // with an old one.
  array_free(&sl->Extra);
  const int32_t values[3] = {static_cast<int32_t>(LoadProp(node, "extra0")),
                             static_cast<int32_t>(LoadProp(node, "extra1")),
                             static_cast<int32_t>(LoadProp(node, "extra2"))};
  if (values[0] == 0 && values[1] == 0 && values[2] == 0) return;
  // One non-zero value is enough to make all three: only extra1 = 7 gives the vector 0, 7, 0.
  array_new(&sl->Extra, 3, 0, &type_table_integer);
  for (int i = 0; i < 3; i++) static_cast<int32_t*>(sl->Extra)[i] = values[i];
}

void save_generic_keys(Slice* sl, Reload::Node* node) {
  SaveFlagIfSet(node, "template", sl->Template);
  SaveIfNonZero(node, "lookup", sl->Lookup);
  SaveIfNonZero(node, "x", sl->X);
  SaveIfNonZero(node, "y", sl->Y);
  // Size is written even when 0, unlike position.
  SaveProp(node, "w", sl->Width);
  SaveProp(node, "h", sl->Height);
  SavePropBool(node, "vis", sl->Visible != 0);
  SaveFlagIfSet(node, "editorhidechildren", sl->EditorHideChildren);
  SaveFlagIfSet(node, "paused", sl->Paused);
  SaveFlagIfSet(node, "clip", sl->Clip);
  SaveIfNonZero(node, "vx", sl->Velocity.x);
  SaveIfNonZero(node, "vy", sl->Velocity.y);
  SaveIfNonZero(node, "vtickx", sl->VelTicks.x);
  SaveIfNonZero(node, "vticky", sl->VelTicks.y);
  // A target only means something while a timed move is running.
  if (sl->TargTicks > 0) {
    // A zero coordinate is left out even during a move and reads back as 0.
    SaveIfNonZero(node, "tx", sl->Targ.x);
    SaveIfNonZero(node, "ty", sl->Targ.y);
    SaveProp(node, "ttick", sl->TargTicks);
  }
  SaveIfNonZero(node, "alignh", sl->AlignHoriz);
  SaveIfNonZero(node, "alignv", sl->AlignVert);
  SaveIfNonZero(node, "anchorh", sl->AnchorHoriz);
  SaveIfNonZero(node, "anchorv", sl->AnchorVert);
  // SaveIfNonZero would be wrong here: a clamp of 0 would be left out and come back as the default
  // 1.
  if (sl->ClampHoriz != 1) SaveProp(node, "clamph", sl->ClampHoriz);
  if (sl->ClampVert != 1) SaveProp(node, "clampv", sl->ClampVert);
  SaveFlagIfSet(node, "clamptoscreen", sl->ClampToScreen);
  SaveIfNonZero(node, "padt", sl->PaddingTop);
  SaveIfNonZero(node, "padl", sl->PaddingLeft);
  SaveIfNonZero(node, "padr", sl->PaddingRight);
  SaveIfNonZero(node, "padb", sl->PaddingBottom);
  SaveIfNonZero(node, "cover", sl->CoverChildren);
  SaveFlagIfSet(node, "fill", sl->Fill);
  SaveIfNonZero(node, "fillmode", sl->FillMode);
  SaveIfNonZero(node, "sort", sl->Sort);
  SaveIfNonZero(node, "autosort", sl->AutoSort);
}

// Only animations belonging to this slice alone are written. An empty set makes no "_animations"
// node, so loading does not ask for a set of the slice's own either.
void save_own_animations(Slice* sl, Reload::Node* node) {
  AnimationSet* set = sl->AnimSet;
  if (!set || !set->slice_specific || set->num_animations() < 1) return;
  Reload::Node* anims = Reload::appendchildnode(node, "_animations");
  for (int i = 0; i < set->num_animations(); i++) save_animation_node(anims, set->animation_at(i));
}

void report_too_deep(Walk& walk, const char* procedure) {
  if (walk.depth_reported) return;
  walk.depth_reported = true;
  debug_at_level(errError, std::string(procedure) + ": slices nested deeper than " +
                               std::to_string(max_slice_file_depth) +
                               " levels; the deeper ones are left out");
}

// Declared ahead because load_node and load_children call each other, once per level.
bool load_node(Slice* sl, Reload::Node* node, Walk& walk, int depth);

// Children are read into fresh Containers one after another; a failed one
// spoils the result but not its siblings.
bool load_children(Slice* sl, Reload::Node* node, Walk& walk, int depth) {
  Reload::Node* children = Reload::GetChildByName(node, "children");
  // A slice without children is a success, whether the "children" node is absent or empty.
  if (!children || !Reload::FirstChild(children)) return true;
  // The root is at depth 0, so with a limit of 1000 the deepest slice read is at depth 999; its
  // children would be at 1000 and are skipped.
  if (depth + 1 >= max_slice_file_depth) {
    report_too_deep(walk, "SLICELOADFROMNODE");
    return false;
  }
  bool ok = true;
  for (Reload::Node* child = Reload::FirstChild(children); child;
       child = Reload::NextSibling(child)) {
    // The new slice joins its parent before it is read, so a child that fails stays in the tree
    // with whatever was read.
    Slice* kid = NewSlice(sl);
    if (!load_node(kid, child, walk, depth + 1)) ok = false;
  }
  return ok;
}

// The order matters: the generic keys and context come first, then the type is settled, and only
// then can the type's own Load run. A false result does not mean an untouched slice, because after
// the three checks at the top reading carries on past errors and only remembers them.
bool load_node(Slice* sl, Reload::Node* node, Walk& walk, int depth) {
  if (!sl) {
    debug_at_level(errShowBug, "SLICELOADFROMNODE: null slice ptr");
    return false;
  }
  if (!node) {
    debug_at_level(errShowBug, "SLICELOADFROMNODE: null node ptr");
    return false;
  }
  if (sl->NumChildren > 0) {
    debug_at_level(errShowBug, "SLICELOADFROMNODE: slice already has children");
    return false;
  }
  bool ok = true;

  load_generic_keys(sl, node);

  if (Reload::Node* extra = Reload::GetChildByName(node, "extra"))
    ok = load_extra_vector_or_clear(extra, &sl->Extra, "slice") != 0;
  else
    load_legacy_extra(sl, node);

  // Handle 0 means the slice had none; the writer never stores it.
  if (walk.handles) {
    const int64_t handle = LoadProp(node, "tableslot_handle");
    if (handle != 0) RESTORE_SAVED_PLOTSLICE_HANDLE(sl, static_cast<int>(handle));
  }

  // A context that is already there, such as the collection context from sliceloadfromfile, is
  // kept. It is given the whole slice node, not just "context_vars".
  if (Reload::HasChild(node, "context_vars") && !sl->Context) sl->Context = new SliceContext();
  if (sl->Context) sl->Context->load(sl, node);

  const std::string type_name = LoadPropStr(node, "type");
  int type = SliceTypeByName(type_name);
  // A missing "type" key arrives here as an empty name. Falling back to a Container keeps the
  // subtree readable while the result still turns false.
  if (type == -1) {
    report_error_popup("Could not load slice: unknown type " + type_name, errShowError);
    type = slContainer;
    ok = false;
  }

  const std::string class_name = LoadPropStr(node, "class");
  // Any class name overrides the stored type: the slice becomes a Container, its present record is
  // disposed of, and the load counts as failed.
  if (!class_name.empty()) {
    if (sl->SliceData && sl->Dispose) sl->Dispose(sl);
    report_error_popup("Could not load slice: unknown class " + class_name, errShowError);
    type = slContainer;
    ok = false;
  }

  // A slice that already has the right type keeps its record. Otherwise a parentless slice of that
  // type is made and handed over to sl, and the code goes on with sl, which callers still point
  // to.
  if (type != sl->SliceType) {
    Slice* fresh = NewSliceByType(type, nullptr, 0);
    ReplaceSliceType(sl, &fresh);
  }

  // Must follow the type change, since the Load operations cast SliceData to their own type's
  // record, as LoadSelectSlice does.
  if (sl->Load) sl->Load(sl, node);

  if (Reload::HasChild(node, "_animations"))
    load_animations_node(node, get_slice_own_animset(sl, true));

  // Called whatever ok holds, so an error in this slice does not cost its children.
  if (!load_children(sl, node, walk, depth)) ok = false;
  return ok;
}

void save_node(Slice* sl, Reload::Node* node, Walk& walk, int depth) {
  if (!sl) {
    debug("SliceSaveToNode null slice ptr");
    return;
  }
  if (!node) {
    debug("SliceSaveToNode null node ptr");
    return;
  }
  // Only logged: the keys are then appended beside the old ones.
  if (const int existing = Reload::NumChildren(node); existing > 0)
    debug("SliceSaveToNode non-empty node has " + std::to_string(existing) + " children");

  const std::string type_name = SliceTypeNameByCode(sl->SliceType);
  // A type without a name gets no key, and such a node loads as a Container with an error.
  if (!type_name.empty()) SavePropStr(node, "type", type_name);
  save_generic_keys(sl, node);

  save_extra_vector(node, "extra", sl->Extra);
  // Slot 0 means that no handle was given out.
  if (walk.handles && sl->TableSlot != 0) {
    const int handle = plotslice_handle_of_slot(sl->TableSlot);
    if (handle != 0) SaveProp(node, "tableslot_handle", handle);
  }

  // The type and the context write into the same node as the generic keys, so their key names must
  // differ from those: Select's "index" sits beside "x" and "w".
  if (sl->Save) sl->Save(sl, node);
  if (sl->Context) sl->Context->save(sl, node);
  save_own_animations(sl, node);

  if (!sl->FirstChild) return;
  // The same limit as in load_children, so the depth of a saved tree never stops it from loading.
  // This slice itself has been written in full; only its children are dropped.
  if (depth + 1 >= max_slice_file_depth) {
    report_too_deep(walk, "SliceSaveToNode");
    return;
  }
  Reload::Node* children = Reload::appendchildnode(node, "children");
  // Children are written in sibling order, which the reader follows when it adds them again.
  for (Slice* child = sl->FirstChild; child; child = child->NextSibling)
    save_node(child, Reload::appendchildnode(children, ""), walk, depth + 1);
}

}  // namespace

// Each call starts a new Walk at depth 0, so the depth report comes at most once per call.
bool sliceloadfromnode(Slice* slice, Reload::Node* node, bool load_handles) {
  Walk walk;
  walk.handles = load_handles;
  return load_node(slice, node, walk, 0);
}

// Nothing is returned, so a caller learns of left-out levels only from the log.
void SliceSaveToNode(Slice* slice, Reload::Node* node, bool save_handles) {
  Walk walk;
  walk.handles = save_handles;
  save_node(slice, node, walk, 0);
}
