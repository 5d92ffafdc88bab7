// Type names, descriptions and paths of slices, the slice error helpers and
// the tree dump.
#include "slices/slice_diagnostics.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/typedarray.h"
#include "core/xypair.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"
#include "slices/slice_lookup_codes.h"

namespace {

// Turns slices into text for error messages and the debug log. Type codes index two parallel name
// tables; the description and the path are built on those names, and slice_error and
// report_slice_type_err put them into popups. The dump walks a tree and logs the fields of each
// slice on a line of its own. Null slices get a fixed text from the naming functions, so the error
// helpers can be called with one.
constexpr const char* kTypeNames[] = {
    "Unknown", "Special", "Container", "Rectangle", "Sprite", "Text",   "Map",
    "Grid",    "Ellipse", "Scroll",    "Select",    "Panel",  "Layout", "Line",
};
// Indexed by the same codes as kTypeNames. A new type needs an entry at its code in both tables,
// since known_type admits codes up to slLastType.
constexpr const char* kShortTypeNames[] = {
    "",     "Specl", "Cont",  "Rect",  "Sprite", "Text",   "Map",
    "Grid", "Ellps", "Scrol", "Selct", "Panel",  "Layout", "Line",
};

// Guards the table lookups: a code outside the range would read past the arrays.
bool known_type(int code) { return code >= slSpecial && code <= slLastType; }

}  // namespace

std::string SliceTypeNameByCode(int code) { return known_type(code) ? kTypeNames[code] : "Unknown"; }

std::string SliceTypeShortName(int code) {
  return known_type(code) ? kShortTypeNames[code] : "";
}

std::string SliceTypeName(Slice* slice) {
  if (!slice) {
    debug("SliceTypeName null ptr");
    return "<null ptr>";
  }
  return SliceTypeNameByCode(slice->SliceType);
}

std::string DescribeSlice(Slice* slice, bool short_form) {
  if (!slice) return "(invalid slice)";
  std::string text;
  if (short_form) {
    text = SliceTypeShortName(slice->SliceType);
    if (slice->TableSlot) text += " " + std::to_string(slice->TableSlot);
    // A code name of 15 characters loses its last 3; a shorter one is kept whole.
    if (slice->Lookup) text += ":" + SpecialLookupCodeName(slice->Lookup).substr(0, 12);
  } else {
    text = SliceTypeName(slice) + " slice";
    if (slice->TableSlot) text += " " + std::to_string(slice->TableSlot);
    if (slice->Lookup) text += " (" + SpecialLookupCodeName(slice->Lookup) + ")";
  }
  return text;
}

std::string SlicePath(Slice* slice) {
  if (!slice) return "";
  // Built from the root down without recursion: trees read from game files
  // can be deep.
  std::vector<Slice*> chain;
  for (Slice* walk = slice; walk; walk = walk->Parent) chain.push_back(walk);
  std::reverse(chain.begin(), chain.end());
  std::string path;
  for (Slice* step : chain) {
    // The index stands before the slash and so reads like a subscript on the parent: "[2]/Text" is
    // the Text child with index 2. The root has no parent and gets none.
    if (step->Parent) path += "[" + std::to_string(SliceIndexAmongSiblings(step, true)) + "]";
    path += "/" + SliceTypeName(step);
    if (step->Lookup) path += "(" + SpecialLookupCodeName(step->Lookup) + ")";
  }
  return path;
}

void slice_error(Slice* slice, const std::string& message, int level) {
  static const std::string kPlaceholder = "$SL";
  const std::string description = DescribeSlice(slice);
  std::string text;
  bool replaced = false;
  size_t from = 0;
  // Copies the message piece by piece. For "bad $SL here" the mark is at 4, so "bad " and the
  // description are added and the search resumes at 7. Inserted text is not searched again, so a
  // "$SL" inside a description stays as it is.
  for (size_t at; (at = message.find(kPlaceholder, from)) != std::string::npos;
       from = at + kPlaceholder.size()) {
    text += message.substr(from, at - from) + description;
    replaced = true;
  }
  text += message.substr(from);
  // Replaces the plain copy made above: "has no parent" becomes, say, "Text slice has no parent".
  if (!replaced) text = description + " " + message;
  report_error_popup(text, level, "", slice);
}

void report_slice_type_err(Slice* slice, int expected_type) {
  report_error_popup("Attempt to treat " + DescribeSlice(slice) + " (at " + SlicePath(slice) +
                         ") as a " + SliceTypeNameByCode(expected_type),
                     errError);
}

namespace {

std::string dump_line(Slice* slice, int indent) {
  // A negative indent counts as 0; cast directly to size_t it would ask for an enormous string.
  std::string line(static_cast<size_t>(std::max(indent, 0)), ' ');
  line += SliceTypeName(slice);
  if (slice->Protect) line += " (P)";
  line += " lookup:" + SpecialLookupCodeName(slice->Lookup);
  line += " tableslot:" + std::to_string(slice->TableSlot);
  line += " pos:" + xypair_str(XYPair{slice->X, slice->Y});
  line += " size:" + xypair_size_str(XYPair{slice->Width, slice->Height});
  if (slice->TableSlot)
    line += " handle:" + std::to_string(plotslice_handle_of_slot(slice->TableSlot));
  if (slice->Template) line += " template";
  if (!slice->Visible) line += " visible:false";
  if (slice->Extra) {
    const int length = array_length(slice->Extra);
    line += " extra(len=" + std::to_string(length) + "): ";
    const int32_t* values = static_cast<const int32_t*>(slice->Extra);
    // Lists at most ten values, while len gives the full count: an array of 25 shows len=25 and
    // the values 0 to 9.
    for (int i = 0; i < std::min(length, 10); ++i)
      line += " " + std::to_string(i) + ":" + std::to_string(values[i]);
  }
  return line;
}

}  // namespace

void SliceDebugDump(Slice* slice, int indent) {
  // Siblings in a loop, children by recursion: the depth of the stack is the
  // depth of the tree, not its width.
  for (; slice; slice = slice->NextSibling) {
    slice_table_entry_valid(slice);
    debug(dump_line(slice, indent));
    // A slice without children passes null, and the loop in that call then does nothing.
    SliceDebugDump(slice->FirstChild, indent + 1);
  }
}
