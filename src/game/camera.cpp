// The camera: the map pixel at the screen's top-left corner, moved once per
// drawn frame by the camera mode in gen(45..49), or by the arrow keys in
// the free-camera debug mode, then kept inside the map.
#include <cmath>
#include <string>

#include "backends/display_needs.h"
#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/caterpillar.h"
#include "game/main_loop_requests.h"
#include "game/needs_debug.h"
#include "game/map_screen.h"
#include "game/world_seams.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "core/needs_game.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"

// Turns the mode in gen[45] into a new camera position, one update_camera call at a time. Modes 0
// and 1 follow a hero or an NPC through follow_walkabout, mode 4 centers on a slice given by
// handle, mode 2 pans for a counted number of calls, and mode 3 glides to a target. A mode that
// has finished or lost its subject writes -1, which no case matches, so the camera then rests
// where it is. The debug pan bypasses the modes without changing them, so the old one resumes
// afterwards.
int32_t camera_x = 0;
int32_t camera_y = 0;

namespace {

// The arguments change meaning with the mode: a hero rank (0), an NPC index (1), direction,
// remaining count and distance (2), target x, target y, x speed and y speed (3), or a slice handle
// (4).
constexpr int kGenMode = 45, kGenArg1 = 46, kGenArg2 = 47, kGenArg3 = 48, kGenArg4 = 49, kGenFollowPoint = 228;
constexpr int kShiftScancode = 97;

void follow_walkabout(Slice* container) {
  if (gen[kGenFollowPoint] == 0) {
    center_camera_on_slice(container);
    return;
  }
  Slice* sprite = LookupSlice(SL_SPRITE, container);
  center_camera_on_slice(sprite);
  // Takes the sprite's own vertical offset back out: with a Y of -8, camera_y ends 8 larger, as if
  // the sprite had not been raised.
  if (gen[kGenFollowPoint] == 2 && sprite) camera_y -= sprite->Y;
}

void pan_mode() {
  const int32_t step = keyval(kShiftScancode) > 0 ? 50 : 15;
  if (keyval(-2) > 0) camera_y -= step;
  if (keyval(-3) > 0) camera_y += step;
  if (keyval(-4) > 0) camera_x -= step;
  if (keyval(-5) > 0) camera_x += step;
  if (game_cancel_key()) {
    debug_notification = "Normal camera restored";
    debug_notification_ticks = 45;
    free_camera_on = 0;
  }
}

// Speed doubles as the arrival mark. From 0 to 25 at speed 10, pos goes 10, 20, then 25, and speed
// becomes 0. The 64-bit difference keeps far-apart values from overflowing.
void glide_axis(int32_t& pos, int32_t target, int32_t& speed) {
  if (std::abs(int64_t(target) - pos) > speed) {
    pos += target > pos ? speed : -speed;
  } else {
    pos = target;
    speed = 0;
  }
}

}  // namespace

void center_camera_on_slice(Slice* s) {
  if (!s) {
    debug_at_level(errShowBug, "CENTER_CAMERA_ON_SLICE: NULL slice");
    return;
  }
  // The root covers the page; it is measured before the refresh, which
  // lays out the parentless root with no size at all.
  UpdateSliceTreeRootSize(false);
  Frame* page = vpage_frame(dpage);
  const Slice* root = SliceTable.Root;
  const int32_t root_w = root && root->Width > 0 ? root->Width : (page ? page->w : 320);
  const int32_t root_h = root && root->Height > 0 ? root->Height : (page ? page->h : 200);
  RefreshSliceScreenPosUnsorted(s);
  Slice* map_root = SliceTable.MapRoot;
  const int32_t root_x = map_root ? map_root->ScreenX : 0, root_y = map_root ? map_root->ScreenY : 0;
  // Subtracting the map root's screen position gives a map position. With ScreenX 300, width 20,
  // map root at -40 and a root 320 wide, the result is 310 + 40 - 160 = 190.
  camera_x = int32_t(std::nearbyint(s->ScreenX + s->Width * 0.5 - root_x - root_w / 2));
  camera_y = int32_t(std::nearbyint(s->ScreenY + s->Height * 0.5 - root_y - root_h / 2));
  UpdateSliceTreeRootSize(false);
}

void update_camera() {
  if (free_camera_on) {
    pan_mode();
  } else {
    switch (gen[kGenMode]) {
      case 0: {
        const int rank = gen[kGenArg1];
        if (rank < 0 || rank > 3) break;
        Slice* container = herow[size_t(rank)].sl;
        // A missing or reserved container leaves mode 0 set, so following resumes once the hero
        // has a usable one.
        if (!container || (SliceTable.Reserve && container->Parent == SliceTable.Reserve)) break;
        follow_walkabout(container);
        break;
      }
      case 1: {
        const int32_t i = gen[kGenArg1];
        if (i >= 0 && i < kMaxNPCInstances && npc[size_t(i)].id > 0) {
          if (npc[size_t(i)].slice)
            follow_walkabout(npc[size_t(i)].slice);
          else
            debug("NULL walkabout slice in center_camera_on_walkabout");
        } else {
          gen[kGenMode] = -1;
        }
        break;
      }
      case 2:
        if (gen[kGenArg2] > 0) {
          move_xy_by_direction(camera_x, camera_y, gen[kGenArg1], gen[kGenArg3]);
          --gen[kGenArg2];
        }
        if (gen[kGenArg2] <= 0) gen[kGenMode] = -1;
        break;
      case 3:
        glide_axis(camera_x, gen[kGenArg1], gen[kGenArg3]);
        glide_axis(camera_y, gen[kGenArg2], gen[kGenArg4]);
        limitcamera(camera_x, camera_y);
        if (gen[kGenArg3] == 0 && gen[kGenArg4] == 0) gen[kGenMode] = -1;
        break;
      case 4:
        if (Slice* s = get_handle_slice_quick(gen[kGenArg1], 0))
          center_camera_on_slice(s);
        else
          gen[kGenMode] = -1;
        break;
      default: break;
    }
  }
  limitcamera(camera_x, camera_y);
}
