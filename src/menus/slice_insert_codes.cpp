// The walk that expands insert codes through a slice tree, and the money
// template.
#include "menus/slice_insert_codes.h"

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/needs_slices.h"
#include "core/textcodes.h"
#include "game/game_state.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/text_slice.h"

std::string expand_insert_codes(const std::string& text, InsertCodeCallback callback,
                                void* arg1, void* arg2, void* arg3) {
  std::string result = text;
  size_t pos = 0;
  while (true) {
    const size_t start = result.find("${", pos);
    if (start == std::string::npos) break;
    // At least two characters between the braces.
    const size_t end = result.find('}', start + 4);
    if (end == std::string::npos) break;
    const std::string name = result.substr(start + 2, end - start - 2);
    const std::string code = "${" + name + "}";
    // The general answer: a letter-and-number code's value, else the code.
    std::string replacement = embed_text_codes(code);
    if (callback) callback(name, replacement, arg1, arg2, arg3);
    result.replace(start, end - start + 1, replacement);
    pos = start + replacement.size();
  }
  return result;
}

namespace {

void expand_children(Slice* slice, InsertCodeCallback callback, void* arg1, void* arg2,
                     void* arg3) {
  for (Slice* child = slice->FirstChild; child; child = child->NextSibling) {
    // A screen's own expansion leaves its planks to the plank code.
    if (child->Lookup == SL_PLANK_HOLDER) continue;
    if (child->SliceType == slText) {
      if (TextSliceData* dat = GetTextSliceData(child)) {
        if (dat->s_orig.empty()) dat->s_orig = dat->s;
        ChangeTextSlice(child, expand_insert_codes(dat->s_orig, callback, arg1, arg2, arg3));
      }
    }
    expand_children(child, callback, arg1, arg2, arg3);
  }
}

}  // namespace

void expand_slice_text_insert_codes(Slice* slice, InsertCodeCallback callback, void* arg1,
                                    void* arg2, void* arg3) {
  if (!slice) {
    debugc(errShowBug, "EXPAND_SLICE_TEXT_INSERT_CODES: null slice ptr");
    return;
  }
  expand_children(slice, callback, arg1, arg2, arg3);
}

