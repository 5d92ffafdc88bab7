// The "state" child of the save document: the current map, the caterpillar,
// the camera, the money, the play time and the caps that scripts change.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/xypair.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/needs_game.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"
#include "storage/records.h"

namespace {

// Writes the live map, party positions, camera, money, play time and script-set caps into a save
// document, and puts them back from one. Hero positions are stored relative to the map's offset,
// so both directions need the map number before they can handle a hero. Most other values live in
// the shared gen array and are reached through gen_at. The reader takes the children in whatever
// order they come, notes which it met, and settles the absent ones after the walk.
constexpr const char* kReader = "gamestate_state_from_reload";
constexpr int kGenMaxMap = 0;
constexpr int kGenCameraMode = 45;
constexpr int kGenPlayDays = 51;
constexpr int kGenBackdrop = 58;
constexpr int kGenDamageCap = 63;
constexpr int kGenStatCaps = 65;
constexpr int kGenLevelCap = 87;
constexpr int kGenMaxLevel = 191;
constexpr const char* kPlaytime[] = {"days", "hours", "minutes", "seconds"};

// An index outside gen yields a shared dummy that is reset to 0 on each such call, so a stray read
// gives 0 and a stray write is lost instead of hitting other memory.
int32_t& gen_at(int i) {
  static int32_t dummy = 0;
  if (i < 0 || static_cast<size_t>(i) >= gen.size()) return dummy = 0;
  return gen[size_t(i)];
}

// A negative map has no lump to load, so its offset counts as zero. The writer can meet one in
// gam.map, while the reader has already replaced it.
XYPair map_offset(int map) { return map >= 0 ? load_map_gmap(map) : XYPair{0, 0}; }

void set_current_map(int32_t map) {
  gam.map = map;
}

}  // namespace

void gamestate_state_to_reload(Reload::Node* parent) {
  // Holds the values of the game's own .gen lump, so that the caps below can be compared with what
  // the game shipped. It starts as zeros.
  std::vector<int32_t> stored(500, 0);
  bload_array(game_lump_prefix + ".gen", stored, ".gen unreadable");
  Reload::Node* node = Reload::SetChildNode(parent, "state");
  Reload::SetChildInteger(node, "current_map", gam.map);
  const XYPair off = map_offset(gam.map);
  Reload::Node* cat = Reload::SetChildNode(node, "caterpillar");
  for (int rank = 0; rank < 4; ++rank) {
    Reload::Node* hero = Reload::appendchildnode(cat, "hero", rank);
    // Subtracts the map offset at 20 pixels a tile, in 64 bits so that the product cannot
    // overflow. With off.x 3, a hero at x 100 is stored as 40, and the reader adds the 60 back. If
    // the map's offset differs at loading, the hero shifts with it.
    Reload::SetChildInteger(hero, "x", int64_t(herox(rank)) - 20 * int64_t(off.x));
    Reload::SetChildInteger(hero, "y", int64_t(heroy(rank)) - 20 * int64_t(off.y));
    Reload::SetChildInteger(hero, "d", herodir(rank));
  }
  Reload::SetChildInteger(node, "random_battle_countdown", random_battle_countdown);
  Reload::Node* cam = Reload::SetChildNode(node, "camera");
  Reload::SetChildInteger(cam, "x", camera_x);
  Reload::SetChildInteger(cam, "y", camera_y);
  Reload::SetChildInteger(cam, "mode", gen_at(kGenCameraMode));
  for (int i = 1; i <= 4; ++i)
    Reload::SetChildInteger(cam, "arg" + std::to_string(i), gen_at(kGenCameraMode + i));
  Reload::SetChildInteger(node, "gold", gold);
  Reload::Node* play = Reload::SetChildNode(node, "playtime");
  for (int i = 0; i < 4; ++i) Reload::SetChildInteger(play, kPlaytime[i], gen_at(kGenPlayDays + i));
  Reload::Node* box = Reload::SetChildNode(node, "textbox");
  Reload::SetChildInteger(box, "backdrop", gen_at(kGenBackdrop));
  // Written only when it differs from the game's own value. Leaving it out lets a save pick up a
  // later change to the game's cap, since the reader then leaves gen alone.
  if (gen_at(kGenDamageCap) != stored[kGenDamageCap])
    Reload::SetChildInteger(node, "damage_cap", gen_at(kGenDamageCap));
  if (gen_at(kGenLevelCap) != stored[kGenLevelCap])
    Reload::SetChildInteger(node, "level_cap", gen_at(kGenLevelCap));
  Reload::Node* stats = Reload::SetChildNode(node, "stats");
  for (int stat = 0; stat < 12; ++stat) {
    Reload::Node* s = Reload::appendchildnode(stats, "stat", stat);
    Reload::SetChildInteger(s, "cap", gen_at(kGenStatCaps + stat));
  }
}

void gamestate_state_from_reload(Reload::Node* node) {
  // Looked up ahead of the walk because the heroes need this map's offset, and "caterpillar" may
  // stand before "current_map" among the children.
  Reload::Node* map_node = Reload::GetChildByName(node, "current_map");
  if (!map_node) savereport::expected(335, kReader, "node:/current_map");
  int32_t map = save_int(map_node);
  // A negative map number is as far outside the game's maps as one beyond
  // the last: both would index map lumps that do not exist.
  if (map > gen_at(kGenMaxMap) || map < 0) {
    warn_and_wait("This save file is corrupt: it is saved on nonexistent map " + std::to_string(map));
    map = 0;
  }
  set_current_map(map);
  const XYPair off = map_offset(map);
  bool saw_cat = false, saw_rbc = false, saw_camera = false, saw_gold = false, saw_play = false,
       saw_box = false, saw_level_cap = false, saw_stats = false;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    // The map is dealt with above, and "status_char" is accepted but ignored, so neither is
    // reported as unexpected.
    if (name == "current_map" || name == "status_char") return;
    if (name == "caterpillar") {
      saw_cat = true;
      walk_save_node(ch, [&](Reload::Node* hero, std::string_view hname) {
        if (hname != "hero") {
          savereport::unexpected(362, kReader, "_ch1://", hname);
          return;
        }
        const int64_t rank = Reload::GetInteger(hero);
        // Only ranks 0 to 3 are restored. A hero with another rank is reported and skipped, and
        // the rest still load.
        if (rank < 0 || rank > 3) {
          rsav_slot_error("invalid caterpillar hero index " + std::to_string(rank));
          return;
        }
        const int r = int(rank);
        int32_t x = 0, y = 0, d = 0;
        walk_save_node(hero, [&](Reload::Node* v, std::string_view vname) {
          if (vname == "x") x = save_int(v);
          else if (vname == "y") y = save_int(v);
          else if (vname == "d") d = save_int(v);
          else savereport::unexpected(357, kReader, "n:/", vname);
        });
        // Added as unsigned so that an extreme saved position wraps around instead of overflowing
        // a signed sum.
        herox(r) = int32_t(uint32_t(x) + uint32_t(20 * off.x));
        heroy(r) = int32_t(uint32_t(y) + uint32_t(20 * off.y));
        herodir(r) = d;
      });
    } else if (name == "random_battle_countdown") {
      saw_rbc = true;
      random_battle_countdown = save_int(ch);
    } else if (name == "gold") {
      saw_gold = true;
      gold = save_int(ch);
    } else if (name == "camera") {
      saw_camera = true;
      // Collected first and stored after the walk, so a child that is absent becomes 0 rather than
      // keeping the value from before loading.
      std::array<int32_t, 7> v{};   // x, y, mode, arg1..arg4
      walk_save_node(ch, [&](Reload::Node* c, std::string_view cname) {
        static constexpr const char* names[] = {"x", "y", "mode", "arg1", "arg2", "arg3", "arg4"};
        for (size_t i = 0; i < 7; ++i)
          if (cname == names[i]) {
            v[i] = save_int(c);
            return;
          }
        savereport::unexpected(374, kReader, "_ch1://", cname);
      });
      camera_x = v[0];
      camera_y = v[1];
      // v[2] to v[6], the mode and its four arguments, go to gen 45 to 49.
      for (int i = 0; i < 5; ++i) gen_at(kGenCameraMode + i) = v[size_t(2 + i)];
    } else if (name == "playtime") {
      saw_play = true;
      std::array<int32_t, 4> v{};
      walk_save_node(ch, [&](Reload::Node* c, std::string_view cname) {
        for (size_t i = 0; i < 4; ++i)
          if (cname == kPlaytime[i]) {
            v[i] = save_int(c);
            return;
          }
        savereport::unexpected(383, kReader, "_ch1://", cname);
      });
      for (int i = 0; i < 4; ++i) gen_at(kGenPlayDays + i) = v[size_t(i)];
    } else if (name == "textbox") {
      saw_box = true;
      gen_at(kGenBackdrop) = save_child_int(ch, "backdrop");
    } else if (name == "damage_cap") {
      gen_at(kGenDamageCap) = save_int(ch);
    } else if (name == "level_cap") {
      saw_level_cap = true;
      // A saved cap cannot exceed the game's maximum level: 99 saved with a maximum of 50 gives
      // 50.
      gen_at(kGenLevelCap) = std::min(save_int(ch), gen_at(kGenMaxLevel));
    } else if (name == "stats") {
      saw_stats = true;
      walk_save_node(ch, [&](Reload::Node* s, std::string_view sname) {
        if (sname != "stat") {
          savereport::unexpected(403, kReader, "_ch1://", sname);
          return;
        }
        const int64_t index = Reload::GetInteger(s);
        // The twelve caps fill gen 65 to 76, so an index outside 0 to 11 would overwrite an
        // unrelated gen word.
        if (index < 0 || index > 11) {
          rsav_slot_error("invalid stat cap index " + std::to_string(index));
          return;
        }
        gen_at(kGenStatCaps + int(index)) = save_child_int(s, "cap");
      });
    } else {
      savereport::unexpected(405, kReader, "node:/", name);
    }
  });
  // Absent nodes are treated differently. Without "caterpillar" or "stats" the current values stay
  // and a report is made, the camera and play time are reported and zeroed, and the countdown,
  // gold and backdrop are zeroed without a report.
  if (!saw_cat) savereport::missing(348, kReader, "node:/caterpillar");
  if (!saw_rbc) random_battle_countdown = 0;
  if (!saw_camera) {
    savereport::missing(366, kReader, "node:/camera");
    camera_x = camera_y = 0;
    for (int i = 0; i < 5; ++i) gen_at(kGenCameraMode + i) = 0;
  }
  if (!saw_gold) gold = 0;
  if (!saw_play) {
    savereport::missing(378, kReader, "node:/playtime");
    for (int i = 0; i < 4; ++i) gen_at(kGenPlayDays + i) = 0;
  }
  if (!saw_box) gen_at(kGenBackdrop) = 0;
  // The writer omits an unchanged level cap, so its absence is normal. The value already in gen
  // stays, but is still held to the maximum level.
  if (!saw_level_cap) gen_at(kGenLevelCap) = std::min(gen_at(kGenLevelCap), gen_at(kGenMaxLevel));
  if (!saw_stats) savereport::missing(393, kReader, "node:/stats");
}
