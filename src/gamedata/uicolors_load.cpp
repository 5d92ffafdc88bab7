// A game's UI colours and box styles: from the general settings document,
// from "uicolors.bin", or the defaults matched to the palette; and the
// colours that stored data lacks.
#include <algorithm>
#include <string>

#include "core/debuglog.h"
#include "gamedata/palettes.h"
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "storage/filelayer.h"
#include "storage/folders.h"   // isfile
#include "storage/reload.h"

using namespace Reload;

namespace {

// Where a colour that stored data lacks comes from, UI colours 18 to 59: the
// UI colour it copies, kGuessed, or kBoxZeroBackground.
constexpr int kGuessed = -1;
constexpr int kBoxZeroBackground = -2;
// A rule may only copy a colour with a lower number, as 26 copies 18 and 31 copies 19: the tables
// are filled in ascending order, so the source is ready by then.
constexpr int kMissingRule[60 - 18] = {
    5,  3,  4,  13, 1,  16, 1,  2,  18, 4,  4,  6,  6,  19, 19, 8,  8,  7,  8,   // 18..36
    kGuessed, 13, 13, kGuessed, 13, 13,                                           // 37..42
    kGuessed, kGuessed, kGuessed, kGuessed, kGuessed, kGuessed, kGuessed,         // 43..49
    kGuessed, kGuessed, kGuessed, kGuessed,                                       // 50..53
    2,  3,  5,  8,  7,  kBoxZeroBackground,                                       // 54..59
};

// "uicolors.bin" holds UI colours 0 to 17, then (background, edge) of each
// box style, then each box style's border.
constexpr int kStoredUIColours = 18;
// 18 + 30 + 15 = 63 words, or 126 bytes, the current size of record kind 7.
constexpr int kRecordWords = kStoredUIColours + 15 * 2 + 15;

// Matches a whole scratch table to the palette and takes one entry, so the caller's colours are
// not overwritten.
int32_t guessed_colour(int k, const RGBcolor pal[256]) {
  UIColors guess{};
  GuessDefaultUIColors(pal, guess);
  return guess[size_t(k)];
}

// Record `number` of "uicolors.bin"; a record that is short or past the end
// of the file reads as zeros.
void read_uicolors_record(int number, UIColors& colours, BoxStyles& boxes,
                          const RGBcolor pal[256]) {
  int32_t words[kRecordWords] = {};
  int fh = 0;
  if (OPENFILE(working_file("uicolors.bin"), FOR_BINARY | ACCESS_READ, fh) == FILE_OK) {
    // The stored size sets the distance between records. If it is 0, nothing is read and the words
    // stay zero.
    const int record_bytes = std::max(0, int(getbinsize(7)));
    uint8_t bytes[kRecordWords * 2] = {};
    // Of longer records only the first 126 bytes are read, while the offset still steps by their
    // full length.
    const int want = std::min<int>(record_bytes, sizeof bytes);
    // File positions count from 1: record 2 of 126 bytes starts at 253.
    if (want > 0) file_read(fh, int64_t(number) * record_bytes + 1, bytes, want);
    lazyclose(fh);
    for (int i = 0; i < kRecordWords; ++i)
      words[i] = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  }
  for (int i = 0; i < kStoredUIColours; ++i) colours[size_t(i)] = words[i];
  // Box style 2, for example, has its background in word 22, its edge in word 23 and its border in
  // word 50.
  for (int j = 0; j < 15; ++j) {
    boxes[size_t(j)].bgcol = words[kStoredUIColours + 2 * j];
    boxes[size_t(j)].edgecol = words[kStoredUIColours + 2 * j + 1];
    boxes[size_t(j)].border = words[kStoredUIColours + 30 + j];
  }
  // Must come after the box styles, since colour 59 copies the background of box 0.
  for (int k = kStoredUIColours; k < 60; ++k)
    colours[size_t(k)] = FillMissingUIColor(k, colours, boxes, pal);
}

}  // namespace

// Returns the colour and leaves storing it to the caller. A copied colour is taken from colours as
// it is now, so its source must already be filled in.
int32_t FillMissingUIColor(int k, const UIColors& colours, const BoxStyles& boxes,
                           const RGBcolor pal[256]) {
  if (k < 0 || k >= 60) {
    debug("FillMissingUIColor: no UI colour " + std::to_string(k));
    return 0;
  }
  // The rule table starts at colour 18; lower numbers would index before it, so they are guessed
  // from the palette.
  if (k < kStoredUIColours) {
    debug("FillMissingUIColor was called for old ui color " + std::to_string(k));
    return guessed_colour(k, pal);
  }
  const int rule = kMissingRule[k - kStoredUIColours];
  if (rule == kGuessed) return guessed_colour(k, pal);
  if (rule == kBoxZeroBackground) return boxes[0].bgcol;
  return colours[size_t(rule)];
}

// If a colour or box number occurs twice, the later node wins. Box styles that the node does not
// mention keep what boxes held on entry.
void LoadUIColorsNode(Node* node, UIColors& colours, BoxStyles& boxes, const RGBcolor pal[256]) {
  // Kept apart from the colours because 0 is a valid colour and cannot mark a missing one.
  bool given[60] = {};
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    const std::string name = NodeName(child);
    if (name == "uilook") {
      const int64_t i = GetInteger(child);
      if (i < 0 || i >= 60) {
        debug("uilook out of range (" + std::to_string(i) + ")");
        continue;
      }
      colours[size_t(i)] = int32_t(GetChildInteger(child, "col"));
      given[i] = true;
    } else if (name == "boxlook") {
      const int64_t j = GetInteger(child);
      if (j < 0 || j >= 15) {
        debug("boxlook out of range (" + std::to_string(j) + ")");
        continue;
      }
      BoxStyle& box = boxes[size_t(j)];
      box.bgcol = int32_t(GetChildInteger(child, "bgcol"));
      box.edgecol = int32_t(GetChildInteger(child, "edgecol"));
      box.border = int32_t(GetChildInteger(child, "border"));
    } else {
      debug("loading:2816, in LoadUIColorsNode: unexpected node node:/" + name);
    }
  }
  // Waits until every child is read, so that a copy sees its source whatever the order of the
  // nodes: without a uilook 54, colour 54 takes the final value of colour 2.
  for (int k = 0; k < 60; ++k)
    if (!given[k]) colours[size_t(k)] = FillMissingUIColor(k, colours, boxes, pal);
}

// The settings document comes first, then "uicolors.bin", then the defaults. A document without an
// entry for this palette falls through to the other two.
void LoadUIColors(UIColors& colours, BoxStyles& boxes, int palnum, const RGBcolor pal[256]) {
  if (Node* settings = GetChildByName(get_general_reld(), "uicolors")) {
    for (Node* child = FirstChild(settings); child; child = NextSibling(child)) {
      if (NodeName(child) != "forpalette") {
        debug("loading:2756, in LoadUIColors: unexpected node uic:/" + NodeName(child));
        continue;
      }
      if (GetInteger(child) == palnum) {
        LoadUIColorsNode(child, colours, boxes, pal);
        // The first entry for the palette is used; later ones with the same number are not looked
        // at.
        return;
      }
    }
  }
  // gen[79] itself is still accepted as a palette number.
  if (palnum < 0 || palnum > gen[79] || !isfile(working_file("uicolors.bin"))) {
    DefaultUIColors(pal, colours, boxes);
    return;
  }
  read_uicolors_record(palnum, colours, boxes, pal);
}

// The palette has to be loaded first, because missing colours are matched against its entries.
void load_master_and_uicolors(int palnum) {
  loadpalette(master_palette, palnum);
  LoadUIColors(uilook, boxlook, palnum, master_palette);
}
