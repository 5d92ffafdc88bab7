// Sprite subcommands: export one sprite of a game's graphics, loaded through
// the sprite cache as the player loads it, as an 8-bit BMP (a 32-bit record
// as a 32-bit BMP).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/surface.h"
#include "storage/filelayer.h"
#include "tools/enginetool/enginetool.h"

namespace {

// Writes a 32-bit Surface as a 32-bit BMP (blue, green, red, alpha per
// pixel, alpha kept); true when written.
bool surface_export_bmp32(const std::string& filename, Surface* surf) {
  if (!surf) return false;
  if (surf->format != SURFACE_32BIT) {
    debug_at_level(errShowBug, "surface_export_bmp32 got 8bit Surface");
    return false;
  }
  int fnum = write_bmp_header(filename, surf->width, surf->height, 32);
  if (fnum < 0) return false;
  std::vector<uint8_t> row(static_cast<size_t>(surf->width) * 4, 0);
  for (int32_t y = surf->height - 1; y >= 0; --y) {
    const RGBcolor* in = surf->colors32() + static_cast<size_t>(y) * surf->pitch;
    for (int32_t x = 0; x < surf->width; ++x) {
      row[4 * x] = in[x].b;
      row[4 * x + 1] = in[x].g;
      row[4 * x + 2] = in[x].r;
      row[4 * x + 3] = in[x].a;
    }
    file_write(fnum, 0, row.data(), static_cast<int64_t>(row.size()));
  }
  return file_close(fnum) == FILE_OK;
}


bool parse_int(const std::string& text, int32_t& out) {
  try {
    size_t used = 0;
    const long v = std::stol(text, &used);
    if (used != text.size()) return false;
    out = int32_t(v);
    return true;
  } catch (...) {
    return false;
  }
}

// The BMP palette: the game's master palette 0 seen through the record's
// default 16-colour palette when its type has one.
void sprite_bmp_palette(Frame* f, int32_t type, int32_t record, RGBcolor out[256]) {
  RGBcolor master[256];
  // A folder with no master palette at all gets the built-in one rather
  // than the player's fatal "master palette missing".
  std::error_code ec;
  if (std::filesystem::exists(workingdir + "palettes.bin", ec) ||
      std::filesystem::exists(game_lump_prefix + ".mas", ec)) {
    loadpalette(master, 0);
  } else {
    default_master_palette(master);
  }
  std::copy(master, master + 256, out);
  if (!sprite_type_info(type).paletted) return;
  int32_t palnum = f->defpal;
  if (palnum < 0 && type >= 0 && type <= 8) palnum = getdefaultpal(type, record);
  if (palnum < 0) return;
  Palette16* pal = palette16_load_pal_uncached(graphics_file("pal"), palnum);
  if (!pal) return;
  for (int i = 0; i < 16; ++i) out[i] = master[pal->col[i]];
  palette16_unload(&pal);
}

// The frames side by side in one 8-bit sheet, written with the sprite's
// palette; 0, or engine_fail's code.
int export_sheet8(Frame* f, int32_t type, int32_t record, int32_t width, int32_t height,
                  const std::string& out) {
  Frame* sheet = frame_new(width, height, 1, true);
  if (!sheet)
    return engine_fail("no memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                       " sheet");
  int rc = 0;
  int32_t x0 = 0;
  for (int32_t i = 0; i < f->arraylen && rc == 0; ++i) {
    const Frame& fr = f[i];
    if (!fr.image) {
      rc = engine_fail("frame " + std::to_string(i) + " has no 8-bit image");
      break;
    }
    for (int32_t y = 0; y < fr.h; ++y)
      std::copy(fr.image + y * fr.pitch, fr.image + y * fr.pitch + fr.w,
                sheet->image + y * sheet->pitch + x0);
    x0 += fr.w;
  }
  if (rc == 0) {
    RGBcolor palette[256];
    sprite_bmp_palette(f, type, record, palette);
    frame_export_bmp8(out, sheet, palette);
  }
  frame_unload(&sheet);
  return rc;
}

// The same for a 32-bit record: a 32-bit sheet (transparent where no frame
// is) written as a 32-bit BMP.
int export_sheet32(Frame* f, int32_t width, int32_t height, const std::string& out) {
  Surface* sheet = nullptr;
  if (gfx_surfaceCreate(width, height, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &sheet) != 0 || !sheet)
    return engine_fail("no memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                       " sheet");
  for (int32_t y = 0; y < height; ++y)
    std::fill(sheet->colors32() + size_t(y) * sheet->pitch,
              sheet->colors32() + size_t(y) * sheet->pitch + width, RGBcolor{});
  int rc = 0;
  int32_t x0 = 0;
  for (int32_t i = 0; i < f->arraylen; ++i) {
    const Frame& fr = f[i];
    if (!fr.surf || fr.surf->format != SURFACE_32BIT) {
      rc = engine_fail("frame " + std::to_string(i) + " has no 32-bit image");
      break;
    }
    for (int32_t y = 0; y < fr.h; ++y) {
      const RGBcolor* row = fr.surf->colors32() + size_t(y) * fr.surf->pitch;
      std::copy(row, row + fr.w, sheet->colors32() + size_t(y) * sheet->pitch + x0);
    }
    x0 += fr.w;
  }
  if (rc == 0 && !surface_export_bmp32(out, sheet)) rc = engine_fail("could not write " + out);
  gfx_surfaceDestroy(&sheet);
  return rc;
}

int sprite_export(const EngineArgs& args) {
  int32_t type = 0, record = 0;
  if (!parse_int(args[2], type) || !parse_int(args[3], record))
    return engine_fail("TYPE and RECORD must be integers");
  std::string dir = args[0];
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  workingdir = dir + "/";
  game_lump_prefix = workingdir + args[1];

  Frame* f = frame_load(type, record);
  if (!f) return engine_fail("sprite " + args[2] + "/" + args[3] + " could not be loaded");
  int32_t width = 0, height = 0;
  for (int32_t i = 0; i < f->arraylen; ++i) {
    width += f[i].w;
    height = std::max(height, f[i].h);
  }
  int rc = 0;
  if (f->surf && f->surf->format == SURFACE_32BIT) {
    rc = export_sheet32(f, width, height, args[4]);
  } else {
    rc = export_sheet8(f, type, record, width, height, args[4]);
  }
  frame_unload(&f);
  sprite_empty_cache();
  return rc;
}

const EngineCommand sprite_export_command(
    "sprite-export",
    "DIR ARCHINYM TYPE RECORD OUT.bmp  (all frames of a sprite side by side, 8-bit with the default "
    "palette, or 32-bit for a 32-bit record)",
    5, sprite_export);

}  // namespace
