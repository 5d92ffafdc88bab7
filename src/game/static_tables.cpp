// The fixed caption and name tables.
#include "game/static_tables.h"

#include "core/version.h"

namespace {

// Taking the array by reference lets N be deduced, so the count follows the list when a caption is
// added. The table keeps only a pointer, so the array has to outlive it, as the static ones below
// do.
template <size_t N>
constexpr CaptionTable table(int first, const char* const (&captions)[N]) {
  return CaptionTable{first, captions, int(N)};
}

// In these lists the position is the meaning: a caption's index plus the table's first value is
// the setting it names. Inserting one in the middle would shift the captions after it to other
// values.
const char* const kHoriz[] = {"Left", "Center", "Right", "Both"};
const char* const kVert[] = {"Top", "Center", "Bottom", "Both"};
const char* const kBorder[] = {"None", "Line"};
const char* const kTrans[] = {"Solid", "Fuzzy", "Hollow", "Blend (transparent)"};
const char* const kAutoSort[] = {"None",         "by custom order", "by Y",
                                 "by top edge",  "by center Y",     "by bottom edge",
                                 "by custom then Y"};
const char* const kFillMode[] = {"Full", "Horizontal", "Vertical"};
const char* const kCover[] = {"NO", "Horizontal", "Vertical", "Full"};
const char* const kDirection[] = {"Up", "Right", "Down", "Left"};
const char* const kBlendMode[] = {"Normal", "Add", "Multiply"};
const char* const kDither[] = {"Dither", "Less dither", "No dithering"};
const char* const kFileKind[] = {"nonexistent", "a file", "a directory", "a special file",
                                 "unreadable"};

}  // namespace

// These tables are built from constants alone, so they are ready before any run-time
// initialisation in other source files can use them.
const CaptionTable HorizCaptions = table(0, kHoriz);
const CaptionTable VertCaptions = table(0, kVert);
// Starts at -2, so -2 gives "None" and -1 gives "Line". For 0 the index is 2, outside the table,
// and at() returns an empty text while at_or_number() returns "0".
const CaptionTable BorderCaptions = table(-2, kBorder);
const CaptionTable TransCaptions = table(0, kTrans);
const CaptionTable AutoSortCaptions = table(0, kAutoSort);
const CaptionTable FillModeCaptions = table(0, kFillMode);
const CaptionTable CoverCaptions = table(0, kCover);
const CaptionTable DirectionCaptions = table(0, kDirection);
const CaptionTable BlendModeCaptions = table(0, kBlendMode);
const CaptionTable DitherCaptions = table(0, kDither);
const CaptionTable FileKindCaptions = table(0, kFileKind);

// Container, Sprite, Text, Rectangle, Line, Ellipse, Scroll, Select, Grid, Panel.
const std::array<int, 10> editable_slice_types = {2, 4, 5, 3, 13, 8, 9, 10, 7, 11};
// The array size is fixed at 7 in the header too; with fewer names the remaining elements would be
// null pointers.
const std::array<const char*, 7> handle_kind_names = {"zone", "NPC",       "unrecognised", "menu",
                                                      "menu item", "slice", "ERROR"};

std::string editor_version_text() { return std::string(version_product) + " Editor version wip"; }
