// A stand-in "sprite slice" for playing animations without the slice tree:
// a Frame array with a current frame, an AnimationSet, and a record of the
// properties and tweens the player asked for. Shared by the animation tests,
// the anim-trace command of enginetool and the animation benchmark.
//
//   AnimOwner owner(frames, set);
//   AnimationState state(owner.slice());
//   anim_owner_install();
//   state.start_by_name("walk down", 0); state.tick(); owner.frameid();
#pragma once
#include <string>
#include <vector>

#include "gfx/animation.h"
#include "gfx/frame.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"

struct AnimOwner {
  Frame* frames = nullptr;       // not owned; null: the owner is no sprite
  AnimationSet* set = nullptr;   // not owned
  int index = 0;
  std::vector<std::string> props;   // "key=value" of each property set
  std::vector<int> tween_times;     // elapsed ms of each tween step

  AnimOwner() = default;
  AnimOwner(Frame* f, AnimationSet* s) : frames(f), set(s) {}
  Slice* slice() { return reinterpret_cast<Slice*>(this); }
  int frameid() const { return frames ? frames[index].frameid : -1; }

  static AnimOwner* of(Slice* s) { return reinterpret_cast<AnimOwner*>(s); }
  static AnimOwner* of(SpriteSliceData* s) { return reinterpret_cast<AnimOwner*>(s); }
};

namespace anim_owner_detail {

inline SpriteSliceData* sprite_data(Slice* s) {
  AnimOwner* o = AnimOwner::of(s);
  return o && o->frames ? reinterpret_cast<SpriteSliceData*>(o) : nullptr;
}
inline AnimationSet* animset(Slice* s) { return s ? AnimOwner::of(s)->set : nullptr; }
inline int frameid(SpriteSliceData* d, Slice*) { return AnimOwner::of(d)->frameid(); }
inline void set_frame(SpriteSliceData* d, Slice*, int index) {
  AnimOwner* o = AnimOwner::of(d);
  if (index >= 0 && index < o->frames->arraylen) o->index = index;
}
inline int set_frameid(SpriteSliceData* d, Slice*, int id, bool exact) {
  AnimOwner* o = AnimOwner::of(d);
  const int index = frameid_to_frame_index(o->frames, id, exact);
  if (index >= 0) o->index = index;
  return index;
}
inline std::string value_text(Reload::Node* value) {
  if (!value) return "(none)";
  switch (Reload::GetNodeType(value)) {
    case Reload::rltInt: return std::to_string(Reload::GetInteger(value));
    case Reload::rltString: return Reload::GetString(value);
    case Reload::rltFloat: return std::to_string(Reload::GetFloat(value));
    default: return "null";
  }
}
inline void set_prop(Slice* s, const std::string& key, Reload::Node* value) {
  AnimOwner::of(s)->props.push_back(key + "=" + value_text(value));
}
// Runs while the elapsed time lies within the keyframes' span (two or more).
inline bool tween_step(Slice* s, Reload::Node* op, int elapsed) {
  AnimOwner::of(s)->tween_times.push_back(elapsed);
  int count = 0;
  int64_t first = 0, last = 0;
  for (Reload::Node* k = Reload::FirstChild(op, "keyframe"); k;
       k = Reload::NextSibling(k, "keyframe")) {
    if (count++ == 0) first = Reload::GetInteger(k);
    last = Reload::GetInteger(k);
  }
  return count >= 2 && elapsed >= first && elapsed <= last;
}

}  // namespace anim_owner_detail

inline void anim_owner_install() {
  namespace d = anim_owner_detail;
  AnimationOwnerOps ops;
  ops.sprite_data = d::sprite_data;
  ops.animset = d::animset;
  ops.frameid = d::frameid;
  ops.set_frame = d::set_frame;
  ops.set_frameid = d::set_frameid;
  ops.set_prop = d::set_prop;
  ops.tween_step = d::tween_step;
  set_animation_owner_ops(ops);
}
