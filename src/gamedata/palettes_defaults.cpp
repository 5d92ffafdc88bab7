// The built-in look before a game is opened, and the default palette numbers
// of a whole sprite type.
#include <algorithm>
#include <string>
#include <vector>

#include "core/needs_backends.h"   // setpal
#include "core/standin.h"
#include "gamedata/names.h"        // read_attack_record
#include "gamedata/palettes.h"
#include "gamedata/working_files.h"
#include "gfx/font.h"
#include "gfx/text.h"              // textcolor
#include "storage/filelayer.h"

namespace {

constexpr int kAttackSprites = 6;

// Attack records name their picture in word 0 and its palette in word 1.
void guess_attack_palettes(std::span<int32_t> pals) {
  std::vector<int32_t> words(2, 0);
  for (int attack = 0; attack <= gen[34]; ++attack) {
    read_attack_record(words, attack);
    const int32_t sprite = words[0];
    if (sprite >= 0 && size_t(sprite) < pals.size()) pals[size_t(sprite)] = words[1];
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
  if (sprite_type == kAttackSprites) {
    guess_attack_palettes(pals);
  } else if (sprite_type >= 0 && sprite_type < kAttackSprites) {
    // Heroes, enemies, items and map NPCs name their sprites' palettes in
    // definitions this library does not read yet.
    NOT_YET("guess_default_palettes of heroes, enemies, walkabouts and weapons");
  }
}
