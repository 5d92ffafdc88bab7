// The palettes of the graphics layer: the master, draw and display palettes,
// the reference-counted 16-colour palettes with their cache by palette
// number and their lump, sprite/palette pairs, and small palette services.
//
// Every colour a drawing call takes is an index into one 256-colour palette.
// The master palette is what the game (and its scripts) asked for; the draw
// palette is what drawing and colour matching really use; the display
// palette is what goes to the back end with each presented 8-bit page.
// Installing a palette (setpal, setdrawpalette: core/needs_backends.h) keeps
// the three and the nearest-colour index (gfx/colormatch.h) in step.
//
// Main thread only; nothing here is locked.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/needs_backends.h"  // BackendPalette, setpal, palette_normal...
#include "core/needs_gfx.h"       // RGBcolor, master_palette, Frame

// ---------------------------------------------------------------------------
// The three palettes

// master_palette[256] is declared in core/needs_gfx.h.

// The palette in force for drawing: 8-bit pixels become 32-bit colours
// through it and every nearest-colour search of the drawing code runs
// against it. Changed only through setpal / setdrawpalette / fades.
extern RGBcolor draw_palette[256];

// The palette handed to the back end with each presented 8-bit page; fades
// step it. Its ownership word (entry 256 of the 257) is 0: the system owns
// it, and it is set to 0 again before every presentation.
extern BackendPalette display_palette;

// True (-1) when the 1,024 bytes of `saved` differ from draw_palette, else 0.
int draw_palette_changed(const RGBcolor saved[256]);

// The lowest colour code of colour settings: -60 .. -1 name UI colours,
// 0 .. 255 palette entries.
constexpr int lowest_color_code() { return -60; }

// ---------------------------------------------------------------------------
// 16-colour palettes

struct Palette16 {
  // Valid entries of col: 16 from the palette lump, 1..256 from index lists,
  // 256 for the identity palettes of blending.
  int32_t numcolors = 16;
  // Holders; the cache counts as one. -4321 just before the record is freed.
  int32_t refcount = 1;
  // Palette number while the record belongs to the cache, else -1.
  int32_t palnum = -1;
  // Master-palette index of colour 0, 1, ...; zero at and beyond numcolors.
  uint8_t col[256] = {};
};

// A blank palette: 16 colours, all 0; refcount 1, palnum -1.
Palette16* palette16_new();
// numcolors = indices.size(), col(i) = low byte of indices[i]. More than 256
// indices are refused (level 8) with a null result.
Palette16* palette16_new_from_indices(std::span<const int32_t> indices);
// Palette num read straight from the palette file, never through the cache;
// null for a negative num (level 8), a file that does not open or a num
// beyond the file's last palette.
Palette16* palette16_load_pal_uncached(const std::string& filename, int num);
// The normal way to get a palette; the caller owns one reference to the
// result. A negative num means the default palette of record spriteid of
// sprite type autotype (autotype -2: null at once); a palette beyond the
// cache gives a blank palette ("failed to load palette " logged when
// expect_exists).
Palette16* palette16_load(int num, int autotype = 0, int spriteid = 0, bool expect_exists = true);
// One more reference; null passes through; a dead record (count <= 0) is
// reported at level 8 and gives null.
Palette16* palette16_reference(Palette16* pal);
// Drops the holder's reference and nulls *pal. Uncached palettes are freed
// at the last reference; cached ones never are (the cache holds one), and a
// release too many is reported as "Too many frees of " + description.
void palette16_unload(Palette16** pal);
// "<Palette16 num=3 numcolors=16 refc=2 1,2,...,16>", or "'(null)'".
std::string palette16_describe(const Palette16* pal);

// The cache by palette number: after a fill every element 0..size-1 is
// non-null and has palnum equal to its index.
extern std::vector<Palette16*> palette16_cache;
// Frees what only the cache holds (others are logged as leaks and let go),
// then empties the cache.
void palette16_empty_cache();
// Reads every palette of the palette lump that the cache does not hold yet.
void palette16_fill_cache();
// Empty, then fill; logged when it took more than 0.1 s.
void palette16_reload_cache();
// Rereads palette num into its cached record (every holder sees the new
// colours); a num beyond the cache fills the cache instead.
void palette16_update_cache(int num);

// Recolours pal in place against the draw palette. color is 0xRRGGBB;
// mode 0 mixes (v * scale * (1 - amount) + t * amount), mode 1 multiplies,
// any other mode gives black; each result becomes its nearest draw-palette
// index.
void palette16_mix_color(Palette16* pal, int32_t color, double amount, int mode,
                         double scale = 1.0);

// Reads the header of an open palette file: the current layout (first word
// 4444: headersize 16, numpals = last + 1) or the old one (headersize 7,
// numpals 100). A current header whose file length disagrees is logged.
// Always true.
bool read_pal_header(int fh, int& numpals, int& headersize);

// ---------------------------------------------------------------------------
// Sprites with their palettes

// A sprite's Frame array with the Palette16 to draw it with; both counted
// references, either may be null.
struct GraphicPair {
  Frame* sprite = nullptr;
  Palette16* pal = nullptr;
};
// unload_sprite_and_pal (pair), which releases both, is in gfx/frame.h.

// ---------------------------------------------------------------------------
// Master palette services

// The path of a graphics file of the current game: a bare extension ("pal")
// gives the lump path + "." + ext, a file name ("heroes.rgfx") the working
// folder + name. With no game loaded the same in the built-in "defaultgfx"
// data folder ("quendaro." + ext); "" when that folder is not found.
std::string graphics_file(const std::string& name);

// Entries first..last (clamped to 0..255) of the master palette become grey:
// round(0.3 r + 0.59 g + 0.11 b) in all three channels; alpha kept.
void greyscalepal(int first, int last);

// For each i up to the smaller of map's and srcpal's last index: a map(i)
// that already names an entry (>= firstindex) of destpal with srcpal(i)'s
// exact red, green and blue is kept, else it becomes the nearest entry
// firstindex..255 of destpal (0 when firstindex > 255).
void find_palette_mapping(std::span<const RGBcolor> srcpal, const RGBcolor destpal[256],
                          std::span<int32_t> map, int firstindex);

// ---------------------------------------------------------------------------
// Palette override: modal tools and notifications that must be readable
// whatever a script did to the palette. Overrides nest; only the outermost
// enter and leave change the screen. Left through restore_post_flash_palette
// (core/needs_backends.h), and pop_gfxio_state.

struct PaletteOverrideState {
  int32_t depth = 0;
  int32_t saved_normal = -1;   // palette_normal at the outermost enter
  RGBcolor saved_flash{};      // flash_colour at the outermost enter
};
extern PaletteOverrideState palette_override;

// Raises the depth; on 0 -> 1 saves the flash state and shows the engine's
// palette while a game runs (ensure_engine_palette), else master_palette.
void enter_palette_override();
// Shows the game's current master palette from its lump, with its UI
// colours, without changing master_palette.
void ensure_engine_palette();
