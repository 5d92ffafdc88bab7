// What the map's mouse controls ask of the text box on screen.
#include "backends/needs_game.h"
#include "menus/textbox.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"

int32_t textbox_choices_flag() { return txt.box.has_choices; }

// A click only picks a choice when it lands on the choice box; a box built
// without one (or no box at all) takes any click.
bool textbox_choice_box_accepts(XYPair screen_point) {
  Slice* choice_box = txt.slices ? LookupSlice(SL_TEXTBOX_CHOICE_BOX, txt.slices) : nullptr;
  return !choice_box || SliceCollidePoint(choice_box, screen_point.x, screen_point.y) != 0;
}
