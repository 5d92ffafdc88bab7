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

namespace Reload {
struct Node;
}

// The value for UI colour k when stored data lacks it: UI colours 18 to 59
// copy an earlier colour (or box style 0's background) or take the guess
// for pal. Colours 0 to 17 are always stored: asking for one is logged and
// answered with the guess.
int32_t FillMissingUIColor(int k, const UIColors& colours, const BoxStyles& boxes,
                           const RGBcolor pal[256]);
// Applies one "forpalette" node of the general settings' "uicolors": the UI
// colours and box styles it gives; colours it does not give are filled as
// above, box styles it does not give are kept.
void LoadUIColorsNode(Reload::Node* node, UIColors& colours, BoxStyles& boxes,
                      const RGBcolor pal[256]);
// Master palette palnum into master_palette, then its UI colours and box
// styles into uilook and boxlook.
void load_master_and_uicolors(int palnum);

// The built-in look, in force before a game is opened: the built-in master
// palette shown, its default UI colours and box styles, the default font
// installed, text in UI colour 13 on background 0.
void reset_default_gfx();

// Entries 0 to the end of pals from "defpal<type>.bin" in the working
// folder (entries past the end of the file read as 0), or guessed when the
// file cannot be opened.
void load_default_palettes(int sprite_type, std::span<int32_t> pals);
// The default palette of each sprite of a type as the game's definitions
// give it; -1 for sprites no definition names. Sprite numbers outside pals
// are skipped.
void guess_default_palettes(int sprite_type, std::span<int32_t> pals);
