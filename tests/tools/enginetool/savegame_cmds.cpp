// "enginetool save-dump SLOT_FILE": the facts of a save slot file, one
// name=value a line, node by node ("unexpected=PATH" for a top-level child
// that is not part of a save); exit 2 when the file cannot be loaded.
// "enginetool save-roundtrip GAME SLOT_FILE OUT": GAME opened as the player
// opens it and reset as for a new game, SLOT_FILE read by the player's
// readers (their reports in the log and on stderr), the game written to OUT
// as a save does. "enginetool save-convert GAME OLD.sav SLOT OUT": slot SLOT
// (from 0) of an old binary save file read into the game, written to OUT.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "game/game_flow.h"
#include "game/game_slices.h"
#include "game/needs_savegame.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/upgrader.h"
#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "support/open_game_data.h"
#include "tools/enginetool/depth_text.h"
#include "tools/enginetool/enginetool.h"
#include "tools/enginetool/logged_errors.h"

namespace {

std::string value_text(Reload::Node* n) {
  switch (Reload::GetNodeType(n)) {
    case Reload::rltInt: return std::to_string(Reload::GetInteger(n));
    case Reload::rltFloat: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", Reload::GetFloat(n));
      return buf;
    }
    case Reload::rltString: return "\"" + Reload::GetString(n) + "\"";
    default: return "";
  }
}

// Every node below node as "path=value": a node with an integer value that
// has children (an appended "slot", "hero", "stat"...) is named name[value].
// Depth first with a stack of its own, one path string shared by all levels
// (a save may nest thousands of levels deep); below kShownDepth levels a
// path shows the depth in place of the levels between.
void flatten(Reload::Node* node, const std::string& path) {
  std::string at = path;
  struct Level {
    Reload::Node* next;   // the next child to visit at this level
    size_t parent_length;
  };
  std::vector<Level> levels{{Reload::FirstChild(node), at.size()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    Reload::Node* ch = level.next;
    if (!ch) {
      levels.pop_back();
      continue;
    }
    level.next = Reload::NextSibling(ch);
    at.resize(level.parent_length);
    const int depth = static_cast<int>(levels.size());
    std::string segment = "/" + Reload::NodeName(ch);
    const bool keyed = Reload::GetNodeType(ch) == Reload::rltInt && Reload::NumChildren(ch) > 0;
    if (keyed) segment += "[" + std::to_string(Reload::GetInteger(ch)) + "]";
    const bool shown = depth <= kShownDepth;
    if (shown) at += segment;
    const std::string p = shown ? at : at + depth_segment(depth) + segment;
    if (!keyed && Reload::NumChildren(ch) == 0) std::printf("%s=%s\n", p.c_str(), value_text(ch).c_str());
    else if (!keyed && Reload::GetNodeType(ch) != Reload::rltNull)
      std::printf("%s=%s\n", p.c_str(), value_text(ch).c_str());
    levels.push_back({Reload::FirstChild(ch), at.size()});
  }
}

void dump_bits(Reload::Node* node, const char* what) {
  const int64_t count = Reload::GetChildInteger(node, "count");
  std::printf("%s count=%lld\n", what, static_cast<long long>(count));
  Reload::Node* data = Reload::GetChildByName(node, "data");
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(Reload::GetZString(data));
  const int size = Reload::GetZStringSize(data);
  for (int64_t bit = 0; bit < count && bit / 8 < size; ++bit)
    if (bytes[bit / 8] >> (bit % 8) & 1) std::printf("%s %lld=1\n", what, static_cast<long long>(bit));
}

void dump_script(Reload::Node* node) {
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch)) {
    const std::string name = Reload::NodeName(ch);
    if (name == "globals") {
      for (Reload::Node* g = Reload::FirstChild(ch); g; g = Reload::NextSibling(g))
        std::printf("global %lld=%lld\n", static_cast<long long>(Reload::GetInteger(g)),
                    static_cast<long long>(Reload::GetChildInteger(g, "int")));
    } else if (name == "strings") {
      for (Reload::Node* s = Reload::FirstChild(ch); s; s = Reload::NextSibling(s))
        std::printf("string %lld=\"%s\"\n", static_cast<long long>(Reload::GetInteger(s)),
                    Reload::GetChildString(s, "str").c_str());
    } else if (name == "suspend") {
      for (Reload::Node* s = Reload::FirstChild(ch); s; s = Reload::NextSibling(s))
        std::printf("suspend %s=1\n", Reload::NodeName(s).c_str());
    } else if (Reload::NumChildren(ch) > 0) {
      flatten(ch, "script/" + name);
    } else {
      std::printf("script/%s=%s\n", name.c_str(), value_text(ch).c_str());
    }
  }
  // Saves hold no running scripts: their fibres are never written.
  std::printf("script fibres=0\n");
}

int save_dump_command(const EngineArgs& args) {
  Reload::Doc* doc = Reload::loaddocument(args[0], Reload::optLoadWhole);
  Reload::Node* root = Reload::DocumentRoot(doc);
  if (!root) {
    Reload::FreeDocument(doc);
    std::fprintf(stderr, "enginetool: Save file couldn't be opened or is corrupt: %s\n", args[0].c_str());
    return 2;
  }
  std::printf("root=%s\n", Reload::NodeName(root).c_str());
  for (Reload::Node* ch = Reload::FirstChild(root); ch; ch = Reload::NextSibling(ch)) {
    const std::string name = Reload::NodeName(ch);
    if (name == "ver") std::printf("ver=%s\n", value_text(ch).c_str());
    else if (name == "game_client") std::printf("game_client=%s\n", value_text(ch).c_str());
    else if (name == "script") dump_script(ch);
    else if (name == "tags") dump_bits(ch, "tag");
    else if (name == "onetime") dump_bits(ch, "onetime");
    else if (name == "state" || name == "party" || name == "inventory" || name == "shops" ||
             name == "vehicle" || name == "maps" || name == "slices" || name == "achievements")
      flatten(ch, name);
    else std::printf("unexpected=/%s\n", name.c_str());
  }
  Reload::FreeDocument(doc);
  return 0;
}

// The game opened as the player opens it, reset as for a new game.
void open_and_reset(const std::string& game) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(game);
  upgrade_options = UpgradeOptions{};
  upgrade(false);
  require_current_format();
  setup_game_slices();
  reset_game_state();
  resetgame();
  init_new_game_state();
}

void close_game() {
  free_fibre_group();
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

bool write_game(const std::string& out) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  gamestate_to_reload(root);
  const bool ok = Reload::SerializeBin(out, doc);
  Reload::FreeDocument(doc);
  return ok;
}

int save_roundtrip_command(const EngineArgs& args) {
  open_and_reset(args[0]);
  Reload::Doc* doc = Reload::loaddocument(args[1], Reload::optLoadWhole);
  if (!Reload::DocumentRoot(doc)) {
    Reload::FreeDocument(doc);
    close_game();
    std::fprintf(stderr, "enginetool: Save file couldn't be opened or is corrupt: %s\n", args[1].c_str());
    return 2;
  }
  const size_t mark = log_mark();
  current_save_slot = 0;
  gamestate_from_reload(Reload::DocumentRoot(doc));
  current_save_slot = -1;
  Reload::FreeDocument(doc);
  const std::string reports = logged_errors_since(mark);
  if (!reports.empty()) std::fputs(reports.c_str(), stderr);
  const bool ok = write_game(args[2]);
  close_game();
  return ok ? 0 : engine_fail("could not write " + args[2]);
}

int save_convert_command(const EngineArgs& args) {
  int slot = -1;
  const std::string& s = args[2];
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), slot);
  if (ec != std::errc() || ptr != s.data() + s.size() || slot < 0) return engine_fail("bad SLOT " + s);
  open_and_reset(args[0]);
  old_savefile = args[1];
  const std::string error = old_loadgame(slot);
  if (!error.empty()) {
    close_game();
    std::fprintf(stderr, "enginetool: %s\n", error.c_str());
    return 2;
  }
  const bool ok = write_game(args[3]);
  close_game();
  return ok ? 0 : engine_fail("could not write " + args[3]);
}

const EngineCommand save_dump_cmd("save-dump", "SLOT_FILE", 1, save_dump_command);
const EngineCommand save_roundtrip_cmd("save-roundtrip", "GAME SLOT_FILE OUT", 3, save_roundtrip_command);
const EngineCommand save_convert_cmd("save-convert", "GAME OLD.sav SLOT OUT", 4, save_convert_command);

}  // namespace
