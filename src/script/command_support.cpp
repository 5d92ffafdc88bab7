#include "script/command_support.h"

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "game/main_loop_requests.h"
#include "gamedata/maps/tilesetdata.h"
#include "script/needs_menus.h"

void set_preference_bit(int bit, int value) {
  // The option words hold bits 0 to 63; anything else is a caller's bug and
  // must not reach another general-data word.
  if (!bounds_check_arg(bit, 0, 63, "general option bit")) return;
  if (bit < 16) setbit(gen, 101, bit, value);
  else if (bit < 48) setbit(gen, 177, bit - 16, value);
  else setbit(gen, 222, bit - 48, value);
}

void request_textbox(int32_t box) {
  textbox_request = box;
  if (preference_bit(34) && textbox_request >= 1) {
    script_show_textbox_now(textbox_request);
    textbox_request = 0;
  }
}

int32_t animated_tile_now(int32_t tile, std::span<const TileAnimState, 2> animations) {
  if (tile >= 208) tile = tile - 208 + animations[1].cycle;
  if (tile >= 160) tile = tile - 160 + animations[0].cycle;
  return tile;
}

int32_t platform_capability() { return -1; }
