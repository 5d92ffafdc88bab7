// What the core, storage and graphics libraries ask of the game data
// (src/gamedata): the general data, UI colours, palettes and a few record
// readers. The game-data library defines all of this.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/needs_gfx.h"
#include "core/xypair.h"

namespace Reload {
struct Node;
struct Doc;
}
struct ItemDef;

// ---- General data ----------------------------------------------------------------

// The game's general data: 500 elements, indices 0..499, all 0 until a game
// is loaded; read and written by index (gen[205]). Words the core reads: 5
// password version, 7.. the stored edit password, 26..33, 83, 84, 100, 220
// highest sprite records, 89 number of elements, 101/177/178/222.. option
// bits, 173 the item-use sound, 194/195 the resolution, 205 debug mode, 221
// minimap algorithm, 233 dither setting for translucent 8-bit drawing.
constexpr int gen_length = 500;
extern std::vector<int32_t> gen;

// The current map's general data (word 5: edge mode, 1 = the map wraps),
// empty while no map is loaded, and the map's size in tiles.
extern std::vector<int32_t> gmap;
extern XYPair mapsizetiles;

// A tile layer's width and height in tiles, and its layer number (0 for the
// bottom layer or a single grid).
struct TileMap;
XYPair tilemap_size(const TileMap& tilemap);
int32_t tilemap_layernum(const TileMap& tilemap);

// The highest normal tag number: 999, or 15999 with option bit 32 (bit 0 of
// gen[178]).
int max_stat_cap();

// Bit n of the applied-fix bits of "fixbits.bin"; a bit beyond the file
// reads as false, a negative bit is reported (level 8) and reads as false.
bool getfixbit(int bit);

// ---- The general settings document ("general.reld") -------------------------------

// Its root node ("general_data"), loaded on first use; never null.
Reload::Node* get_general_reld();
// The setting at a node path below the root ("/mouse/mouse_menus"): a
// present node is true when its integer is not 0; a missing one gives
// default_value, or without one the setting's built-in default.
bool get_general_reld_bool(const std::string& path);
bool get_general_reld_bool(const std::string& path, bool default_value);
// The integer at the path, kept within the setting's limits; a missing node
// as for the boolean reader.
int32_t get_general_reld_int(const std::string& path);
int32_t get_general_reld_int(const std::string& path, int32_t default_value);

// ---- UI colours, box styles and palettes ------------------------------------

// One of the game's box styles.
struct BoxStyle {
  int32_t edgecol = 0;
  int32_t bgcol = 0;
  int32_t border = 0;   // box-border sprite set number plus one, 0 = none
};
// A palette index per UI colour number (0 "Background", 1 "Menu item"...;
// colour codes -1..-60 name them) and the 15 box styles.
using UIColors = std::array<int32_t, 60>;
using BoxStyles = std::array<BoxStyle, 15>;
extern UIColors uilook;
extern BoxStyles boxlook;

// Fills pal with the built-in default master palette.
void default_master_palette(RGBcolor pal[256]);
// Master palette palnum of the game's palettes; a negative number is logged
// and read as 0.
void loadpalette(RGBcolor pal[256], int palnum);
// The built-in UI colours and box styles, matched to pal.
void DefaultUIColors(const RGBcolor pal[256], UIColors& colours, BoxStyles& boxes);
// The UI colours and box styles that belong to master palette palnum.
void LoadUIColors(UIColors& colours, BoxStyles& boxes, int palnum, const RGBcolor pal[256]);
// The default 16-colour palette of a sprite record, or -1 when none.
int getdefaultpal(int sprite_type, int record);

// The game's font: 1024 elements in the packed font-bits layout.
extern std::vector<int32_t> game_font_bits;

// ---- Game texts and records -------------------------------------------------------

// The game's display title from its "browse.txt", else default_name.
std::string getdisplayname(const std::string& default_name);
// The packed text at words[offset]: a length word (clamped to 0..limit),
// then two characters per word from offset + 1, low byte first; "" for an
// offset outside the array, and only the characters the array holds.
std::string read_fixed_string(std::span<const int32_t> words, int offset, int limit);
// The name in hero definition id; with use_default an empty name (or a
// negative id) gives "Hero " + id.
std::string getheroname(int hero_id, bool use_default);
// Global text string `index`, cut to max_length, or default_text when the
// game has none.
std::string readglobalstring(int index, const std::string& default_text, int max_length);
// Loads item definition id; doc is an open "items.reld" or null. The record
// itself is in gamedata/item_defs.h.
void loaditemdata(ItemDef& item, int id, Reload::Doc* doc = nullptr);

// The enemy definition record: the name, then 275 values numbered by
// position 1..275 in stored order. Positions 34..97 are the elemental damage
// multipliers of elements 0..63; every other value is an integer
// (gamedata/enemy_records.h says where each is stored).
struct EnemyDef {
  static constexpr int kFirstDamage = 34;
  static constexpr int kLastValue = 275;
  std::string name;
  std::array<float, 64> element_damage;
  EnemyDef();
  // The integer at position 1..275 (not 34..97); a position outside that
  // refers to a spare slot, so a bad position never reaches other values.
  int32_t& value(int position);
  int32_t value(int position) const;

 private:
  std::array<int32_t, kLastValue + 1> values_{};
};
// Enemy id from the game's ".dt1" (source 0) or from the play-time copy
// "dt1.tmp" (any other source); an id outside the lump gives a zero record.
void load_enemy_data(EnemyDef& enemy, int id, int source);
void store_enemy_data(const EnemyDef& enemy, int id, int source);

// Animations kept in tree documents ("_animations"/"anim" nodes).
void load_animations_node(Reload::Node* parent, AnimationSet* set);
void save_animation_node(Reload::Node* parent, Animation* anim);

// The game's distribution information ("distrib.reld").
struct DistribState {
  std::string pkgname;
  std::string gamename;
  std::string author;
  std::string email;
  std::string website;
  std::string description;
  std::string more_description;
  std::string license;
  std::string copyright_year;
  std::string itch_user;
  std::string itch_gamename;
  bool itch_upload_web = false;
  int32_t steam_appid = 0;
  bool omit_readme = false;
  bool omit_license = false;
  std::vector<std::string> extra_files;
};
// Reads "distrib.reld" from the working folder into state.
void load_distrib_document(DistribState& state);
