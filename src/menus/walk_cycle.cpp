// How long a hero's walking animation takes in menus that loop it.
#include <algorithm>
#include <cmath>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "gfx/animation.h"
#include "menus/box_styles.h"
#include "slices/slice.h"
#include "slices/slice_search.h"
#include "slices/types/sprite_slice.h"

namespace {
constexpr int32_t kWalkaboutSpriteLookup = -100013;
}

int32_t special_slice_ticks(Slice* container, int32_t frame_group) {
  if (!container) return 0;
  Slice* sprite_slice = LookupSlice(kWalkaboutSpriteLookup, container);
  if (!sprite_slice) return 0;
  SpriteSliceData* sprite = sprite_slice_data_of(sprite_slice);
  if (!sprite || !sprite->img.sprite) return 0;
  // Battle sprites have their walk in group 0 unless the game opts in to
  // frame groups for them.
  if (sprite->spritetype == 0 && !preference_bit(61)) frame_group = 0;
  const int32_t frames = num_frames_in_group(sprite->img.sprite, frame_group);
  int32_t ticks_per_frame = gen[229];
  if (ticks_per_frame <= 0) {
    ticks_per_frame = gen[198] == 0 ? 1 : static_cast<int32_t>(std::nearbyint(110.0 / gen[198]));
    if (ticks_per_frame == 0) ticks_per_frame = 1;
  }
  return std::max(frames * ticks_per_frame - 1, 0);
}
