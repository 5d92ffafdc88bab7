/*
 * Stores interface colours, animations and default sprite palettes, and reads the settings for
 * distributing a game. Interface colours go to two places: the general document, which holds all
 * of them, and a fixed-size binary record, which holds a part. Tile animation patterns are
 * flattened into records, two per tileset, whereas default palettes are rewritten as a whole file
 * only when their bytes differ. The distribution settings are filled from a document's nodes
 * first, and what is still empty then gets defaults from the game itself.
 */
#include "gamedata/other_writers.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"  // game_lump_prefix, game_short_name
#include "gamedata/game_title.h"
#include "gamedata/lump_rewrite.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/old_record_writers.h"  // printable_ascii_text
#include "gamedata/record_sizes.h"
#include "gfx/animation.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "storage/reload.h"
#include "storage/settings.h"

using namespace Reload;

void SaveUIColorsNode(const UIColors& colours, const BoxStyles& boxes, Node* node) {
  if (!node) return;
  // The old children go first; otherwise each save would add another full set beside them.
  freechildren(node);
  for (int i = 0; i < 60; ++i) {
    Node* look = appendchildnode_int(node, "uilook", i);
    appendchildnode_int(look, "col", colours[size_t(i)]);
  }
  for (int k = 0; k < 15; ++k) {
    Node* box = appendchildnode_int(node, "boxlook", k);
    appendchildnode_int(box, "bgcol", boxes[size_t(k)].bgcol);
    appendchildnode_int(box, "edgecol", boxes[size_t(k)].edgecol);
    appendchildnode_int(box, "border", boxes[size_t(k)].border);
  }
}

void SaveUIColors(const UIColors& colours, const BoxStyles& boxes, int palette, bool write_document) {
  // gen[79] is itself a valid palette number, the highest one.
  if (palette < 0 || palette > gen[79]) {
    debug_at_level(errShowBug, "SAVEUICOLORS: attempt to save UIcols for nonexistent palette " +
                                   std::to_string(palette));
    return;
  }
  Node* uicolors = getorcreatechild(get_general_reld(), "uicolors");
  bool matched = false;
  for (Node* child = FirstChild(uicolors); child; child = NextSibling(child)) {
    if (NodeName(child) != "forpalette") {
      debug("loading:2841, in SaveUIColors: unexpected node uic:/" + NodeName(child));
      continue;
    }
    // The loop does not stop at a match, so if several nodes carry this palette number they are
    // all rewritten and cannot disagree.
    if (GetInteger(child) == palette) {
      SaveUIColorsNode(colours, boxes, child);
      matched = true;
    }
  }
  if (!matched) SaveUIColorsNode(colours, boxes, appendchildnode_int(uicolors, "forpalette", palette));
  // Without write_document the change stays in the document in memory, but the binary record below
  // is still written.
  if (write_document) save_general_reld();

  // Words 0 to 17 hold the first 18 colours, 18 to 47 the background and edge pairs of the 15
  // boxes, and 48 to 62 their borders. Box 2 thus uses words 22, 23 and 50. Colours from 18 on are
  // kept in the document alone.
  std::vector<int32_t> words(63, 0);
  for (int i = 0; i < 18; ++i) words[size_t(i)] = colours[size_t(i)];
  for (int k = 0; k < 15; ++k) {
    words[size_t(18 + 2 * k)] = boxes[size_t(k)].bgcol;
    words[size_t(19 + 2 * k)] = boxes[size_t(k)].edgecol;
    words[size_t(48 + k)] = boxes[size_t(k)].border;
  }
  const int32_t size = getbinsize(7);
  int fh = 0;
  if (OPENFILE(add_trailing_slash(workingdir) + "uicolors.bin", FOR_BINARY | ACCESS_READ_WRITE, fh) !=
      FILE_OK)
    return;
  std::string bytes;
  for (int32_t word : words) {
    bytes += char(word & 0xFF);
    bytes += char((word >> 8) & 0xFF);
  }
  // Palette 0 starts at position 1; with a record size of 126, palette 2 starts at 253.
  file_write(fh, int64_t(palette) * size + 1, bytes.data(), int64_t(bytes.size()));
  file_close(fh);
}

void save_animations(Node* parent, AnimationSet* set) {
  if (!parent || !set) return;
  // A new node is appended on every call, so the parent should not already have one.
  Node* anims = appendchildnode(parent, "_animations");
  for (int i = 0; i < set->num_animations(); ++i) save_animation_node(anims, set->animation_at(i));
}

void save_tile_animations(int32_t tileset, std::span<TileAnimPattern, 2> patterns) {
  if (tileset < 0) return;
  const int words = getbinsize(13) / 2;
  for (int p = 0; p < 2; ++p) {
    TileAnimPattern& pattern = patterns[size_t(p)];
    // These three words are set in the caller's pattern too, not just in the stored record.
    pattern.carried[0] = tileset;
    pattern.carried[1] = 48;
    pattern.carried[2] = 1;
    std::vector<int32_t> record(size_t(dimbinsize(13) + 1), 0);
    record[0] = pattern.range_start;
    record[1] = pattern.disable_tag;
    // The first nine commands are stored by field: operations in words 2 to 10, arguments in 11 to
    // 19, second arguments in 20 to 28. Words 29 to 31 then take the carried values, and 32 and 33
    // stay 0.
    for (int s = 0; s < 9; ++s) {
      record[size_t(2 + s)] = pattern.cmd[s].op;
      record[size_t(11 + s)] = pattern.cmd[s].arg;
      record[size_t(20 + s)] = pattern.cmd[s].arg_b;
    }
    for (int c = 0; c < 3; ++c) record[size_t(29 + c)] = pattern.carried[c];
    // The further values, commands 9 to 49 as (op, arg, arg_b).
    for (int s = 9; s < 50; ++s) {
      // From command 9 on the three values sit together: command 9 at words 34 to 36, command 10
      // at 37 to 39.
      const size_t at = size_t(34 + 3 * (s - 9));
      // A smaller record size ends the list at the first command that does not fit whole; that one
      // and the later ones are not stored.
      if (at + 2 >= record.size()) break;
      record[at] = pattern.cmd[s].op;
      record[at + 1] = pattern.cmd[s].arg;
      record[at + 2] = pattern.cmd[s].arg_b;
    }
    // The patterns of tileset 3 are records 6 and 7.
    if (words > 0) storerecord(record, game_lump_prefix + ".tap", words, 2 * tileset + p);
  }
}

void savedefaultpals(int sprite_type, std::span<const int32_t> palettes, int last) {
  const std::string path =
      add_trailing_slash(workingdir) + "defpal" + std::to_string(sprite_type) + ".bin";
  std::string bytes;
  // last is inclusive, so the file gets 2 * (last + 1) bytes; entries that palettes lacks are
  // written as 0, and a last of -1 gives an empty file.
  for (int i = 0; i <= last; ++i) {
    const int32_t value = i < int(palettes.size()) ? palettes[size_t(i)] : 0;
    bytes += char(value & 0xFF);
    bytes += char((value >> 8) & 0xFF);
  }
  // Rewriting the same bytes would only cost the opening time.
  std::string stored;
  // A file that cannot be read counts as different and is written.
  if (read_lump_bytes(path, stored) && stored == bytes) return;
  // Written whole beside the old file, so a failed write keeps that one.
  replace_lump_bytes(path, bytes);
}

namespace {

std::string child_text(Node* node) {
  if (!node) return "";
  if (GetNodeType(node) == rltInt) return std::to_string(GetInteger(node));
  return GetString(node);
}

int current_year() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // The year is taken in UTC, and tm_year counts from 1900.
  gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

}  // namespace

void load_distrib_state(DistribState& state, Node* node) {
  if (NodeName(node) != "distrib") debug("root node is not distrib");
  // Clears what an earlier load left, so that the tests for empty fields below see this document's
  // values alone.
  state = DistribState{};
  struct Field {
    const char* name;
    std::string* text;
  };
  const Field texts[] = {{"pkgname", &state.pkgname},
                         {"gamename", &state.gamename},
                         {"author", &state.author},
                         {"email", &state.email},
                         {"website", &state.website},
                         {"description", &state.description},
                         {"more_description", &state.more_description},
                         {"license", &state.license},
                         {"copyright_year", &state.copyright_year},
                         {"itch_user", &state.itch_user},
                         {"itch_gamename", &state.itch_gamename}};
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    const std::string name = NodeName(child);
    bool known = false;
    for (const Field& field : texts) {
      // When a text node occurs twice the later one wins, whereas extra_file nodes add up.
      if (name == field.name) {
        *field.text = child_text(child);
        known = true;
      }
    }
    if (known) continue;
    if (name == "itch_upload_web") state.itch_upload_web = GetInteger(child) != 0;
    else if (name == "steam_appid") state.steam_appid = int32_t(GetInteger(child));
    else if (name == "omit_readme") state.omit_readme = true;
    else if (name == "omit_license") state.omit_license = true;
    else if (name == "extra_file") state.extra_files.push_back(GetString(child));
    else debug("loading:5603, in load_distrib_state: unexpected node node:/" + name);
  }
  // Has to come before the game name, which falls back on the package name.
  if (state.pkgname.empty()) state.pkgname = game_short_name();
  if (state.gamename.empty()) {
    // A title made up entirely of dropped characters comes out empty, and then the package name is
    // used.
    state.gamename = printable_ascii_text(load_game_title(add_trailing_slash(workingdir) + "browse.txt"));
    if (state.gamename.empty()) state.gamename = state.pkgname;
  }
  if (state.copyright_year.empty()) state.copyright_year = std::to_string(current_year());
  if (state.license.empty()) state.license = "COPYRIGHT";
}

void load_distrib_document(DistribState& state) {
  const std::string path = add_trailing_slash(workingdir) + "distrib.reld";
  // A missing file and one that gives no document are treated alike: an empty document stands in,
  // so the state ends up with defaults. It is freed below without being written to disk.
  Doc* doc = isfile(path) ? loaddocument(path) : nullptr;
  if (!doc) {
    debugline("distrib doc not found, create it");
    doc = CreateDocument();
  }
  if (!DocumentRoot(doc)) setrootnode(doc, createnode(doc, "distrib"));
  load_distrib_state(state, DocumentRoot(doc));
  FreeDocument(doc);
}
