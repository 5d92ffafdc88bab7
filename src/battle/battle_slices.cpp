// Battle scene slices.
#include "battle/battle_slices.h"

#include "battle/battle_ui.h"

#include <algorithm>

#include "slices/slice.h"
#include "slices/slice_motion.h"
#include "slices/types/sprite_slice.h"

namespace {

// Builds the slice tree of a battle and keeps the combatants' sprites in step with their slots.
// create_battle_slices comes first, since new_slot_slices hangs its container and sprite in the
// layer made there. update_combatant_sprites then turns a slot's flags and counters into
// visibility, facing, dissolve progress and drawing order, passing over slots without a container.
void centre(Slice* s) {
  s->AlignHoriz = s->AnchorHoriz = alignCenter;
  s->AlignVert = s->AnchorVert = alignMiddle;
}

}  // namespace

void create_battle_slices(BattleState& bat) {
  // The root has no parent to fill: each tick it takes the drawing page's
  // size instead.
  bat.root = NewSlice(nullptr);
  const XYPair base = battle_base_resolution();
  bat.root->Width = base.x;
  bat.root->Height = base.y;
  bat.scene = NewSlice(bat.root);
  bat.scene->Clip = 1;
  centre(bat.scene);
  SpriteSliceData dat;
  bat.backdrop = NewSpriteSlice(bat.scene, dat);
  centre(bat.backdrop);
  bat.layer = NewSlice(bat.scene);
  // Capped at 320 x 200 and centred, so at a 640 x 400 base the layer starts at 160, 100.
  bat.layer->Width = std::min(base.x, 320);
  bat.layer->Height = std::min(base.y, 200);
  centre(bat.layer);
  bat.layer->AutoSort = sliceAutoSortCustom;
  create_battle_ui(bat.root);
}

void update_combatant_sprites(BattleState& bat, BattleSlots& bslot) {
  for (int i = 0; i < kBattleSlots; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    if (!s.container) continue;
    s.container->Visible = (s.dissolve > 0 || s.vis) ? 1 : 0;
    bool facing = s.turned;
    // Comparing with mirror flips the facing; a fleeing enemy, or a hero once run_hold passes 4,
    // keeps turned as it is.
    if ((is_hero_slot(i) && bat.run_hold <= 4) || (is_enemy_slot(i) && !s.fleeing)) facing = facing != s.mirror;
    if (sprite_slice_data_of(s.sprite)) {
      ChangeSpriteSlice(s.sprite, -2, -1, -2, -1, facing ? 1 : 0);
      // Appearing outranks dying. With a length of 10, appear_tick 4 passes 6, and a negative tick
      // holds at 10; the death branch passes 7 when dissolve has fallen to 3.
      if (is_enemy_slot(i) && s.appear_type >= 0 && s.appear_tick <= slot_appear_time(s)) {
        const int len = slot_appear_time(s);
        DissolveSpriteSlice(s.sprite, s.appear_type, len, len - std::max(0, s.appear_tick), false, false);
      } else if (!is_enemy_slot(i) || s.dissolve <= 0 || s.fleeing) {
        CancelSpriteSliceDissolve(s.sprite);
      } else {
        const int len = slot_death_time(s);
        DissolveSpriteSlice(s.sprite, s.death_type, len, len - s.dissolve, false, false);
      }
    }
    // The bottom edge decides the order and the slot number breaks ties: bottom 150 in slot 5
    // gives 150005.
    s.container->Sort = (s.container->Y + s.container->Height) * 1000 + i;
    if (s.airborne) s.container->Visible = 0;
  }
}

void new_slot_slices(BattleSlot& s, BattleState& bat, int spritetype, int record, int pal) {
  if (s.container) DeleteSlice(&s.container, 0);
  s.sprite = nullptr;   // it went with its container
  s.container = NewSlice(bat.layer);
  SpriteSliceData dat;
  s.sprite = NewSpriteSlice(s.container, dat);
  ChangeSpriteSlice(s.sprite, spritetype, record, pal, 0);
  LoadSpriteSliceImage(s.sprite, false);
  s.container->Width = s.sprite->Width;
  s.container->Height = s.sprite->Height;
}
