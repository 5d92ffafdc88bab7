// The Engine Settings menu: the back ends in use and the display settings
// the graphics back end supports, applied at once.
#include <algorithm>

#include "backends/audio.h"
#include "backends/backend_choice.h"
#include "backends/input_state.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "debug/engine_settings.h"
#include "debug/needs_sliceedit.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/vpages.h"
#include "menus/modal_keys.h"
#include "sliceedit/modular_menu.h"

namespace {

// Rows are rebuilt in update from what the graphics back end reports, and each_tick edits the
// words of settings for the row under the cursor. A changed word goes to the back end at once,
// then need_update makes the base's tick call update again, so the rows show what the back end
// holds after the change. Control returns to engine_settings_menu when the row with code -1 sets
// want_close.
class EngineSettingsMenu : public ModularMenu {
 public:
  GfxSettings settings;
  bool settings_valid = false;

  void update() override {
    clear_items();
    preset_engine_settings(settings);
    if (gfx_get_settings) {
      gfx_get_settings(&settings);
      settings_valid = true;
    }
    Frame* page = vpage_frame(vpage);
    const int width = page ? page->w : 320;
    for (const EngineSettingsRow& row :
         engine_settings_rows(settings, musicbackend, musicbackendinfo, gfxbackend, gfxbackendinfo, width)) {
      // Code 0 marks a row that only informs: it can't be selected, and each_tick has no case for
      // it.
      if (row.header) add_header(row.caption);
      else add_item(row.code, 0, row.caption, row.code != 0, false, row.shaded);
    }
  }

  void each_tick() override {
    const int pt = state.pt;
    if (pt < 0 || size_t(pt) >= itemtypes.size()) return;
    const int code = itemtypes[size_t(pt)];
    int32_t* w = settings.words;
    bool changed = false;
    const bool accept = enter_space_use_or_click(state);
    const bool left_right = keyval(scLeft) > 1 || keyval(scRight) > 1;
    switch (code) {
      case -1:
        if (accept) want_close = -1;
        break;
      case 10:
        if (accept) {
          // The switch menu copies the page under it: the screen, not this box.
          if (holdpage) copy_between_pages(holdpage, vpage);
          gfx_backend_menu();
          // The settings in memory came from the previous back end, so they must not be sent on
          // below; the rebuild that changed triggers reads fresh ones.
          settings_valid = false;
          changed = true;
        }
        break;
      case 11: changed = int_value_grabber(w[GfxSettings::kUpscaler], 0, 1); break;
      case 12: changed = int_value_grabber(w[GfxSettings::kUpscalerZoom], 1, 4); break;
      case 13:
      case 14:
      case 15: {
        const int word = code == 13 ? GfxSettings::kBilinear : code == 14 ? GfxSettings::kVsync
                                                                          : GfxSettings::kAspectRatio;
        if (accept || left_right) {
          // Any nonzero word counts as on and turns to 0; 0 turns to 1.
          w[word] = w[word] ? 0 : 1;
          changed = true;
        }
        break;
      }
      default: break;
    }
    if (changed) {
      // Without a successful read the words are only presets, so they stay here.
      if (settings_valid && gfx_set_settings) gfx_set_settings(&settings);
      state.need_update = -1;
    }
  }
};

}  // namespace

void engine_settings_menu() {
  push_gfxio_state();
  // Fetched before the loop because update passes it to every build of the rows.
  musicbackendinfo = music_describe_backend();
  EngineSettingsMenu menu;
  menu.title = "Engine Settings";
  menu.helpkey = "shared_engine_settings";
  menu.floating = -1;
  menu.use_selectable = -1;
  menu.menuopts.edged = -1;
  menu.event_loop();
  pop_gfxio_state();
}
