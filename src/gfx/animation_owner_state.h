// The operations the animation player runs on the owners of animations, and
// the slice tree's own ones they start with, shared with the module's tests.
#pragma once
#include "gfx/animation.h"

namespace animation_owner_state {

AnimationOwnerOps default_owner_ops();
extern AnimationOwnerOps owner_ops;

}  // namespace animation_owner_state
