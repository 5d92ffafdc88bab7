// Keyframe tracks: a property's value given at a few times, blended between
// them. The animation player's "tween" operation plays one track, asking
// once per tick for the track's value at the time elapsed.
#include <cstdint>
#include <string>

#include "storage/reload_scratch.h"   // interpolate_node_value
#include "slices/slice.h"
#include "slices/slice_props.h"
#include "storage/reload.h"

void set_slice_prop_interpolated(Slice* slice, const std::string& property, double fraction,
                                 Reload::Node* a, Reload::Node* b) {
  // The core's interpolation builds the temporary value node and hands it
  // back to set_slice_prop_from_node.
  interpolate_node_value(slice, property, fraction, a, b);
}

bool apply_slice_keyframes(Slice* slice, Reload::Node* track, int time) {
  Reload::Node* first = Reload::FirstChild(track, "keyframe");
  if (!first) return false;
  const std::string property = Reload::GetChildString(track, "key");
  Reload::Node* second = Reload::NextSibling(first, "keyframe");
  // A track of one keyframe, or a time before the track starts, holds the
  // first value; neither is a track still running.
  if (!second || time < Reload::GetInteger(first)) {
    set_slice_prop_from_node(slice, property, Reload::GetChildByName(first, "value"));
    return false;
  }
  for (Reload::Node* a = first, *b = second; b; a = b, b = Reload::NextSibling(b, "keyframe")) {
    const int64_t time_a = Reload::GetInteger(a);
    const int64_t time_b = Reload::GetInteger(b);
    if (time_a <= time && time <= time_b) {
      // Differences in doubles: times read from a file may span more than
      // a 64-bit integer holds. Equal times (or times too close to tell
      // apart as doubles) give the first keyframe.
      const double span = static_cast<double>(time_b) - static_cast<double>(time_a);
      const double fraction =
          span > 0 ? (static_cast<double>(time) - static_cast<double>(time_a)) / span : 0.0;
      set_slice_prop_interpolated(slice, property, fraction, Reload::GetChildByName(a, "value"),
                                  Reload::GetChildByName(b, "value"));
      return true;
    }
  }
  // Past the last keyframe: the track is over.
  return false;
}
