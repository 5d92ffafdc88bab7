// The link with the editor: the channel's handshake and notices, the guard
// over the editor's working folder, and the live reload of what it saves.
//
// Main thread only. The busy flags keep the link from running inside itself
// when a reload shows a prompt whose loop calls setkeys again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "gamedata/needs_debug.h"
#include "storage/filelayer.h"

// The names of the lumps the editor reported changed and that are not
// handled yet, in arrival order, each at most once.
class ModifiedLumpList {
 public:
  // False when the name is listed already.
  bool add(const std::string& name);
  void erase_at(size_t index);
  void clear();
  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  const std::string& operator[](size_t index) const { return names_[index]; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string> present_;
};

// Names waiting at most; later ones are dropped after one log line.
constexpr size_t kMaxWaitingLumps = 1024;
// How long each handshake line is awaited.
constexpr double kHandshakeWaitSeconds = 10.0;

struct EditorLinkState {
  bool handshake_done = false;
  std::string game_path;         // the "G" line
  std::string working_folder;    // the "W" line as its real path, with a trailing "/"
  std::string editor_version = "<unknown>";
  ModifiedLumpList modified_lumps;
  bool overflow_logged = false;  // the one line about dropped names was written
  bool dispatching = false;      // reload_modified_lumps runs
  bool reading = false;          // read_editor_messages runs
  // The screen-forwarding file accepted last (real path), which the guard
  // lets the forwarder write; empty for none.
  std::string forward_target;
};
extern EditorLinkState editor_link;

// ---- The channel ----------------------------------------------------------------------
// Reads the three handshake lines; every failure ends the program.
void handshake_with_Vantor();
[[noreturn]] void editor_version_mismatch();
// Acts on one notice line (the reader's step).
void handle_editor_message(const std::string& line);
// Reads and acts on every complete line waiting; true while the channel is
// still open afterwards.
bool drain_editor_messages();
// drain_editor_messages, then the end of the program (exit code 0) when
// the channel has closed.
void read_editor_messages();
void read_editor_messages_once();
// The hook at the end of every setkeys.
void editor_link_tick();

// ---- The guard --------------------------------------------------------------------------
// The file-layer filter while the editor owns the working folder.
FilterAction game_file_open_filter(const std::string& filename, int writing, int writable);
// True when path resolves to the working folder or inside it (on a whole
// component: "<W>2/x" is outside).
bool path_in_working_folder(const std::string& path);
// The real path of path: made absolute, its existing part resolved, dots
// removed; "\" taken as "/".
std::string resolved_path(const std::string& path);

// ---- Screen forwarding ------------------------------------------------------------------
// The file name relative to the working folder; refused (logged, nothing
// started) unless it stays inside it and is a .bmp, .png, .gif or .jpg.
void start_screen_forwarding(const std::string& filename);
void stop_video_recorder();

// ---- The live reload ---------------------------------------------------------------------
void reload_modified_lumps();
void reload_modified_lumps_once();
void reload_lumps_on_map();
void reload_lumps_in_battle();
bool try_reload_sprite_lump(const std::string& name, const std::string& extension);
bool try_reload_song_lump(const std::string& base, const std::string& extension);
bool try_reload_sfx_lump(const std::string& base);
// Decimal digits only (at most 9 of them, so the value fits); false else.
bool parse_lump_number(const std::string& text, int32_t& value);
// A file bload_array reads without ending the program: readable, with its
// 7-byte header (0xFD first) and a length that is not negative.
bool bsaved_file_usable(const std::string& path);
// The generation stamp of the id-to-name caches.
extern std::string name_cache_generation;
void renew_name_cache_generation();

// ---- Map lumps --------------------------------------------------------------------------
// The scripts' record (the map parts' are in gamedata/needs_debug.h).
extern LumpReloadPart lump_reload_scripts;
// Which map a lump name belongs to and its part letter; false when it is
// not one of this game's map lumps.
bool parse_map_lump_name(const std::string& base, const std::string& extension, int32_t& map,
                         char& letter);
bool try_reload_map_lump(const std::string& base, const std::string& extension);
bool try_reload_global_npcs(const std::string& name);
void reload_MAP_lump();
void reloadmap_gmap_no_tilesets();
void reloadmap_tilemap_and_tilesets(bool merge);
void reloadmap_passmap(bool merge);
void reloadmap_foemap();
void reloadmap_zonemap();
void reloadmap_npcl(bool merge);
void reloadmap_npcd();
bool check_map_size_for_reload(const std::string& letter, const std::string& description);
// The general-map-data words that name tilesets.
bool is_tileset_gmap_word(int word);

// ---- Merging ------------------------------------------------------------------------------
struct TileMap;
void MergeTilemap(TileMap& live, const std::string& new_lump, const std::string& backup);
void MergeTilemaps(std::vector<TileMap>& live, const std::string& new_lump,
                   const std::string& backup);
// The merge branch of reloadmap_npcl.
void merge_npc_instances(const std::string& new_lump, const std::string& backup);

// ---- The live preview menu ---------------------------------------------------------------
std::string reload_policy_caption(int32_t mode);
struct LivePreviewItem {
  std::string caption;
  std::string help;
  int32_t code = 0;
  bool disabled = false;
};
// The items as the menu shows them now.
std::vector<LivePreviewItem> build_live_preview_items();
// Carries out an activated item's action (codes 1, 2, 100 to 110); false
// for "Exit".
bool live_preview_activate(int32_t code);
// One tick of the integer editor (left/right, typed digits, minus,
// Backspace) on a policy item's mode within its range; true when it changed,
// false for other codes.
bool live_preview_edit_policy(int32_t code);
void live_preview_menu();

// ---- Scripts, general data, heroes and the vehicle ---------------------------------------
void reload_scripts(bool forced);
extern bool script_reload_dont_tell;
void reload_gen_lump();
void reload_heroes_reld();
void reload_vehicle_in_use();
