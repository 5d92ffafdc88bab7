// Words for slices in messages: type names, the one-line description of a
// slice, its path from the root, the error helpers every slice operation and
// script command reports a misused slice through, and a dump of a tree into
// the debug log. None of these fail: a null slice gets a fixed text.
#pragma once
#include <string>

struct Slice;

// "Special" ... "Line" for codes 1 to 13, else "Unknown".
std::string SliceTypeNameByCode(int code);
// The compact names ("Specl", "Cont", ...); "" for code 0 and unknown codes.
std::string SliceTypeShortName(int code);
// The name of the slice's type; null logs "SliceTypeName null ptr" and gives
// "<null ptr>".
std::string SliceTypeName(Slice* slice);

// "Sprite slice 12 (sprite)": type name, " slice", the handle slot if any and
// the lookup code's name in brackets if any. The short form is
// "Sprite 12:sprite" (at most 12 characters of the code's name).
// Null gives "(invalid slice)".
std::string DescribeSlice(Slice* slice, bool short_form = false);
// "/Container(root)[2]/Text": each ancestor's type and code name, and the
// index among its siblings (templates counted) of every slice below the root.
std::string SlicePath(Slice* slice);

// Reports message about slice at the error level, with every "$SL" replaced
// by the slice's description (or the description and a blank in front when
// the message has none). The slice is the report's context.
void slice_error(Slice* slice, const std::string& message, int level);
// "Attempt to treat <description> (at <path>) as a <type name>", level 5.
void report_slice_type_err(Slice* slice, int expected_type);

// Writes slice, its subtree and the siblings after it to the debug log, one
// error-marked line a slice, indent blanks plus one per depth.
void SliceDebugDump(Slice* slice, int indent = 0);
