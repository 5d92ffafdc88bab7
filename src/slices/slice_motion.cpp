// Motion of slices (velocities and timed moves) and the sorting of children.
#include "slices/slice_motion.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/debuglog.h"
#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"

namespace {

// One axis of a timed move: the share of the remaining distance that falls to
// this tick, plus what earlier ticks could not move, rounded half to even.
void timed_move_axis(int32_t& pos, int32_t targ, float& residue, int32_t ticks_left) {
  double step = (static_cast<double>(targ) - static_cast<double>(pos)) / ticks_left + residue;
  double move = std::nearbyint(step);
  residue = static_cast<float>(step - move);
  pos = static_cast<int32_t>(static_cast<int64_t>(pos) + static_cast<int64_t>(move));
}

void velocity_axis(int32_t& pos, int32_t& velocity, int32_t& ticks) {
  if (ticks == 0) return;
  pos = static_cast<int32_t>(static_cast<int64_t>(pos) + velocity);
  if (ticks > 0) {
    --ticks;
    if (ticks == 0) velocity = 0;
  }
}

// The shared scheme of every sort: detach the children, stable insertion sort
// (an element passes its left neighbour only while strictly smaller), and
// reattach. `less` compares two children's keys.
template <typename Less>
void sort_children(Slice* parent, Less less) {
  if (parent->NumChildren <= 0 || !parent->FirstChild) return;
  std::vector<Slice*> kids(static_cast<size_t>(parent->NumChildren));
  UnlinkChildren(parent, kids.data());
  for (size_t i = 1; i < kids.size(); ++i) {
    Slice* moving = kids[i];
    size_t j = i;
    while (j > 0 && less(moving, kids[j - 1])) {
      kids[j] = kids[j - 1];
      --j;
    }
    kids[j] = moving;
  }
  relinkchildren(parent, kids.data(), static_cast<int>(kids.size()));
}

// 0, half the height or the height for the codes 0, 1, 2; other codes 0.
int64_t vertical_offset(const Slice* slice, int code) {
  switch (code) {
    case 1: return slice->Height / 2;
    case 2: return slice->Height;
    default: return 0;
  }
}

}  // namespace

void AdvanceSlice(Slice* slice) {
  if (!slice) {
    debug("AdvanceSlice null ptr");
    return;
  }
  if (slice->Paused) return;
  if (slice->Template && !show_templates) return;

  // Nothing plays when the player has no animation; tick() checks that.
  if (slice->AnimState) slice->AnimState->tick();

  if (slice->TargTicks > 0) {
    timed_move_axis(slice->X, slice->Targ.x, slice->TargResidue.x, slice->TargTicks);
    timed_move_axis(slice->Y, slice->Targ.y, slice->TargResidue.y, slice->TargTicks);
    slice->TargTicks -= 1;
    if (slice->TargTicks == 0) {
      // Land exactly, whatever rounding left over.
      slice->X = slice->Targ.x;
      slice->Y = slice->Targ.y;
    }
  }

  velocity_axis(slice->X, slice->Velocity.x, slice->VelTicks.x);
  velocity_axis(slice->Y, slice->Velocity.y, slice->VelTicks.y);

  for (Slice* child = slice->FirstChild; child; child = child->NextSibling) AdvanceSlice(child);
}

void SetSliceTarg(Slice* slice, int32_t x, int32_t y, int32_t ticks) {
  if (!slice) {
    debug("SetSliceTarg null ptr");
    return;
  }
  slice->Velocity = XYPair{0, 0};
  slice->VelTicks = XYPair{0, 0};
  slice->TargResidue = FloatXY{};
  slice->Targ = XYPair{x, y};
  slice->TargTicks = ticks;
}

int SliceIsMoving(Slice* slice) {
  if (!slice) return 0;
  if (slice->Velocity.x != 0 || slice->Velocity.y != 0) return -1;
  if (slice->TargTicks > 0) return -1;
  return 0;
}

void AutoSortChildren(Slice* slice) {
  if (!slice) {
    debug("AutoSortChildren: null ptr");
    return;
  }
  switch (slice->AutoSort) {
    case sliceAutoSortCustom: KeySortChildSlices(slice, false); break;
    case sliceAutoSortY: YSortChildSlices(slice, false); break;
    case sliceAutoSortTopEdge: EdgeYSortChildSlices(slice, 0); break;
    case sliceAutoSortCenterY: EdgeYSortChildSlices(slice, 1); break;
    case sliceAutoSortBottomEdge: EdgeYSortChildSlices(slice, 2); break;
    case sliceAutoSortSortThenY: YSortChildSlices(slice, true); break;
    default: break;
  }
}

void KeySortChildSlices(Slice* parent, bool reset_keys) {
  if (!parent) {
    debug("KeySortChildSlices: null ptr");
    return;
  }
  sort_children(parent, [](const Slice* a, const Slice* b) { return a->Sort < b->Sort; });
  if (reset_keys) {
    for (Slice* child = parent->FirstChild; child; child = child->NextSibling) child->Sort = 0;
  }
}

void YSortChildSlices(Slice* parent, bool by_sort_first) {
  if (!parent) {
    debug("YSortChildSlices: null ptr");
    return;
  }
  if (by_sort_first) {
    sort_children(parent, [](const Slice* a, const Slice* b) {
      if (a->Sort != b->Sort) return a->Sort < b->Sort;
      return a->Y < b->Y;
    });
  } else {
    sort_children(parent, [](const Slice* a, const Slice* b) { return a->Y < b->Y; });
  }
}

void EdgeYSortChildSlices(Slice* parent, int edge) {
  if (!parent) {
    debug("EdgeYSortChildSlices: null ptr");
    return;
  }
  auto key = [edge](const Slice* s) {
    return static_cast<int64_t>(s->Y) - vertical_offset(s, s->AnchorVert) + vertical_offset(s, edge);
  };
  sort_children(parent, [&key](const Slice* a, const Slice* b) { return key(a) < key(b); });
}
