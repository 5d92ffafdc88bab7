// The map overview: a minimap of the whole current map, centred on the
// page, with a blinking marker on one tile. It stays until any key.
#include <cmath>
#include <vector>

#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "game/caterpillar.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/needs_game.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/minimap.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_activate.h"
#include "menus/needs_game.h"

namespace {

constexpr int kGenOpenSound = 173, kGenCloseSound = 174, kGenTrueColour = 235;
constexpr int kUISelected = 3;
constexpr int kNewPress = 4;

// An index past the end of gen reads as 0, so a short gen gives the 8-bit branch below instead of
// an out-of-range read.
int32_t gen_word(size_t i) { return i < gen.size() ? gen[i] : 0; }

void restore_page_depth() {
  if (gen_word(kGenTrueColour) != 0) switch_to_32bit_vpages();
  else switch_to_8bit_vpages();
}

}  // namespace

void minimap_screen(XYPair pos) {
  // Has to come before vpage_frame is called, so that the frame drawn on belongs to the page at
  // its new depth; every way out then goes through restore_page_depth.
  if (gen_word(kGenMinimapAlgorithm) == minimapSmooth) switch_to_32bit_vpages();
  std::vector<TileMap*> layers;
  for (TileMap& layer : maptiles) layers.push_back(&layer);
  const std::vector<TilesetData*> tilesets(maptilesets.begin(), maptilesets.end());
  // The marker code below multiplies tile positions by zoom, so it relies on create_minimap to
  // replace this -1 with the size of a tile in pixels.
  int32_t zoom = -1;
  // create_minimap reports a map it cannot draw itself.
  Frame* image = layers.size() <= tilesets.size() && !layers.empty()
                     ? create_minimap(layers, tilesets, &passmap, zoom, gen_word(kGenMinimapAlgorithm))
                     : nullptr;
  Frame* page = vpage_frame(vpage);
  if (!image || !page) {
    frame_unload(&image);
    restore_page_depth();
    return;
  }
  // Halves round to the even number: a 320 wide page and a 101 wide image give 109.5, so x is 110,
  // while a 103 wide image gives 108.5 and x is 108.
  const int32_t x = int32_t(std::nearbyint((page->w - image->w) / 2.0));
  const int32_t y = int32_t(std::nearbyint((page->h - image->h) / 2.0));
  edgeboxstyle(x - 2, y - 2, image->w + 4, image->h + 4, 0, vpage, false);
  frame_draw(image, nullptr, x, y, false, page);
  // The image can go before the loop, because each tick repaints only the marker and the map stays
  // on the page.
  frame_unload(&image);
  menu_sound(gen_word(kGenOpenSound));

  // Pixels become tiles of 20, rounded to the nearest, so a hero between two tiles gets one
  // marker: x 50 is 2.5 and gives tile 2, x 70 is 3.5 and gives tile 4.
  const int32_t tx = int32_t(std::nearbyint(pos.x / 20.0)), ty = int32_t(std::nearbyint(pos.y / 20.0));
  const int32_t mx = x + tx * zoom, my = y + ty * zoom;
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  setkeys();
  int toggle = 0;
  while (true) {
    setwait(speedcontrol);
    setkeys();
    play_time_tick();
    // Flips between 1 and 0, so the marker starts in the selected colour and changes to colour 0
    // every other tick.
    toggle ^= 1;
    rectangle(mx, my, zoom, zoom, toggle ? uilook[kUISelected] : 0, vpage);
    setvispage(vpage);
    dowait();
    if (any_key_scancode(true, false, kNewPress)) break;
  }
  setkeys();
  menu_sound(gen_word(kGenCloseSound));
  restore_page_depth();
}

void minimap_screen() { minimap_screen(XYPair{herox(0), heroy(0)}); }
