// Text codes expanded through a whole slice tree.
#include "core/needs_slices.h"
#include "core/textcodes.h"
#include "slices/slice.h"
#include "slices/types/text_slice.h"

// Walks a slice tree depth first, parents before children, and rewrites the text of its Text
// slices with their codes expanded.
void embedslicetext(Slice* slice, int save_slot, bool from_template, EmbedSliceCodeCallback callback,
                    void* arg1, void* arg2, void* arg3) {
  if (!slice) return;
  if (slice->SliceType == slText) {
    if (TextSliceData* dat = GetTextSliceData(slice)) {
      // The text is kept here before ChangeTextSlice receives the expanded form, so later calls
      // expand the original codes again.
      if (from_template && dat->s_orig.empty()) dat->s_orig = dat->s;
      const std::string& source = from_template ? dat->s_orig : dat->s;
      const std::string expanded = embed_text_codes(source, save_slot, callback, arg1, arg2, arg3);
      ChangeTextSlice(slice, expanded);
    }
  }
  for (Slice* child = slice->FirstChild; child; child = child->NextSibling)
    embedslicetext(child, save_slot, from_template, callback, arg1, arg2, arg3);
}
