// Stand-ins for the slice types and slice properties by name that are not
// built yet: queries answer "none", operations log that they are not
// available.
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_slices.h"

void ChangeTextSlice(Slice*, const std::string&, int, int, int, int, int) {
  NOT_YET("ChangeTextSlice");
}
void set_slice_prop_from_node(Slice*, const std::string&, Reload::Node*) {
  NOT_YET("set_slice_prop_from_node");
}
bool apply_slice_keyframes(Slice*, Reload::Node*, int) {
  NOT_YET("apply_slice_keyframes");
  return false;
}
int sprite_slice_frameid(SpriteSliceData*, Slice*) {
  NOT_YET("sprite_slice_frameid");
  return -1;
}
void sprite_slice_set_frame(SpriteSliceData*, Slice*, int) { NOT_YET("sprite_slice_set_frame"); }
int sprite_slice_set_frameid(SpriteSliceData*, Slice*, int, bool) {
  NOT_YET("sprite_slice_set_frameid");
  return -1;
}

