/*
 * Resets graphics modules between tests and lets tests look into their caches and live lists. The
 * resets work on the modules' own state objects and release what these own before emptying them.
 * The observers read the same objects, under the registry's lock for surfaces, and change nothing.
 * The animation owner operations can also be swapped for a test's own.
 */
#include "support/gfx_state_hooks.h"

#include <mutex>

#include "gfx/animation_owner_state.h"
#include "gfx/colormatch.h"
#include "gfx/colormatch_state.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/frame_core_state.h"
#include "gfx/gfxstate.h"
#include "gfx/gfxstate_state.h"
#include "gfx/jpeg_files_state.h"
#include "gfx/palette.h"
#include "gfx/screenshot_names_state.h"
#include "gfx/spritecache_state.h"
#include "gfx/surface_state.h"
#include "gfx/text.h"
#include "gfx/vpages.h"

void reset_colormatch_module() {
  nearcolor_tree_free(colormatch_state::draw_palette_index);
  clear_nearcolor_cache();
}

void reset_font_module() {
  unload_all_fonts();
  // The table ends with font_table_slots null entries, not with length zero, so slot numbers stay
  // valid indexes.
  fonts.assign(font_table_slots, nullptr);
}

void reset_gfxstate_for_tests() {
  gfxstate_state::layer_up = false;
  reset_vpages_for_tests();
  gfxio_state_stack.clear();
  mouse_rect = MouseRectState{};
  modal_screen_depth = 0;
  macro_file.clear();
}

void reset_palette_module() {
  palette_override = PaletteOverrideState{};
  palette16_empty_cache();
}

SpriteCacheEntry* sprite_cache_entry(int32_t key) {
  HashTable& cache = spritecache_state::sprite_cache;
  // Before the table is constructed nothing can be cached, so the answer is null without a search.
  if (!cache.constructed()) return nullptr;
  // The key is looked up by its unsigned value: -1 becomes 4294967295.
  return static_cast<SpriteCacheEntry*>(cache.get(uint32_t(key)));
}

int live_surface_count() {
  surface_state::Registry& registry = surface_state::registry;
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.count;
}

bool surface_is_live(const Surface* surf) {
  surface_state::Registry& registry = surface_state::registry;
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.where.count(surf) != 0;
}

void reset_text_module() {
  text_colors = GlobalTextColors{};
  reset_screenshot_names();
}

void reset_screenshot_names() {
  screenshot_names_state::screenshot_counter = screenshot_names_state::ScreenshotCounter{};
}

void reset_vpages_for_tests() {
  // The frames are unloaded before the table is cleared, because clearing a vector of plain
  // pointers releases nothing.
  for (Frame*& f : vpages) frame_unload(&f);
  vpages.clear();
}

const DList& sprite_cache_unused_list() { return spritecache_state::sprcacheB; }
int32_t sprite_cache_unused_cost() { return spritecache_state::sprcacheB_used; }
int32_t sprite_cache_count() {
  const HashTable& cache = spritecache_state::sprite_cache;
  // An unconstructed table counts as empty.
  return cache.constructed() ? cache.count : 0;
}

int64_t live_frame_record_count() { return frame_core_state::live_records.load(); }

void reset_jpegtran_search() { jpeg_files_state::jpegtran_path.reset(); }

namespace {

template <class Fn>
void take_entry(Fn& dest, Fn src) {
  // A null src leaves dest as it was, which is how an omitted operation keeps its default.
  if (src) dest = src;
}

}  // namespace

void set_animation_owner_ops(const AnimationOwnerOps& ops) {
  AnimationOwnerOps& owner_ops = animation_owner_state::owner_ops;
  // Starts from the defaults on each call, so replacements do not add up: setting animset and
  // then, in a second call, just frameid leaves animset at its default.
  owner_ops = animation_owner_state::default_owner_ops();
  take_entry(owner_ops.sprite_data, ops.sprite_data);
  take_entry(owner_ops.animset, ops.animset);
  take_entry(owner_ops.frameid, ops.frameid);
  take_entry(owner_ops.set_frame, ops.set_frame);
  take_entry(owner_ops.set_frameid, ops.set_frameid);
  take_entry(owner_ops.set_prop, ops.set_prop);
  take_entry(owner_ops.tween_step, ops.tween_step);
}

void set_animation_owner_ops() {
  animation_owner_state::owner_ops = animation_owner_state::default_owner_ops();
}
