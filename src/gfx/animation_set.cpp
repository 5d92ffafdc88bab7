// AnimationSet: reference counting, lookup by name and variant along the
// inherit chain, copies, the built-in global animations and frame groups.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/spriteset.h"
#include "storage/reload.h"

namespace {

Animation** animation_slots(const AnimationSet* set) {
  return static_cast<Animation**>(set->animations);
}

// Freeing an animation that nobody else holds, as its last dereference would.
void free_animation(Animation* anim) {
  // dereference frees only when its decrement reaches exactly 0, so the count is forced to 1
  // first.
  anim->refcount = 1;
  anim->dereference();
}

}  // namespace

AnimationSet* animationset_new(const std::string& description) {
  AnimationSet* set = new AnimationSet;
  set->refcount = 1;
  set->description = description;
  return set;
}

AnimationSet* animationset_reference(AnimationSet* set) {
  if (set) set->refcount += 1;
  return set;
}

void animationset_unref(AnimationSet*& holder) {
  if (holder) holder->dereference();
  holder = nullptr;
}

void AnimationSet::dereference() {
  refcount -= 1;
  if (refcount < 0) {
    debug_at_level(errShowBug, "ANIMATIONSET.DEREFERENCE: Negative refc");
    return;
  }
  if (refcount > 0) return;
  delete_all_animations(true);
  // A leaked animation stopped the emptying: its player keeps it alive, but
  // the slots array itself goes with the set.
  if (animations) array_free(&animations);
  // Releasing the parent may free it in turn, and so on up the chain, if this set held its last
  // reference.
  animationset_unref(inherit);
  delete this;
}

int32_t AnimationSet::num_animations() const {
  return animations ? array_length(animations) : 0;
}

Animation* AnimationSet::animation_at(int index) const {
  if (index < 0 || index >= num_animations()) return nullptr;
  return animation_slots(this)[index];
}

Animation* AnimationSet::new_animation(const std::string& name, const std::string& variant) {
  Animation* anim = new Animation;
  anim->constructor(name, variant);
  if (!animations) array_new(&animations, 0, 0, &type_table_Animation_ptr);
  array_append(&animations, &anim);
  // The caller gets a borrowed pointer: the single reference belongs to the set, and a caller that
  // keeps the pointer must add its own.
  return anim;
}

// Non-strict emptying drops just the set's reference, so an animation that a player still holds
// lives on until that player lets go. Strict emptying that meets a leak returns with the earlier
// slots null and the array still allocated.
void AnimationSet::delete_all_animations(bool strict) {
  const int count = num_animations();
  for (int i = 0; i < count; ++i) {
    Animation*& slot = animation_slots(this)[i];
    if (!slot) continue;
    if (strict) {
      if (slot->refcount != 1) {
        debug_at_level(errShowBug,
                       "ANIMATIONSET.DELETE_ALL_ANIMATIONS: Leaked reference to animation");
        return;
      }
      free_animation(slot);
    } else {
      slot->dereference();
    }
    slot = nullptr;
  }
  if (animations) array_free(&animations);
}

Animation* AnimationSet::find_animation(const std::string& name, const std::string& variant,
                                        int& best) {
  Animation* found = nullptr;
  const int count = num_animations();
  for (int i = 0; i < count; ++i) {
    Animation* anim = animation_slots(this)[i];
    if (!anim || anim->name != name) continue;
    // An exact variant scores 1000, an animation without a variant 10 and another variant 1. Asked
    // for "walk" "left", a set with "walk" "up" and plain "walk" gives the plain one; with just
    // "walk" "up" it gives that.
    int score = 1;
    if (anim->variant == variant)
      score = 1000;
    else if (anim->variant.empty())
      score = 10;
    // Strictly greater, so the earliest of equal matches wins.
    if (score > best) {
      best = score;
      found = anim;
    }
  }
  // best goes along by reference, so the parent must beat this set's score: an own match at 10
  // yields to an inherited 1000 but not to another 10.
  if (inherit) {
    Animation* inherited = inherit->find_animation(name, variant, best);
    if (inherited) found = inherited;
  }
  return found;
}

AnimationSet* AnimationSet::copy() {
  AnimationSet* result = animationset_new(description);
  result->slice_specific = slice_specific;
  result->inherit = animationset_reference(inherit);
  const int count = num_animations();
  for (int i = 0; i < count; ++i) {
    Animation* src = animation_slots(this)[i];
    if (!src) continue;
    Animation* dest = result->new_animation(src->name, src->variant);
    // set_ops frees the empty ops node that new_animation made and clones the source's, so later
    // edits to either animation leave the other alone.
    dest->set_ops(src->ops);
  }
  return result;
}

void default_global_animations(AnimationSet* set, int sprite_type) {
  if (!set) return;
  debugline(std::string("Using default global animations for ") +
            sprite_type_info(sprite_type).name);
  set->delete_all_animations(false);

  auto frame_op = [](Animation* anim, int frame) {
    Reload::appendchildnode(anim->append(animOpFrame), "frame", frame);
  };
  auto framegroup_op = [](Animation* anim, int group, int ms) {
    Reload::Node* op = anim->append(animOpFrameGroup);
    Reload::appendchildnode(op, "framegroup", group);
    Reload::appendchildnode(op, "ms", ms);
  };

  if (sprite_type == sprTypeHero) {
    frame_op(set->new_animation("idle", ""), 0);
    Animation* walk = set->new_animation("walk", "");
    framegroup_op(walk, 0, 110);
    walk->append(animOpRepeat);
    Animation* attack = set->new_animation("attack", "");
    // Without arguments this plays group 0 at 0 ms per frame: it runs
    // through the standing frames at once and stops on the last of them.
    attack->append(animOpFrameGroup);
    framegroup_op(attack, 1, 110);
    frame_op(attack, 0);
  } else if (sprite_type == sprTypeWalkabout) {
    // The order fixes the frame groups: up is group 0 (ids from 0), right 1 (from 100), down 2
    // (from 200), left 3 (from 300).
    const char* const directions[4] = {"up", "right", "down", "left"};
    for (int dir = 0; dir < 4; ++dir) {
      Animation* walk = set->new_animation("walk", directions[dir]);
      framegroup_op(walk, dir, 110);
      walk->append(animOpRepeat);
    }
    Reload::Node* op = set->new_animation("selected", "")->append(animOpSwitchAnim);
    Reload::appendchildnode(op, "anim", "walk");
    Reload::appendchildnode(op, "variant", "down");
  }
}

int32_t num_frames_in_group(Frame* frames, int group) {
  if (!frames) return 0;
  // Computed in 64 bits so that a large group cannot overflow; group 2 covers ids 200 to 299.
  const int64_t first = int64_t{group} * 100;
  const int64_t next = first + 100;
  int32_t count = 0;
  for (int i = 0; i < frames->arraylen; ++i) {
    const int64_t id = frames[i].frameid;
    // Stopping here relies on the frames being sorted by ascending id; a lower id after this one
    // would go uncounted.
    if (id >= next) break;
    if (id >= first) ++count;
  }
  return count;
}
