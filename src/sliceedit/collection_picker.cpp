/*
 * Shows a numbered slice collection as a preview and lets the user step through the numbers.
 * update reloads the preview for shown_id and rebuilds the rows, each_tick changes or accepts the
 * number, and draw_underlays paints the tree under preview_root.
 */
#include "sliceedit/collection_picker.h"

#include <string>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "sliceedit/slice_editor.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"

CollectionPickerMenu::~CollectionPickerMenu() {
  // Only a preview that was never attached to preview_root still belongs to this menu.
  if (!preview_in_root) DeleteSlice(&preview, 0);
}

void CollectionPickerMenu::update() {
  // The root is still alive while the menu runs: deleting the old preview
  // unlinks it from there.
  DeleteSlice(&preview, 0);
  preview_in_root = false;
  preview = LoadSliceCollection(collectionUser, shown_id);
  std::string name;
  if (preview) {
    if (preview_root) {
      SetSliceParent(preview, preview_root);
      preview_in_root = true;
    }
    SliceCollectionContext* ctx = nullptr;
    // The search climbs from the preview through its parents and stops at the first matching
    // context. Attaching comes first, so the climb can go on into preview_root.
    for (Slice* up = preview; up && !ctx; up = up->Parent)
      ctx = dynamic_cast<SliceCollectionContext*>(up->Context);
    if (ctx) {
      name = ctx->collection_name;
    } else {
      debug_at_level(6, "Can't find a SliceCollectionContext");
    }
  }
  // The codes 0 and 1 given here are what each_tick tests; the name row has code 2 and no action.
  add_item(0, 0, "Cancel", true);
  add_item(1, 0, "ID: " + std::to_string(shown_id) + (preview ? "" : " (blank)"), true);
  add_item(2, 0, " Name: " + name, false);
}

void CollectionPickerMenu::each_tick() {
  tooltip.clear();
  if (state.pt < 0 || state.pt >= static_cast<int32_t>(itemtypes.size())) return;
  const int code = itemtypes[state.pt];
  if (code == 0) {
    if (slice_editor_enter_or_click(state)) want_close = -1;
  } else if (code == 1) {
    tooltip = "ENTER/CLICK to pick";
    if (slice_editor_enter_or_click(state)) {
      picked_id = shown_id;
      want_close = -1;
    } else if (int_value_grabber(shown_id, 0, 32767)) {
      // Both the preview and the rows depend on shown_id, so a new number calls for a rebuild.
      state.need_update = -1;
    }
  }
}

void CollectionPickerMenu::draw_underlays() {
  Frame* page = vpage_frame(vpage);
  int32_t ticks = 0;
  if (page) drawhighlightbox(vpage, -2, ticks, 0, 0, page->w, page->h);
  if (preview_root) DrawSlice(preview_root, vpage);
}
