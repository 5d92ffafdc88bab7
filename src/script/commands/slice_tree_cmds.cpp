// Slice tree commands: creating slices of every type under the script layer,
// loading collections, freeing and cloning, type tests, walking and
// searching the tree, reordering and sorting siblings, lookup codes, hit
// tests, and the slices of the map's heroes and NPCs.
#include <string>

#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "game/game_state.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/slice_args.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_layout.h"
#include "slices/slice_motion.h"
#include "slices/slice_search.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/rectangle_slice.h"

namespace {

// A new slice of type, sized, as the script layer's last child; its handle
// is the result. Null (result 0) while there is no script layer.
Slice* create_slice(int32_t type, int32_t width = 0, int32_t height = 0) {
  Slice* layer = script_layer_slice();
  if (!layer) {
    scripterr_filtered(interpreter_context_name() + "there is no script layer to create slices in",
                       serrBadOp);
    return nullptr;
  }
  // The slice goes straight under the script layer, so it is part of the tree before its caller
  // gives it a style, colour or grid size.
  Slice* slice = NewSliceByType(type, layer);
  slice->Width = width;
  slice->Height = height;
  // The handle becomes the result here, before the caller checks its remaining arguments. A caller
  // that then rejects a style or colour still leaves a usable slice and a result that points to
  // it.
  return_slice(slice);
  return slice;
}

// ---- Creation ------------------------------------------------------------------------

void cmd_createcontainer() { create_slice(slContainer, command_arg(0), command_arg(1)); }

// A style outside -1 to 14 is reported only after the rectangle exists, so the script gets a
// handle to a rectangle on which no style was set.
void cmd_createrect() {
  Slice* slice = create_slice(slRectangle, command_arg(0), command_arg(1));
  if (!slice) return;
  const int32_t style = command_arg(2);
  if (bounds_check_arg(style, -1, 14, "style", "", serrBound)) ChangeRectangleSlice(slice, style);
}

void cmd_createtext() { create_slice(slText); }

// The third and fourth arguments go to ChangeGridSlice without a range check here.
void cmd_creategrid() {
  Slice* slice = create_slice(slGrid, command_arg(0), command_arg(1));
  if (slice) ChangeGridSlice(slice, command_arg(2), command_arg(3));
}

// Border and fill are handled apart, so a bad border doesn't stop a good fill. An argument of -1
// skips that colour altogether. Each call puts -999 in the place of the colour it is not setting,
// which keeps the second call from undoing the first.
void cmd_createellipse() {
  Slice* slice = create_slice(slEllipse, command_arg(0), command_arg(1));
  if (!slice) return;
  const int32_t border = command_arg(2);
  const int32_t fill = command_arg(3);
  if (border != -1 && bounds_check_arg(border, 0, 255, "bordercol", "", serrBound))
    ChangeEllipseSlice(slice, border, -999);
  if (fill != -1 && bounds_check_arg(fill, 0, 255, "fillcol", "", serrBound))
    ChangeEllipseSlice(slice, -999, fill);
}

void cmd_createselect() { create_slice(slSelect, command_arg(0), command_arg(1)); }
void cmd_createscroll() { create_slice(slScroll, command_arg(0), command_arg(1)); }
void cmd_createpanel() { create_slice(slPanel, command_arg(0), command_arg(1)); }

// The colour is checked before anything is created, unlike the rectangle and ellipse commands, so
// a bad code leaves no slice behind and no handle in the result.
void cmd_createline() {
  const int32_t colour = command_arg(2);
  if (!valid_colour_code(colour)) return;
  Slice* slice = create_slice(slLine, command_arg(0), command_arg(1));
  if (LineSliceData* dat = slice ? GetLineSliceData(slice) : nullptr) dat->col = colour;
}

void cmd_loadslicecollection() {
  const int32_t id = command_arg(0);
  if (!bounds_check_arg(id, 0, 32767, "id", "", serrBound)) return;
  Slice* layer = script_layer_slice();
  // The layer is tested before the collection is loaded; otherwise a loaded tree could end up with
  // no parent to hold it.
  if (!layer) return;
  Slice* tree = LoadSliceCollection(collectionUser, id);
  if (!tree) return;
  // The whole tree moves with its top slice, and the script gets the handle of that top slice
  // only.
  SetSliceParent(tree, layer);
  return_slice(tree);
}

// ---- Freeing and cloning ----------------------------------------------------------------

void cmd_freeslice() { free_slice_of_handle(command_arg(0), false); }

void cmd_cloneslice() {
  Slice* slice = slice_arg(0);
  if (!slice) return;
  const std::string refusal = "cloneslice: Can't copy a Map layer slice or the Root slice";
  // The copy is placed beside the original, so a slice without a parent can't be cloned. The same
  // text is used when CloneSliceTree itself gives back null.
  if (!slice->Parent) {
    scripterr_filtered(refusal, serrBadOp);
    return;
  }
  Slice* copy = CloneSliceTree(slice, command_arg(1) != 0, true, nullptr, false);
  if (!copy) {
    scripterr_filtered(refusal, serrBadOp);
    return;
  }
  // Template is cleared on the top slice of the copy only, and before the copy is linked into the
  // tree.
  copy->Template = 0;
  // The first argument is the sibling that stays put and the second is the slice being placed, so
  // the copy ends up directly before the original under the same parent.
  InsertSliceBefore(slice, copy);
  return_slice(copy);
}

// ---- Type tests ------------------------------------------------------------------------

template <int32_t Type>
void cmd_slice_is() {
  // An invalid handle leaves command_result as it was, so 0 is written only for a real slice of
  // another type.
  if (Slice* slice = slice_arg(0)) command_result = slice->SliceType == Type ? 1 : 0;
}

void cmd_slicetype() {
  if (Slice* slice = slice_arg(0)) command_result = slice->SliceType;
}

// A handle that leads nowhere is a normal answer here: the null from the lookup becomes 0 and the
// command doesn't go through slice_arg as the others do.
void cmd_slicehandlevalid() { command_result = get_handle_slice_quick(command_arg(0), 0) ? 1 : 0; }

// ---- Navigation ------------------------------------------------------------------------

void cmd_firstchild() {
  // A slice without children passes null on to return_slice. The sibling and parent commands below
  // do the same at the ends of a list and at the root.
  if (Slice* s = slice_arg(0)) return_slice(s->FirstChild);
}
void cmd_nextsibling() {
  if (Slice* s = slice_arg(0)) return_slice(s->NextSibling);
}
void cmd_lastchild() {
  if (Slice* s = slice_arg(0)) return_slice(s->LastChild);
}
void cmd_previoussibling() {
  if (Slice* s = slice_arg(0)) return_slice(s->PrevSibling);
}
void cmd_parentslice() {
  if (Slice* s = slice_arg(0)) return_slice(s->Parent);
}
void cmd_childcount() {
  if (Slice* s = slice_arg(0)) command_result = s->NumChildren;
}
void cmd_childbyindex() {
  if (Slice* s = slice_arg(0)) return_slice(SliceChildByIndex(s, command_arg(1)));
}
void cmd_indexamongsiblings() {
  if (Slice* s = slice_arg(0)) command_result = SliceIndexAmongSiblings(s);
}

// The second handle is looked up only when the first one is good, so a call with two bad handles
// stops at the first. The result is 1 when the second argument's slice is an ancestor of the
// first's.
void cmd_checkparentage() {
  Slice* slice = slice_arg(0);
  Slice* ancestor = slice ? slice_arg(1) : nullptr;
  if (ancestor) command_result = IsAncestor(slice, ancestor) ? 1 : 0;
}

// One step of a tree walk. A script starts with 0 as the first argument and gets the top slice,
// then passes each result back in to get the next one. A second argument of 0 means the script
// root as the limit of the walk.
void cmd_nextsliceintree() {
  Slice* slice = nullptr;
  Slice* root = nullptr;
  // Zero and a bad handle must stay apart: 0 asks for the start of the walk, while a non-zero
  // handle that fails to resolve ends the command instead of silently starting over.
  if (command_arg(0) != 0 && !(slice = slice_arg(0))) return;
  if (command_arg(1) != 0) {
    if (!(root = slice_arg(1))) return;
  } else {
    root = script_root_slice();
  }
  if (!slice) {
    return_slice(root);
    return;
  }
  return_slice(NextSliceInTree(slice, root, command_arg(2) != 0));
}

// ---- Reordering and sorting ---------------------------------------------------------------

void cmd_setparent() {
  Slice* slice = slice_arg(0);
  Slice* parent = slice ? slice_arg(1) : nullptr;
  if (!parent) return;
  // Protect refuses every call, even one that names the current parent. The move commands below
  // are milder and let a protected slice change places among its siblings.
  if (slice->Protect) {
    slice_error(slice, "is protected, can't be reparented", serrBadOp);
    return;
  }
  SetSliceParent(slice, parent);
}

// Attaching a slice again to the parent it already has makes it the last child, which is the
// front. The parent stays the same, so Protect isn't consulted.
void cmd_slicetofront() {
  Slice* slice = slice_arg(0);
  // The root has no parent to be in front within.
  if (slice && slice->Parent) SetSliceParent(slice, slice->Parent);
}

void cmd_slicetoback() {
  Slice* slice = slice_arg(0);
  if (!slice) return;
  if (!slice->Parent) {
    scripterr_filtered("slice to back: invalid on root slice", serrBadOp);
    return;
  }
  // The first child can't be null here, because the slice itself is a child of this parent.
  InsertSliceBefore(slice->Parent->FirstChild, slice);
}

// Later siblings lie in front, so "above" means inserting after the target and "below" means
// before it. With siblings A, B, C, moving A above B gives B, A, C, and moving C below A gives C,
// A, B. The slice takes on the target's parent if the two differ.
template <bool Above>
void cmd_moveslice() {
  Slice* slice = slice_arg(0);
  Slice* target = slice ? slice_arg(1) : nullptr;
  if (!target) return;
  if (slice == target) {
    slice_error(slice, Above ? "tried to move $SL above itself" : "tried to move $SL below itself",
                serrBadOp);
    return;
  }
  // A protected slice may be reordered under its own parent but may not cross to another one, so
  // the parents are compared before anything is relinked.
  if (slice->Protect && slice->Parent != target->Parent) {
    slice_error(slice, "tried to change the parent of protected $SL", serrBadOp);
    return;
  }
  // The slice is linked in as a child of the target's parent, so a target without a parent has no
  // list to insert into.
  if (!target->Parent) {
    scripterr_filtered(Above ? "movesliceabove: Root can't have siblings"
                             : "moveslicebelow: Root can't have siblings",
                       serrBadOp);
    return;
  }
  if (Above)
    InsertSliceAfter(target, slice);
  else
    InsertSliceBefore(target, slice);
}

void cmd_ysortchildren() {
  if (Slice* s = slice_arg(0)) YSortChildSlices(s);
}
// Only the key is stored. Nothing is reordered by this call; a script asks for that with the sort
// command.
void cmd_setsortorder() {
  if (Slice* s = slice_arg(0)) s->Sort = command_arg(1);
}
void cmd_getsortorder() {
  if (Slice* s = slice_arg(0)) command_result = s->Sort;
}
void cmd_sortchildren() {
  if (Slice* s = slice_arg(0)) KeySortChildSlices(s, command_arg(1) != 0);
}
void cmd_getautosort() {
  if (Slice* s = slice_arg(0)) command_result = s->AutoSort;
}
void cmd_setautosort() {
  Slice* s = slice_arg(0);
  // The range check comes before the narrowing to uint8_t. Without it a value such as 260 would be
  // stored as 4 and pass for a valid setting.
  if (s && bounds_check_arg(command_arg(1), 0, 6, "autosort:... constant", "", serrBadOp))
    s->AutoSort = uint8_t(command_arg(1));
}

// ---- Lookup codes --------------------------------------------------------------------------

void cmd_lookupslice() {
  Slice* start = nullptr;
  // A second argument of 0 searches from the script root. A non-zero handle that fails to resolve
  // ends the command, so a bad start never widens the search to the whole tree.
  if (command_arg(1) != 0) {
    if (!(start = slice_arg(1))) return;
  } else {
    start = script_root_slice();
  }
  return_slice(LookupSlice(command_arg(0), start));
}

// The arguments are the lookup code, the slice to continue after, and the top of the search. Zero
// for the second means no earlier match to skip past, and zero for the third means the script
// root. Passing each match back as the second argument steps through slices that share a code.
void cmd_lookupslicefromroot() {
  Slice* after = nullptr;
  Slice* root = nullptr;
  if (command_arg(1) != 0 && !(after = slice_arg(1))) return;
  if (command_arg(2) != 0) {
    if (!(root = slice_arg(2))) return;
  } else {
    root = script_root_slice();
  }
  return_slice(LookupSlice(command_arg(0), root, -1, after));
}

void cmd_getslicelookup() {
  if (Slice* s = slice_arg(0)) command_result = s->Lookup;
}

// Negative codes are closed in both directions: a script can't assign one, and can't replace one
// that a slice already has. Zero and positive codes are stored as given, with no test for another
// slice using the same code.
void cmd_setslicelookup() {
  Slice* s = slice_arg(0);
  if (!s) return;
  if (command_arg(1) < 0) {
    scripterr_filtered(interpreter_context_name() + "negative lookup codes are reserved, they can't be set.",
                       serrBadOp);
    return;
  }
  if (s->Lookup < 0) {
    slice_error(s, "is a special slice, can't modify its lookup", serrBadOp);
    return;
  }
  s->Lookup = command_arg(1);
}

// ---- Hit tests ----------------------------------------------------------------------------

void cmd_slicecollidepoint() {
  Slice* s = slice_arg(0);
  if (!s) return;
  // The test works on screen positions, so they are brought up to date first. Otherwise a slice
  // moved earlier in the same script could be tested at its old place.
  RefreshSliceScreenPosUnsorted(s);
  command_result = SliceCollidePoint(s, command_arg(1), command_arg(2)) ? 1 : 0;
}

void cmd_slicecollide() {
  Slice* a = slice_arg(0);
  Slice* b = a ? slice_arg(1) : nullptr;
  if (!b) return;
  // Both slices are refreshed, since either may have moved since its screen position was last
  // worked out.
  RefreshSliceScreenPosUnsorted(a);
  RefreshSliceScreenPosUnsorted(b);
  command_result = SliceCollide(a, b) ? 1 : 0;
}

void cmd_slicecontains() {
  Slice* a = slice_arg(0);
  Slice* b = a ? slice_arg(1) : nullptr;
  if (b) command_result = SliceContains(a, b) ? 1 : 0;
}

// A non-negative number asks for that match; a negative one for the count.
template <typename Find>
void search_result(int32_t number, Find find) {
  if (number >= 0) {
    // The search counts this variable down as it meets matches, so it gets a copy to change. A
    // number of 0 asks for the first match, 1 for the second.
    int count = number;
    return_slice(find(count));
    return;
  }
  // Starting at -1, the count can't reach zero and the search runs through every match, taking one
  // off each time. Inverting the bits gives the total: no match leaves -1, which becomes 0, and
  // three matches leave -4, which becomes 3. The slice returned by find is of no use in this mode.
  int count = -1;
  find(count);
  command_result = ~count;
}

void cmd_sliceatpixel() {
  Slice* parent = slice_arg(0);
  if (!parent) return;
  RefreshSliceScreenPosUnsorted(parent);
  const XYPair point{command_arg(1), command_arg(2)};
  const bool descend = command_arg(4) != 0;
  const bool visible_only = command_arg(5) != 0;
  // The lambda takes count by reference, because search_result reads the changed value afterwards
  // when it is asked for a total.
  search_result(command_arg(3), [&](int& count) {
    return FindSliceAtPoint(parent, point, count, descend, visible_only);
  });
}

// The arguments are the parent to search, the slice to test against, the match number, then the
// descend and visible-only flags. The number has the same meaning as in the pixel search.
void cmd_findcollidingslice() {
  Slice* parent = slice_arg(0);
  Slice* slice = parent ? slice_arg(1) : nullptr;
  if (!slice) return;
  RefreshSliceScreenPosUnsorted(parent);
  RefreshSliceScreenPosUnsorted(slice);
  const bool descend = command_arg(3) != 0;
  const bool visible_only = command_arg(4) != 0;
  search_result(command_arg(2), [&](int& count) {
    return FindSliceCollision(parent, slice, count, descend, visible_only);
  });
}

// ---- Slices of the map and of objects --------------------------------------------------------

void cmd_spritelayer() { return_slice(script_layer_slice()); }

void cmd_herowalkaboutslice() {
  const int32_t rank = command_arg(0);
  if (!bounds_check_arg(rank, 0, 3, "hero caterpillar party rank", "", serrBound)) return;
  const int slot = rank_to_party_slot(rank);
  // A rank from 0 to 3 can be in range and still have no hero behind it. The slot is tested again,
  // and such a rank sets no result and reports nothing here.
  if (slot >= 0 && slot <= 40) return_slice(hero_walkabout_container(slot));
}

void cmd_npcwalkaboutslice() {
  const int index = npc_index_from_arg(command_arg(0), serrBadOp, 0);
  // The sign is tested before the cast to size_t, and the size test keeps an index past the end of
  // npc from being read.
  if (index >= 0 && size_t(index) < npc.size()) return_slice(npc[size_t(index)].slice);
}

void cmd_heroslicebyslot() {
  const int32_t slot = command_arg(0);
  if (bounds_check_arg(slot, 0, 40, "hero party slot", "", serrBound))
    return_slice(hero_walkabout_container(slot));
}

// An NPC index is returned with its bits inverted, so index 0 gives -1 and index 4 gives -5. The
// result is therefore negative for every real index, and a slice that has no NPC context leaves
// command_result untouched.
void cmd_npcofslice() {
  Slice* s = slice_arg(0);
  if (!s) return;
  if (auto* ctx = dynamic_cast<NPCSliceContext*>(s->Context)) command_result = ~ctx->npc_index;
}

void cmd_herorankofslice() {
  Slice* s = slice_arg(0);
  if (!s) return;
  auto* ctx = dynamic_cast<HeroSliceContext*>(s->Context);
  // Rank 0 is a real rank, so -1 stands for "not a hero's slice". A null Context takes the same
  // path, because dynamic_cast of a null pointer gives null.
  command_result = ctx ? party_slot_to_rank(ctx->party_slot) : -1;
}

void cmd_heroslotofslice() {
  Slice* s = slice_arg(0);
  if (!s) return;
  auto* ctx = dynamic_cast<HeroSliceContext*>(s->Context);
  // Slot 0 is a real slot, which is why -1 and not 0 marks a slice without a hero context.
  command_result = ctx ? ctx->party_slot : -1;
}

void cmd_dumpslicetree() {
  Slice* s = nullptr;
  if (command_arg(0) != 0) {
    if (!(s = slice_arg(0))) return;
  } else {
    s = script_root_slice();
  }
  // Only the script root can be null at this point, as a bad handle has already returned.
  if (s) SliceDebugDump(s);
}

}  // namespace

// The handlers are local to this file, so a new one can be reached only after it gets a line here.
// Each number must stay with its handler, since the number is what ties a script's command to the
// code.
void register_slice_tree_commands() {
  register_command(364, cmd_createcontainer);
  register_command(370, cmd_createrect);
  register_command(421, cmd_createtext);
  register_command(453, cmd_creategrid);
  register_command(510, cmd_createellipse);
  register_command(585, cmd_createselect);
  register_command(588, cmd_createscroll);
  register_command(606, cmd_createpanel);
  register_command(662, cmd_createline);
  register_command(461, cmd_loadslicecollection);

  register_command(361, cmd_freeslice);
  register_command(652, cmd_cloneslice);

  // The type is a template parameter, so every testable slice type needs its own instantiation and
  // its own number.
  register_command(359, cmd_slice_is<slSprite>);
  register_command(369, cmd_slice_is<slContainer>);
  register_command(371, cmd_slice_is<slRectangle>);
  register_command(427, cmd_slice_is<slText>);
  register_command(454, cmd_slice_is<slGrid>);
  register_command(511, cmd_slice_is<slEllipse>);
  register_command(586, cmd_slice_is<slSelect>);
  register_command(589, cmd_slice_is<slScroll>);
  register_command(607, cmd_slice_is<slPanel>);
  register_command(655, cmd_slice_is<slMap>);
  register_command(661, cmd_slice_is<slLine>);
  register_command(658, cmd_slicetype);
  register_command(439, cmd_slicehandlevalid);

  register_command(362, cmd_firstchild);
  register_command(363, cmd_nextsibling);
  register_command(404, cmd_lastchild);
  register_command(408, cmd_previoussibling);
  register_command(435, cmd_parentslice);
  register_command(436, cmd_childcount);
  register_command(448, cmd_childbyindex);
  register_command(587, cmd_indexamongsiblings);
  register_command(366, cmd_checkparentage);
  register_command(734, cmd_nextsliceintree);

  register_command(365, cmd_setparent);
  register_command(402, cmd_slicetofront);
  register_command(403, cmd_slicetoback);
  // False is the "below" form and true the "above" form; swapping the two would compile and
  // reverse both commands.
  register_command(446, cmd_moveslice<false>);
  register_command(447, cmd_moveslice<true>);
  register_command(405, cmd_ysortchildren);
  register_command(406, cmd_setsortorder);
  register_command(409, cmd_getsortorder);
  register_command(407, cmd_sortchildren);
  register_command(721, cmd_getautosort);
  register_command(722, cmd_setautosort);

  register_command(437, cmd_lookupslice);
  register_command(733, cmd_lookupslicefromroot);
  register_command(464, cmd_getslicelookup);
  register_command(465, cmd_setslicelookup);

  register_command(384, cmd_slicecollidepoint);
  register_command(385, cmd_slicecollide);
  register_command(386, cmd_slicecontains);
  register_command(433, cmd_sliceatpixel);
  register_command(434, cmd_findcollidingslice);

  register_command(360, cmd_spritelayer);
  register_command(519, cmd_herowalkaboutslice);
  register_command(520, cmd_npcwalkaboutslice);
  register_command(693, cmd_heroslicebyslot);
  register_command(656, cmd_npcofslice);
  register_command(657, cmd_herorankofslice);
  register_command(694, cmd_heroslotofslice);
  register_command(605, cmd_dumpslicetree);
}
