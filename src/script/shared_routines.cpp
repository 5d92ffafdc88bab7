/*
 * Gives script commands their shared work on game paths, calling scripts, doors and moving boxes.
 * The two path commands take a string ID from the command's arguments, check it, and turn the text
 * into a path beside the current game; one then requests a switch to that game, the other only
 * answers 1 or 0. The remaining routines take plain parameters, and failures come back as 0, -1 or
 * false, in some cases after a script error.
 */
#include "script/shared_routines.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/main_loop_requests.h"
#include "game/world_seams.h"
#include "gamedata/game_opening.h"
#include "gamedata/game_path_check.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/script_errors.h"
#include "script/script_stack.h"
#include "script/script_wait.h"
#include "storage/folders.h"

namespace {

bool refused_path_text(const std::string& text) {
  return text.starts_with("Absolute path not allowed: ") || text.starts_with("Path leaving its folder not allowed: ");
}

// The path a script's string names, resolved against the game's folder; ""
// after a report at level when the text may not be used as a path.
std::string resolve_game_path(const std::string& text, int level) {
  for (unsigned char ch : text)
    if (ch < 32 || ch == 127) {
      scripterr_filtered(interpreter_context_name() + "control characters not allowed in a path", level);
      return "";
    }
  // The result is either a path or a message, told apart by how the text begins.
  const std::string checked = find_relative_file(text);
  if (refused_path_text(checked)) {
    scripterr_filtered(interpreter_context_name() + checked, level);
    return "";
  }
  // A missing file isn't refused here: the 11 characters of "Can't find " are cut off and the rest
  // serves as the path, so the callers test for existence themselves.
  const std::string relative = checked.starts_with("Can't find ") ? checked.substr(11) : checked;
  std::string folder = game_path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Drops the last component to get the folder that holds the game: "games/a.rpg/" gives "games/",
  // and "a.rpg" gives "".
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "" : folder.substr(0, slash + 1);
  const std::string path = folder + relative;
  debugline("Script names the path " + path);
  return path;
}

}  // namespace

void run_game_from_string() {
  const int32_t id = command_arg(0);
  if (!bounds_check_arg(id, 0, 255, "string ID", "", serrMajor)) return;
  if (editor_test_play()) {
    scripterr_filtered("Sorry, you can't use " + current_command_name() + " while Testing Game", serrBadOp);
    return;
  }
  const std::string path = resolve_game_path(plotstrings[size_t(id)].text, serrMajor);
  // resolve_game_path has already reported the reason.
  if (path.empty()) return;
  if (isfile(path) || isdir(path)) {
    if (select_game_path(path)) {
      // Set only once select_game_path has accepted the path; the script then waits inside this
      // command.
      run_game_request = path;
      script_start_waiting(0, 0);
    } else {
      scripterr_filtered(interpreter_context_name() + "Not a valid game: " + path, serrMajor);
    }
    return;
  }
  scripterr_filtered(interpreter_context_name() + path, serrMajor);
}

int32_t string_names_game() {
  const int32_t id = command_arg(0);
  if (!bounds_check_arg(id, 0, 255, "string ID", "", serrBadOp)) return 0;
  const std::string path = resolve_game_path(plotstrings[size_t(id)].text, serrBadOp);
  if (path.empty()) return 0;
  return is_rpg(path) || is_rpgdir(path) ? 1 : 0;
}

// Depth 0 gives the current script, 1 its caller, and so on. The result is 0 when the chain of
// callers is shorter than depth.
int32_t calling_script_id(int32_t depth) {
  if (nowscript < 0 || !curvm.inst) return 0;
  ScriptInst* inst = curvm.inst;
  for (int32_t i = 0; i < depth && inst; ++i) inst = inst->calledby;
  return inst ? inst->id : 0;
}

int32_t door_at_tile(int32_t x, int32_t y) {
  for (int i = 0; i < kDoorsPerMap; ++i) {
    const Door& d = current_map_doors[size_t(i)];
    // If two existing doors share a tile, the lower index wins.
    if (d.exists && d.x == x && d.y == y) return i;
  }
  return -1;
}

bool door_of_map(Door& out, int32_t door, int32_t map) {
  // The current map's doors are taken from memory, under -1 or its own number; another map's door
  // is fetched by read_one_door.
  if (map == -1 || map == current_map_number()) {
    if (door < 0 || door >= kDoorsPerMap) return false;
    out = current_map_doors[size_t(door)];
    return true;
  }
  if (!bounds_check_arg(map, 0, gen.size() ? gen[0] : 0, "map number", "", serrBadOp)) return false;
  return read_one_door(out, map, door);
}

bool valid_door(const Door& door, int32_t number) {
  if (door.exists) return true;
  std::string text = current_command_name() + ": invalid (non-existent) door object";
  // A negative number leaves the id out of the message.
  if (number >= 0) text += " id " + std::to_string(number);
  scripterr_filtered(text, serrBadOp);
  return false;
}

// Moves the box and, when it hits a wall, spends what is left of the movement along that wall,
// reduced by friction percent. From (0, 0) with dx 10, dy 6 and friction 50, a stop at (4, 2) with
// bit 2 leaves 4 vertically, so the next pass moves by dx 0, dy 2.
int32_t slide_box_with_walls(int32_t x, int32_t y, XYPair& out, int32_t width, int32_t height, int32_t dx,
                             int32_t dy, bool vehicle_test, bool outside_is_wall, int32_t friction) {
  for (;;) {
    const int32_t bits = move_box_with_walls(x, y, out, width, height, dx, dy, vehicle_test, outside_is_wall);
    if (bits == 0 || friction > 99) return bits;
    // Worked out in 64 bits so that neither the sums nor the product with 100 - friction can
    // overflow.
    const int64_t rx = int64_t(x) + dx - out.x, ry = int64_t(y) + dy - out.y;
    x = out.x;
    y = out.y;
    const bool side = bits & (2 | 8), end = bits & (1 | 4);
    bool horizontal;
    if (side && end) return bits;
    if (side) horizontal = false;
    else if (end) horizontal = true;
    else horizontal = std::llabs(rx) > std::llabs(ry);
    if (horizontal) {
      dx = int32_t(rx * (100 - friction) / 100);
      dy = 0;
    } else {
      dy = int32_t(ry * (100 - friction) / 100);
      dx = 0;
    }
    // Division drops fractions, so a small remainder ends the slide: 1 left at friction 50 becomes
    // 0.
    if (dx == 0 && dy == 0) return bits;
  }
}
