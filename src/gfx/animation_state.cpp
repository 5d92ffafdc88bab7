// The animation player: one AnimationState per animated slice, stepped once
// per tick through the operations of the animation it plays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_slices.h"
#include "core/strutil.h"
#include "gfx/animation.h"
#include "gfx/animation_owner_state.h"
#include "storage/reload.h"

namespace {

// Restarts and switches allowed within one tick before a wait; more means
// the animation can never wait and would hang the tick.
constexpr int32_t LOOP_BUDGET = 10;

AnimationSet* slice_animset(Slice* owner) { return get_slice_own_animset(owner, false); }

}  // namespace

namespace animation_owner_state {

AnimationOwnerOps default_owner_ops() {
  AnimationOwnerOps ops;
  // The slice records are the slice tree's: it says which slices are
  // sprites, and frame operations act only on those.
  ops.sprite_data = sprite_slice_data_of;
  ops.animset = slice_animset;
  ops.frameid = sprite_slice_frameid;
  ops.set_frame = sprite_slice_set_frame;
  ops.set_frameid = sprite_slice_set_frameid;
  ops.set_prop = set_slice_prop_from_node;
  ops.tween_step = apply_slice_keyframes;
  return ops;
}

AnimationOwnerOps owner_ops = default_owner_ops();

}  // namespace animation_owner_state

using animation_owner_state::owner_ops;

namespace {

int64_t child_int(Reload::Node* op, const char* name) { return Reload::GetChildInteger(op, name); }

// The animation named by "name" or "name variant" in the owner's set.
Animation* find_for_owner(Slice* owner, const std::string& text) {
  std::string name, variant;
  split_at_first(text, name, variant);
  AnimationSet* set = owner_ops.animset(owner);
  if (!set) return nullptr;
  int best = 0;
  return set->find_animation(name, variant, best);
}

}  // namespace

// get_animation_framerate acts as milliseconds per tick here: were it 55, 110 ms would give 2
// ticks, and 20 ms would round to 0 and be raised to 1.
int32_t anim_ms_to_ticks(int64_t ms) {
  if (ms <= 0) return 0;
  // nearbyint follows the default rounding mode: halves go to even.
  const double ticks = std::nearbyint(static_cast<double>(ms) / get_animation_framerate());
  return static_cast<int32_t>(std::clamp(ticks, 1.0, 2147483647.0));
}

AnimationState::AnimationState(const AnimationState& other)
    : owner(other.owner),
      anim(other.anim),
      op(other.op),
      entering(other.entering),
      ticks(other.ticks),
      loops_left(other.loops_left),
      loop_budget(other.loop_budget) {
  if (anim) anim->refcount += 1;
}

AnimationState& AnimationState::operator=(const AnimationState& other) {
  if (this == &other) return *this;
  if (other.anim) other.anim->refcount += 1;
  if (anim) anim->dereference();
  owner = other.owner;
  anim = other.anim;
  op = other.op;
  entering = other.entering;
  ticks = other.ticks;
  loops_left = other.loops_left;
  loop_budget = other.loop_budget;
  return *this;
}

AnimationState::~AnimationState() {
  if (anim) anim->dereference();
}

void AnimationState::stop() {
  if (anim) anim->dereference();
  anim = nullptr;
  ticks = 0;
  // op pointed into the released animation's ops, which may be gone now.
  op = nullptr;
}

// With loops above 0 the animation plays that many times, and a negative value goes on without
// end. 0 acts like 1 when the operations simply run out, but a "repeat" operation then restarts
// without limit.
Animation* AnimationState::start(Animation* animation, int loops) {
  ticks = 0;
  entering = true;
  loops_left = loops;
  loop_budget = LOOP_BUDGET;
  // The new reference is taken before the old one goes, so that restarting
  // the animation being played cannot free it in between.
  if (animation) animation->refcount += 1;
  if (anim) anim->dereference();
  anim = animation;
  op = animation ? Reload::FirstChild(animation->ops) : nullptr;
  return animation;
}

Animation* AnimationState::start_by_name(const std::string& text, int loops) {
  return start(find_for_owner(owner, text), loops);
}

// Runs one operation, first wrapping back to the start when the last one is behind. ticks should
// be 0 whenever op changes, because the next operation counts its own time from there.
AnimStepResult AnimationState::step() {
  if (!anim) return animStepError;
  if (!op) {
    loop_budget -= 1;
    if (loops_left == 0 || loops_left == 1) return animStepFinished;
    if (!Reload::FirstChild(anim->ops)) return animStepFinished;
    if (loops_left > 0) loops_left -= 1;
    op = Reload::FirstChild(anim->ops);
  }

  auto advance = [this]() {
    op = Reload::NextSibling(op);
    return animStepAdvanced;
  };

  const int64_t opcode = Reload::GetInteger(op);
  switch (opcode) {
    case animOpWait:
    case animOpWaitMS:
      // Counting comes before the test, so a wait of 2 ticks returns waiting at 1 and 2, and the
      // third call moves on, letting the next operation run in that same tick.
      ticks += 1;
      if (ticks <= anim_ms_to_ticks(child_int(op, "ms"))) return animStepWaiting;
      ticks = 0;
      return advance();

    case animOpFrame:
      if (SpriteSliceData* sprite = owner_ops.sprite_data(owner))
        owner_ops.set_frame(sprite, owner, static_cast<int>(child_int(op, "frame")));
      return advance();

    case animOpRepeat:
      if (loops_left > 0) {
        loops_left -= 1;
        if (loops_left == 0) return animStepFinished;
      }
      op = Reload::FirstChild(anim->ops);
      loop_budget -= 1;
      return animStepAdvanced;

    case animOpSetOffset:
    case animOpAddOffset:
      return advance();

    case animOpFrameGroup: {
      SpriteSliceData* sprite = owner_ops.sprite_data(owner);
      if (!sprite) return advance();
      if (entering) {
        const int64_t first_id = child_int(op, "framegroup") * 100;
        if (first_id < INT32_MIN || first_id > INT32_MAX ||
            owner_ops.set_frameid(sprite, owner, static_cast<int>(first_id), true) < 0)
          return advance();
      }
      ticks += 1;
      if (ticks <= anim_ms_to_ticks(child_int(op, "ms"))) return animStepWaiting;
      const int current = owner_ops.frameid(sprite, owner);
      // At 2 ticks per frame with ids 100 and 101, 100 shows for ticks 1 and 2, 101 for 3 and 4,
      // and on the fifth the missing 102 ends the group. ticks restarts at 1 because the current
      // tick already counts for the new frame.
      if (current < INT32_MAX && owner_ops.set_frameid(sprite, owner, current + 1, true) >= 0) {
        ticks = 1;
        return animStepWaiting;
      }
      ticks = 0;
      return advance();
    }

    case animOpSetProp:
      owner_ops.set_prop(owner, Reload::GetChildString(op, "key"),
                         Reload::GetChildByName(op, "value"));
      return advance();

    case animOpSwitchAnim: {
      const std::string text =
          Reload::GetChildString(op, "anim") + " " + Reload::GetChildString(op, "variant");
      Animation* found = find_for_owner(owner, text);
      // Switching to the animation already playing goes on to the next operation instead of
      // restarting it. A target that is not found is null here, so start clears anim and the next
      // step returns animStepError.
      if (found == anim) return advance();
      const int32_t budget = loop_budget;
      start(found, -1);
      // start refills the budget; restoring the old one less 1 makes two animations that switch to
      // each other without waiting run out.
      loop_budget = budget - 1;
      return animStepAdvanced;
    }

    case animOpTween: {
      // Elapsed time is taken before ticks grows, so the tween's first step is at 0 ms.
      const int64_t elapsed = int64_t{ticks} * get_animation_framerate();
      if (owner_ops.tween_step(owner, op, static_cast<int>(std::min<int64_t>(elapsed, INT32_MAX)))) {
        ticks += 1;
        return animStepWaiting;
      }
      ticks = 0;
      return advance();
    }

    case -1:
      return advance();

    default:
      showbug("bad animation opcode " + Reload::NodeName(op) + " " + std::to_string(opcode) +
              " in '" + anim->name + "'");
      return animStepError;
  }
}

// Steps go on within one tick until something waits, and a wait refills the budget. An endless
// animation of just a "frame" operation never waits, so its tenth restart uses up the budget and
// the loop ends.
bool AnimationState::run() {
  while (loop_budget > 0) {
    switch (step()) {
      case animStepError:
        stop();
        return false;
      case animStepWaiting:
        loop_budget = LOOP_BUDGET;
        // Cleared so that the next tick continues a frame group rather than setting its first
        // frame again.
        entering = false;
        return true;
      case animStepAdvanced:
        entering = true;
        break;
      case animStepFinished:
        stop();
        return true;
    }
  }
  // anim can be null here, when a switch to a missing animation spent the last of the budget.
  debug("animation '" + (anim ? anim->name : std::string()) + "' got stuck in an infinite loop");
  stop();
  return false;
}

bool AnimationState::tick() {
  if (!anim) return false;
  // The tick on which the animation ends still gives true; the next one finds no anim and gives
  // false.
  return run();
}
