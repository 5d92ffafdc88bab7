// Start-up and shutdown of the graphics layer, the mouse rectangle, and the
// state stack around modal tool screens.
#include "gfx/gfxstate.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intstack.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "gfx/clip.h"
#include "gfx/colormatch.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate_state.h"
#include "gfx/palette.h"
#include "gfx/screen_recording.h"
#include "gfx/spritecache.h"
#include "gfx/vpages.h"
#include "storage/folders.h"

MouseRectState mouse_rect;
std::vector<GfxioState> gfxio_state_stack;
int32_t modal_screen_depth = 0;
std::string macro_file;

namespace gfxstate_state {

bool layer_up = false;

}  // namespace gfxstate_state

using gfxstate_state::layer_up;

namespace {

constexpr int kFirstPages = 4;   // pages 0..3 exist from start-up on

}  // namespace

bool graphics_layer_up() { return layer_up; }

// ---- Start-up and shutdown ---------------------------------------------------------

void mode_setup() {
  clip_slot_create();
  // gfxmutex is a static std::mutex: it exists before the first line runs
  // and needs no creation here.
  rebuild_nearcolor_index();   // also clears the nearest-colour cache
  palette16_reload_cache();

  const XYPair size = get_resolution();
  if (vpages.size() < static_cast<size_t>(kFirstPages)) vpages.resize(kFirstPages, nullptr);
  for (int page = 0; page < kFirstPages; ++page) {
    // frame_new reports a bad size or a failed allocation itself; the page
    // then stays null and drawing onto it is reported by the drawing calls.
    frame_assign(&vpages[page], frame_new(size.w, size.h, 1, true));
  }
  sprite_cache_init();

  macro_file = tmpdir + "macro" + std::to_string(get_process_id()) + ".qndkeys";
  layer_up = true;
}

void restoremode() {
  if (!layer_up) return;
  if (gfx_entered) {
    // Called from inside a back-end call (an error handler, say): closing
    // the back end under its own feet would be worse than leaving it open.
    debug("skipping gfx_close");
    return;
  }
  layer_up = false;
  debugline("Closing gfx backend & allmodex...");
  // The polling thread must be gone before gfx_close, which is why the
  // back end is called without the guard here.
  backends_forget_on_close();
  gfx_close();
  mode_teardown();
  debugline("...done");
}

void mode_teardown() {
  stop_recording_input("");
  delete_video_recorder();
  for (Frame*& page : vpages) frame_unload(&page);
  unload_all_fonts();
  sprite_cache_shutdown();
  release_stack();
  if (!macro_file.empty()) {
    std::error_code ec;
    std::filesystem::remove(macro_file, ec);   // absent is fine
  }
  // gfxmutex is static and outlives the layer (see mode_setup).
  clip_slot_free();
}

// ---- The mouse -------------------------------------------------------------------------

void movemouse(int32_t x, int32_t y) {
  GFX_ENTER(io_setmouse(x, y));
  MouseInfo* m = readmousestate();
  m->x = x;
  m->y = y;
}

namespace {

// The directx back end has its own title handling.
bool sets_window_title() { return gfxbackend != "directx"; }

void release_at_backend() {
  if (sets_window_title()) GFX_ENTER(gfx_windowtitle(mouse_rect.window_title.c_str()));
  GFX_ENTER(io_mouserect(-1, -1, -1, -1));
}

}  // namespace

void mouse_confine_rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  const bool release = xmin == -1 && xmax == -1 && ymin == -1 && ymax == -1;
  if (release) {
    mouse_rect.active = false;
    if (sets_window_title()) GFX_ENTER(gfx_windowtitle(mouse_rect.window_title.c_str()));
  } else {
    mouse_rect.xmin = xmin;
    mouse_rect.ymin = ymin;
    mouse_rect.xmax = xmax;
    mouse_rect.ymax = ymax;
    mouse_rect.active = true;
    mouse_rect.pause_count = 0;
    if (sets_window_title()) {
      const std::string title = mouse_rect.window_title + " (ScrlLock to free mouse)";
      GFX_ENTER(gfx_windowtitle(title.c_str()));
    }
  }
  GFX_ENTER(io_mouserect(xmin, xmax, ymin, ymax));
  if (!release) {
    MouseInfo* m = readmousestate();
    if (m->x > xmax)
      m->x = xmax;
    else if (m->x < xmin)
      m->x = xmin;
    if (m->y > ymax)
      m->y = ymax;
    else if (m->y < ymin)
      m->y = ymin;
  }
}

void pause_mouse_rect() {
  if (!mouse_rect.active) return;
  release_at_backend();
  mouse_rect.pause_count += 1;
}

void resume_mouse_rect() {
  if (!mouse_rect.active) return;
  mouse_rect.pause_count -= 1;
  if (mouse_rect.pause_count > 0) return;
  mouse_rect.pause_count = 0;
  mouse_confine_rect(mouse_rect.xmin, mouse_rect.xmax, mouse_rect.ymin, mouse_rect.ymax);
}

// ---- Modal tool screens -----------------------------------------------------------

void push_gfxio_state() {
  gfxio_state_stack.emplace_back();
  const size_t at = gfxio_state_stack.size() - 1;
  // Index rather than a reference: the calls below may run code that looks
  // at the stack, and a reference must not outlive a reallocation.
  gfxio_state_stack[at].was_32bit = vpage_bitdepth == 32 ? -1 : 0;
  switch_to_32bit_vpages();
  enter_palette_override();
  gfxio_state_stack[at].cursor_visibility = getcursorvisibility();
  show_cursor_now();
  pause_mouse_rect();
  modal_screen_depth += 1;
  if (std::vector<Keybind>* keys = get_keymap(1)) gfxio_state_stack[at].keymap = *keys;
  debug_screen_keymap();
  setkeys(false);
  gfxio_state_stack[at].resizable = resolution_unlocked() ? -1 : 0;
  unlock_resolution(320, 200);
  GfxioState& rec = gfxio_state_stack[at];
  rec.animation_framerate = get_animation_framerate();
  rec.speed_control = use_speed_control;
  use_speed_control = -1;
  rec.vpage = vpage;
  rec.dpage = dpage;
}

void pop_gfxio_state() {
  if (gfxio_state_stack.empty()) {
    debug_at_level(errShowBug, "POP_GFXIO_STATE: Unmatched call!");
    return;
  }
  const GfxioState rec = gfxio_state_stack.back();
  if (rec.was_32bit)
    switch_to_32bit_vpages();
  else
    switch_to_8bit_vpages();
  // Lowers the override depth and, at the outermost level, shows the master
  // palette or the flash colour that was showing at the first push.
  restore_post_flash_palette();
  setcursorvisibility(rec.cursor_visibility);
  resume_mouse_rect();
  modal_screen_depth -= 1;
  set_keymap(1, rec.keymap);
  setkeys(false);
  if (!rec.resizable) {
    // A game in progress has its own resolution, which the tool screen may
    // have changed by resizing the window.
    if (!game_lump_prefix.empty() && gen.size() > 195) set_resolution(gen[194], gen[195]);
    lock_resolution();
  }
  set_animation_framerate(rec.animation_framerate);
  use_speed_control = rec.speed_control;
  vpage = rec.vpage;
  dpage = rec.dpage;
  gfxio_state_stack.pop_back();
}
