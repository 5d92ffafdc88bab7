// The master, draw and display palettes, the palette override, and the
// small master-palette services.
#include "gfx/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/needs_game.h"      // game_lump_prefix, current_master_palette
#include "core/needs_gamedata.h"  // loadpalette, LoadUIColors, uilook, boxlook
#include "gfx/colormatch.h"
#include "storage/folders.h"      // workingdir, finddatadir

RGBcolor master_palette[256];
RGBcolor draw_palette[256];
BackendPalette display_palette;
PaletteOverrideState palette_override;

int draw_palette_changed(const RGBcolor saved[256]) {
  return std::memcmp(saved, draw_palette, sizeof draw_palette) != 0 ? -1 : 0;
}

namespace {

std::string join_folder(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') return folder + "/" + name;
  return folder + name;
}

}  // namespace

std::string graphics_file(const std::string& name) {
  const bool extension_only = name.find('.') == std::string::npos;
  if (!game_lump_prefix.empty()) {
    return extension_only ? game_lump_prefix + "." + name : join_folder(workingdir, name);
  }
  // No game: the built-in default graphics. A missing folder is not worth an
  // error screen here; callers treat "" as "nothing to load".
  const std::string folder = finddatadir("defaultgfx", false);
  if (folder.empty()) return "";
  return extension_only ? join_folder(folder, "quendaro." + name) : join_folder(folder, name);
}

void greyscalepal(int first, int last) {
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, 0, 255);
  for (int i = first; i <= last; ++i) {
    RGBcolor& c = master_palette[i];
    const double grey = std::nearbyint(0.3 * c.r + 0.59 * c.g + 0.11 * c.b);
    const uint8_t v = uint8_t(std::clamp(grey, 0.0, 255.0));
    c.r = c.g = c.b = v;
  }
}

void find_palette_mapping(std::span<const RGBcolor> srcpal, const RGBcolor destpal[256],
                          std::span<int32_t> map, int firstindex) {
  const size_t n = std::min(map.size(), srcpal.size());
  for (size_t i = 0; i < n; ++i) {
    const RGBcolor& want = srcpal[i];
    const int32_t m = map[i];
    if (m >= 0 && m <= 255 && m >= firstindex && destpal[m].r == want.r &&
        destpal[m].g == want.g && destpal[m].b == want.b)
      continue;
    map[i] = nearest_palette_colour(destpal, want.r, want.g, want.b, firstindex);
  }
}

void ensure_engine_palette() {
  RGBcolor pal[256];
  loadpalette(pal, current_master_palette);
  LoadUIColors(uilook, boxlook, current_master_palette, pal);
  setpal(pal);
}

void enter_palette_override() {
  if (++palette_override.depth != 1) return;
  palette_override.saved_normal = palette_normal;
  palette_override.saved_flash = flash_colour;
  // A game is running exactly while it has a master palette number.
  if (current_master_palette >= 0) {
    ensure_engine_palette();
  } else {
    setpal(master_palette);
  }
}

