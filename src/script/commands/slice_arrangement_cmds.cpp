// The settings of Grid, Ellipse, Scroll, Select, Panel and Line slices.
#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/needs_script.h"
#include "core/rounding.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/slice_args.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"

namespace {

// Turns a script's truth value into -1 or 0, so 5 becomes -1. The conversion matters for
// ChangePanelSlice, where -2 in a flag's place means "leave it alone": a raw -2 from a script
// would otherwise be taken for that marker instead of for true.
int32_t as_flag(int32_t value) { return value != 0 ? -1 : 0; }

// The slice of argument 0 when it has the type, and its data.
template <typename Data>
Data* data_arg(Slice*& slice, int32_t type, Data* (*get)(Slice*)) {
  // Sets the caller's pointer as well as returning the data. Setters that go through a Change
  // function use the data pointer merely as proof of the type and then pass the slice on; getters
  // read the data directly. On null the getters leave command_result as it was.
  slice = typed_slice_arg(0, type);
  return slice ? get(slice) : nullptr;
}

GridSliceData* grid(Slice*& s) { return data_arg(s, slGrid, GetGridSliceData); }
EllipseSliceData* ellipse(Slice*& s) { return data_arg(s, slEllipse, GetEllipseSliceData); }
ScrollSliceData* scroll(Slice*& s) { return data_arg(s, slScroll, GetScrollSliceData); }
SelectSliceData* select(Slice*& s) { return data_arg(s, slSelect, GetSelectSliceData); }
PanelSliceData* panel(Slice*& s) { return data_arg(s, slPanel, GetPanelSliceData); }
LineSliceData* line(Slice*& s) { return data_arg(s, slLine, GetLineSliceData); }

// ---- Grid ---------------------------------------------------------------------------------

void cmd_setgridcolumns() {
  Slice* s;
  // The rows come first in ChangeGridSlice, as cmd_setgridrows shows, so the 0 fills the place of
  // the rows while the columns change.
  if (grid(s)) ChangeGridSlice(s, 0, command_arg(1));
}
void cmd_getgridcolumns() {
  Slice* s;
  if (GridSliceData* d = grid(s)) command_result = d->cols;
}
void cmd_setgridrows() {
  Slice* s;
  if (grid(s)) ChangeGridSlice(s, command_arg(1));
}
void cmd_getgridrows() {
  Slice* s;
  if (GridSliceData* d = grid(s)) command_result = d->rows;
}
void cmd_setgridshown() {
  Slice* s;
  // Written straight into the data, with no Change call; it is stored as -1 or 0 and read back as
  // 1 or 0.
  if (GridSliceData* d = grid(s)) d->show = as_flag(command_arg(1));
}
void cmd_getgridshown() {
  Slice* s;
  if (GridSliceData* d = grid(s)) command_result = d->show ? 1 : 0;
}

// ---- Ellipse ------------------------------------------------------------------------------

void cmd_setellipseborder() {
  Slice* s;
  if (ellipse(s) && valid_colour_code(command_arg(1))) ChangeEllipseSlice(s, command_arg(1));
}
void cmd_setellipsefill() {
  Slice* s;
  // The -999 holds the border's place and leaves that colour alone. It lies outside the -60..255
  // that valid_colour_code lets through, so no script colour can be mistaken for it.
  if (ellipse(s) && valid_colour_code(command_arg(1))) ChangeEllipseSlice(s, -999, command_arg(1));
}
void cmd_getellipseborder() {
  Slice* s;
  if (EllipseSliceData* d = ellipse(s)) command_result = d->bordercol;
}
void cmd_getellipsefill() {
  Slice* s;
  if (EllipseSliceData* d = ellipse(s)) command_result = d->fillcol;
}

// ---- Scroll and Select -----------------------------------------------------------------------

void cmd_setscrollstyle() {
  Slice* s;
  if (scroll(s) && bounds_check_arg(command_arg(1), 0, 14, "box style ID", "", serrBadOp))
    ChangeScrollSlice(s, command_arg(1));
}
void cmd_getscrollstyle() {
  Slice* s;
  if (ScrollSliceData* d = scroll(s)) command_result = d->style;
}
void cmd_setscrolldepth() {
  Slice* s;
  // The -1 keeps the style. cmd_setscrollstyle accepts 0 to 14, so a style from a script never
  // equals this marker.
  if (scroll(s)) ChangeScrollSlice(s, -1, command_arg(1));
}
void cmd_getscrolldepth() {
  Slice* s;
  if (ScrollSliceData* d = scroll(s)) command_result = d->check_depth;
}
void cmd_scrolltochild() {
  Slice* s = slice_arg(0);
  // Argument 1 is looked up only once argument 0 has given a slice, so a bad first handle doesn't
  // bring a second report.
  Slice* descendant = s ? slice_arg(1) : nullptr;
  if (descendant) ScrollToChild(s, descendant, command_arg(2) != 0);
}
void cmd_setselectindex() {
  Slice* s;
  if (SelectSliceData* d = select(s)) d->index = command_arg(1);
}
void cmd_getselectindex() {
  Slice* s;
  if (SelectSliceData* d = select(s)) command_result = d->index;
}

// ---- Panel ----------------------------------------------------------------------------------

void cmd_getpanelvertical() {
  Slice* s;
  if (PanelSliceData* d = panel(s)) command_result = d->vertical ? 1 : 0;
}
void cmd_setpanelvertical() {
  Slice* s;
  if (panel(s)) ChangePanelSlice(s, as_flag(command_arg(1)));
}
void cmd_getpanelprimary() {
  Slice* s;
  if (PanelSliceData* d = panel(s)) command_result = d->primary;
}
void cmd_setpanelprimary() {
  Slice* s;
  // The check lets through just 0 and 1, which also keeps out -1, the value that leaves the
  // primary child unchanged in the calls below.
  if (panel(s) && bounds_check_arg(command_arg(1), 0, 1, "panel child index", "", serrBound))
    ChangePanelSlice(s, -2, command_arg(1));
}
void cmd_getpanelpercent() {
  Slice* s;
  // The clamp bounds the result to 0..100 even when the stored fraction lies outside 0..1. Halves
  // go to the even number: 0.125 gives 12.5 and then 12, while 0.375 gives 37.5 and then 38.
  if (PanelSliceData* d = panel(s))
    command_result = round_half_even_int32(std::clamp(d->percent, 0.0, 1.0) * 100.0);
}
void cmd_setpanelpercent() {
  Slice* s;
  // Out of range percentages are clamped without a report: 150 is stored as 1.0 and -5 as 0.0. The
  // clamp also keeps negative fractions out of a place where -1.0 means "no change".
  if (panel(s)) ChangePanelSlice(s, -2, -1, -1, std::clamp(command_arg(1), 0, 100) * 0.01);
}
void cmd_getpanelpixels() {
  Slice* s;
  if (PanelSliceData* d = panel(s)) command_result = d->pixels;
}
void cmd_setpanelpixels() {
  Slice* s;
  if (panel(s)) ChangePanelSlice(s, -2, -1, command_arg(1));
}
void cmd_getpanelpadding() {
  Slice* s;
  if (PanelSliceData* d = panel(s)) command_result = d->padding;
}
void cmd_setpanelpadding() {
  Slice* s;
  if (panel(s)) ChangePanelSlice(s, -2, -1, -1, -1.0, command_arg(1));
}
void cmd_getpanelsizebychild() {
  Slice* s;
  if (PanelSliceData* d = panel(s)) command_result = d->size_by_child ? 1 : 0;
}
void cmd_setpanelsizebychild() {
  Slice* s;
  // The settings go in the order vertical, primary, pixels, percent, padding, size by child. Their
  // "no change" values are -2, -1, -1, -1.0 and -1 for the five before this one; a value in the
  // wrong place would alter another setting.
  if (panel(s)) ChangePanelSlice(s, -2, -1, -1, -1.0, -1, as_flag(command_arg(1)));
}

// ---- Line -----------------------------------------------------------------------------------

void cmd_getlinecolour() {
  Slice* s;
  if (LineSliceData* d = line(s)) command_result = d->col;
}
void cmd_setlinecolour() {
  Slice* s;
  LineSliceData* d = line(s);
  // The data pointer is tested first, so the colour is checked, and perhaps reported, only for a
  // slice that is really a Line.
  if (d && valid_colour_code(command_arg(1))) d->col = command_arg(1);
}

}  // namespace

// All these functions have the same signature, so the compiler can't catch a swapped pair. Take
// care with the order: the Grid, Ellipse, Scroll and Select setters have lower numbers than their
// getters, while for Panel and Line the getter comes first.
void register_slice_arrangement_commands() {
  register_command(455, cmd_setgridcolumns);
  register_command(456, cmd_getgridcolumns);
  register_command(457, cmd_setgridrows);
  register_command(458, cmd_getgridrows);
  register_command(459, cmd_setgridshown);
  register_command(460, cmd_getgridshown);
  register_command(512, cmd_setellipseborder);
  register_command(513, cmd_setellipsefill);
  register_command(514, cmd_getellipseborder);
  register_command(515, cmd_getellipsefill);
  register_command(590, cmd_setscrollstyle);
  register_command(591, cmd_getscrollstyle);
  register_command(592, cmd_setscrolldepth);
  register_command(593, cmd_getscrolldepth);
  register_command(594, cmd_scrolltochild);
  register_command(583, cmd_setselectindex);
  register_command(584, cmd_getselectindex);
  register_command(608, cmd_getpanelvertical);
  register_command(609, cmd_setpanelvertical);
  register_command(610, cmd_getpanelprimary);
  register_command(611, cmd_setpanelprimary);
  register_command(612, cmd_getpanelpercent);
  register_command(613, cmd_setpanelpercent);
  register_command(614, cmd_getpanelpixels);
  register_command(615, cmd_setpanelpixels);
  register_command(616, cmd_getpanelpadding);
  register_command(617, cmd_setpanelpadding);
  register_command(807, cmd_getpanelsizebychild);
  register_command(808, cmd_setpanelsizebychild);
  register_command(663, cmd_getlinecolour);
  register_command(664, cmd_setlinecolour);
}
