// The remaining game-data writers, each the inverse of a reader: UI colours
// and box styles, animations in tree documents, tile animations and the
// default palettes of sprites. (Text boxes are written by the menus' own
// writer; gamedata/needs_menus.h.) The distribution settings reader is
// declared in core/needs_gamedata.h.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/needs_gamedata.h"  // UIColors, BoxStyles, DistribState

struct AnimationSet;
struct TileAnimPattern;
namespace Reload {
struct Node;
}

// The colours and box styles of master palette `palette` into the general
// document's "uicolors" (its "forpalette" node, made when missing; the
// document is written back) and into record `palette` of "uicolors.bin".
// A palette outside 0..gen(79) is reported (level 8) and nothing written.
// A pass over many palettes passes write_document false and writes the
// document once at its end (save_general_reld).
void SaveUIColors(const UIColors& colours, const BoxStyles& boxes, int palette,
                  bool write_document = true);
// Replaces node's children by 60 "uilook" and 15 "boxlook" nodes.
void SaveUIColorsNode(const UIColors& colours, const BoxStyles& boxes, Reload::Node* node);

// "_animations" under parent with one "anim" per animation of the set.
void save_animations(Reload::Node* parent, AnimationSet* set);

// The two patterns of tileset as records 2 x tileset and 2 x tileset + 1 of
// ".tap"; each pattern's carried values become tileset, 48 and 1.
void save_tile_animations(int32_t tileset, std::span<TileAnimPattern, 2> patterns);

// "defpal<sprite_type>.bin": words 0..last of palettes.
void savedefaultpals(int sprite_type, std::span<const int32_t> palettes, int last);

// Fills state from a "distrib" node; unknown children are logged.
void load_distrib_state(DistribState& state, Reload::Node* node);
