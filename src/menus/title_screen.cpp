// The title screen.
#include "menus/title_screen.h"

#include <algorithm>
#include <cstdio>

#include "backends/audio.h"
#include "backends/display_needs.h"
#include "backends/general_option_defaults.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "gamedata/general_settings.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/spriteset.h"
#include "gfx/sprite_lumps.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/needs_game.h"
#include "storage/reload.h"

namespace {

constexpr int kGenTitleBackdrop = 1;
constexpr int kGenTitleMusic = 2;
constexpr int kUIText = 13;   // UI colour "Text"
constexpr int kCancelKey = -9;
constexpr int kNewPressThreshold = 4;

void draw_title(Frame* picture, const std::string& caption, int page) {
  clear_page(page);
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  if (picture) frame_draw(picture, nullptr, (dest->w - picture->w) / 2, (dest->h - picture->h) / 2, false, dest);
  if (!caption.empty()) {
    const XYPair size = textsize(caption, 999999, 1);
    const int x = std::clamp(8, 0, std::max(dest->w - size.x, 0));
    edgeprint(caption, x, dest->h - size.y, uilook[kUIText], page, false, true);
  }
}

}  // namespace

namespace {
// Held where the exit routine can let go of it: the program can end from
// inside the title's loop.
Frame* title_picture = nullptr;
}  // namespace

void release_title_screen() { frame_unload(&title_picture); }

bool title_screen() {
  release_title_screen();
  // The backdrop number is the game's data: a negative one is reported as
  // such and the title shows no picture, as for one past the backdrops.
  if (gen[kGenTitleBackdrop] >= 0)
    title_picture = frame_load(sprTypeBackdrop, gen[kGenTitleBackdrop]);
  else
    debugerror("Invalid title screen backdrop " + std::to_string(gen[kGenTitleBackdrop]) +
               " in the general data");
  Frame*& picture = title_picture;
  const std::string caption = get_title_text();
  if (gen[kGenTitleMusic] > 0 && current_song != gen[kGenTitleMusic] - 1)
    wanted_song_play(gen[kGenTitleMusic] - 1);
  setkeys();
  bool go_on = true;
  while (true) {
    setwait(speedcontrol);
    play_time_tick();
    setkeys();
    if (!fade_in_pending) {
      // Nobody is there to press a key (an unattended run with nothing, or
      // nothing more, to replay): the title has been shown, and the run
      // leaves the game as cancelling would, rather than wait where nobody
      // sees it. A test play of the editor has the editor at the other end,
      // which ends the play itself.
      if (modal_waits_unattended() && !running_under_editor()) {
        debugline("title_screen: nobody to press a key, leaving the game");
        std::fprintf(stderr, "title_screen: nobody to press a key, leaving the game\n");
        go_on = false;
        break;
      }
      if ((keyval(kCancelKey) & 4) && exit_allowed()) {
        go_on = false;
        break;
      }
      if (any_key_scancode(true, false, kNewPressThreshold)) break;
    }
    draw_title(picture, caption, vpage);
    setvispage(vpage);
    check_fade_in();
    dowait();
  }
  release_title_screen();
  return go_on;
}

void toggle_general_reld_bool(const std::string& path) {
  Reload::Node* node = Reload::Ext::NodeByPath(get_general_reld(), path, false);
  const bool current = node ? Reload::GetInteger(node) != 0 : default_gen_bool(path);
  if (!node) node = Reload::Ext::NodeByPath(get_general_reld(), path, true);
  if (node) Reload::SetContentInteger(node, current ? 0 : -1);   // -1 yes, 0 no
}
