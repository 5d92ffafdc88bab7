// The built-in look before a game is opened, and the default palette numbers
// of a whole sprite type.
#include <algorithm>
#include <string>
#include <vector>

#include "core/needs_backends.h"   // setpal
#include "core/needs_gamedata.h"   // loaditemdata
#include "gamedata/enemy_records.h"
#include "gamedata/hero_defs.h"
#include "gamedata/heroes_document.h"
#include "gamedata/item_defs.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/names.h"        // read_attack_record
#include "gamedata/palettes.h"
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "gfx/font.h"
#include "gfx/text.h"              // textcolor
#include "storage/filelayer.h"
#include "storage/folders.h"    // isfile
#include "storage/reload.h"

namespace {

constexpr int kHeroSprites = 0;
constexpr int kSmallEnemySprites = 1, kLargeEnemySprites = 3;
constexpr int kWalkaboutSprites = 4;
constexpr int kWeaponSprites = 5;
constexpr int kAttackSprites = 6;

// Enemy records: the battle picture, its palette and its size (0..2).
constexpr int kEnemyPictureWord = 53, kEnemyPaletteWord = 54, kEnemySizeWord = 55;

// A later definition naming the same sprite wins; sprites past the array
// are nobody's business here.
void name_palette(std::span<int32_t> pals, int32_t sprite, int32_t palette) {
  if (sprite >= 0 && size_t(sprite) < pals.size()) pals[size_t(sprite)] = palette;
}

void guess_hero_palettes(std::span<int32_t> pals, bool walkabouts) {
  HeroesDocument heroes(false);
  const auto name = [&](const HeroDef& hero) {
    if (walkabouts) name_palette(pals, hero.walk_pic, hero.walk_pal);
    else name_palette(pals, hero.battle_pic, hero.battle_pal);
  };
  // A hero the count names but nothing stores is a new definition, the same
  // for every such id: made once, it still names its sprite in its turn.
  const HeroDef blank;
  for (int id = 0; id <= gen[35]; ++id) {
    if (!heroes.has_record(id)) {
      name(blank);
      continue;
    }
    HeroDef hero;
    heroes.load(hero, id);
    name(hero);
  }
}

void guess_enemy_palettes(std::span<int32_t> pals, int sprite_type) {
  std::vector<int32_t> words(size_t(getbinsize(11) / 2), 0);
  if (words.size() <= size_t(kEnemySizeWord)) words.resize(kEnemySizeWord + 1, 0);
  for (int id = 0; id <= gen[36]; ++id) {
    read_enemy_record(words, id, false);
    if (words[kEnemySizeWord] + 1 == sprite_type)
      name_palette(pals, words[kEnemyPictureWord], words[kEnemyPaletteWord]);
  }
}

// The NPC definitions of every map. A map without an "n" lump defines
// nothing (the reader would stand a new definition in for it).
void guess_npc_palettes(std::span<int32_t> pals) {
  for (int map = 0; map <= gen[0]; ++map) {
    const std::string file = maplumpname(map, "n");
    if (!isfile(file)) continue;
    NPCDefPool pool;
    loadnpcd(file, pool, false);
    for (const NPCDef& def : pool) name_palette(pals, def.words[npcd_picture], def.words[npcd_palette]);
  }
}

void guess_weapon_palettes(std::span<int32_t> pals) {
  Reload::Doc* doc = Reload::loaddocument(working_file("items.reld"), Reload::optQuietIfMissing);
  for (int id = 0; id <= gen[82]; ++id) {
    ItemDef item;
    loaditemdata(item, id, doc);
    if (item.eqslots[0]) name_palette(pals, item.wep_pic, item.wep_pal);
  }
  if (doc) Reload::FreeDocument(doc);
}

// Attack records name their picture in word 0 and its palette in word 1;
// one past the stored records reads as zeros without being read.
void guess_attack_palettes(std::span<int32_t> pals) {
  std::vector<int32_t> words(2, 0);
  const int32_t stored = stored_attack_records();
  for (int attack = 0; attack <= gen[34]; ++attack) {
    if (attack < stored) read_attack_record(words, attack);
    else std::fill(words.begin(), words.end(), 0);
    name_palette(pals, words[0], words[1]);
  }
}

}  // namespace

void reset_default_gfx() {
  default_master_palette(master_palette);
  setpal(master_palette);
  DefaultUIColors(master_palette, uilook, boxlook);
  get_default_game_font(game_font_bits);
  setfont(game_font_bits);
  textcolor(uilook[13], 0);
}

void load_default_palettes(int sprite_type, std::span<int32_t> pals) {
  int fh = 0;
  if (OPENFILE(working_file("defpal" + std::to_string(sprite_type) + ".bin"),
               FOR_BINARY | ACCESS_READ, fh) != FILE_OK) {
    guess_default_palettes(sprite_type, pals);
    return;
  }
  std::vector<uint8_t> bytes(pals.size() * 2, 0);
  if (!bytes.empty()) file_read(fh, 1, bytes.data(), int64_t(bytes.size()));
  lazyclose(fh);
  // Entries past the end of the file stay 0.
  for (size_t r = 0; r < pals.size(); ++r)
    pals[r] = int16_t(uint16_t(bytes[2 * r] | (bytes[2 * r + 1] << 8)));
}

void guess_default_palettes(int sprite_type, std::span<int32_t> pals) {
  std::fill(pals.begin(), pals.end(), -1);
  if (sprite_type == kHeroSprites) {
    guess_hero_palettes(pals, false);
  } else if (sprite_type >= kSmallEnemySprites && sprite_type <= kLargeEnemySprites) {
    guess_enemy_palettes(pals, sprite_type);
  } else if (sprite_type == kWalkaboutSprites) {
    guess_hero_palettes(pals, true);
    guess_npc_palettes(pals);
  } else if (sprite_type == kWeaponSprites) {
    guess_weapon_palettes(pals);
  } else if (sprite_type == kAttackSprites) {
    guess_attack_palettes(pals);
  }
}
