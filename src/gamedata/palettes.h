// Master palettes of a game and the built-in ones, the UI colours and box
// styles that go with a palette, and the default 16-colour palette of each
// sprite record. What the core calls (default_master_palette, loadpalette,
// DefaultUIColors, LoadUIColors, getdefaultpal, uilook, boxlook) is declared
// in core/needs_gamedata.h; this header adds the rest.
#pragma once
#include <cstdint>
#include <span>

#include "core/needs_gamedata.h"

// The built-in master palette as 0xRRGGBB (alpha 0), in force before a game
// is opened. default_master_palette writes it into a palette.
extern const int32_t builtin_master_palette_rgb[256];

// The defaults for games of data format 7 or older: as DefaultUIColors with
// the old fixed column.
void OldDefaultUIColors(const RGBcolor pal[256], UIColors& colours, BoxStyles& boxes);
// All 60 UI colours set to the entries of pal nearest to their guess targets.
void GuessDefaultUIColors(const RGBcolor pal[256], UIColors& colours);
// The 15 box styles' background and edge set to the nearest entries of pal
// to their guess targets; borders 0 unless keep_borders.
void GuessDefaultBoxStyles(const RGBcolor pal[256], BoxStyles& boxes, bool keep_borders);

// The old ".mas" lump's colours (768 words of red, green, blue, 0..63) to a
// palette: v * 4 + 3, except that 0 stays 0; alpha 255.
void convert_vga_palette(std::span<const int32_t> source, RGBcolor pal[256]);
