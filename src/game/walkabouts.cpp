// Walkabout slices of the party and the NPCs.
#include "game/walkabouts.h"

#include <array>
#include <string>

#include "backends/heldkeys.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/map_screen.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gfx/vpages.h"
#include "gfx/frame.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/ellipse_slice.h"
#include "game/game_state.h"
#include "core/needs_slices.h"

namespace {

// Builds the slices that show heroes and NPCs on the map and copies the world's state into them.
// Each walkabout is a container that marks the spot on the ground, with a sprite child found by
// its lookup code, so picture, frame and height changes all go through that child. The update pass
// reads positions, directions and animation ticks from the hero and NPC tables, and vstate decides
// who is visible during a ride. Data flows one way, from the tables to the slices, so moving a
// slice by hand lasts only until the next update.
constexpr int kGmapWalkaboutYOffset = 11;
constexpr int kGmapEdgeMode = 5;
constexpr int kOptionCaterpillarShown = 1;
constexpr int kOptionOldFrameIds = 61;
constexpr int kFlagShowLeader = 4, kFlagShowParty = 5, kFlagNoShadow = 8;
constexpr int kUIVehicleShadow = 17;

Slice* new_walkabout_container(Slice* parent) {
  Slice* container = NewSliceByType(slContainer, parent, 0);
  container->Width = 20;
  container->Height = 20;
  container->Protect = 1;
  Slice* sprite = NewSliceByType(slSprite, container, SL_SPRITE);
  sprite->Protect = 1;
  // Anchored at the bottom centre, a picture larger than 20 x 20 grows upwards and to both sides
  // while its feet stay on the tile.
  sprite->AlignHoriz = sprite->AnchorHoriz = alignCenter;
  sprite->AlignVert = sprite->AnchorVert = alignBottom;
  return container;
}

// One axis of update_walkabout_pos on a wrapping map.
int32_t nearest_copy(int32_t pos, int32_t camera, int32_t map_size, int32_t view_size) {
  // Also keeps the remainder below from dividing by zero.
  if (map_size <= 0) return pos;
  // d is the copy right of the camera and e the one a map width before it, both shifted by 10,
  // half a walkabout. With map 600, view 320, camera 500 and pos 20, d is first -470, then 130,
  // and the result is 620, which lies 120 pixels into the view.
  int32_t d = (pos - camera) % map_size + 10;
  int32_t e = d - map_size;
  if (d < 0) {
    e = d;
    d += map_size;
  }
  // Compares how far e lies before the view with how far d lies beyond its end. With the same map
  // and camera, pos 480 gives e = -10 and d = 590; 10 is less than 270, so e wins and the result
  // is 480.
  if (-e <= d - view_size) d = e;
  return camera + d - 10;
}

}  // namespace

// Returns a reference, so that callers can replace the slot's pointer itself. A bad slot gets a
// shared dummy, set back to null on each such call so that an earlier write to it does not linger.
Slice*& hero_walkabout_container(int slot) {
  static Slice* none = nullptr;
  if (slot < 0 || slot >= kPartySlots) {
    none = nullptr;
    return none;
  }
  return gam.hero[size_t(slot)].sl;
}

// update_walkabout_hero_slices makes the same choice of layer and moves slices that differ, so the
// two must agree.
Slice* hero_walkabout_parent(int slot) {
  Slice* parent = slot >= 4 ? SliceTable.Reserve
                            : (gmap_at(16) == 2 ? SliceTable.Walkabout : SliceTable.HeroLayer);
  if (!parent) parent = hero_layer(party_slot_to_rank(slot));
  return parent;
}

// The slice is only returned, not entered in gam.hero. A slot out of range gives a container with
// neither context nor picture.
Slice* create_hero_walkabout(int slot) {
  Slice* container = new_walkabout_container(hero_walkabout_parent(slot));
  if (slot >= 0 && slot < kPartySlots) {
    container->Context = new HeroSliceContext(slot);
    const HeroState& hero = gam.hero[size_t(slot)];
    set_walkabout_sprite(container, hero.pic, hero.pal);
  }
  return container;
}

void walkabouts_reload_hero_sprites() {
  for (const HeroState& hero : gam.hero)
    if (hero.sl) set_walkabout_sprite(hero.sl, hero.pic, hero.pal);
}

namespace {
// The definition of an NPC instance, or null when it names none.
const NPCDef* npc_definition(const NPCInst& inst) {
  // Instances store the definition number plus one, so id 3 in pool 1 means npcs[1][2], and ids of
  // 0 or below name nothing.
  const int def = inst.id - 1;
  if (inst.pool < 0 || inst.pool > 1 || def < 0 || def >= static_cast<int>(npcs[inst.pool].size())) return nullptr;
  return &npcs[inst.pool][def];
}
}  // namespace

void walkabouts_reload_npc_sprites() {
  for (const NPCInst& inst : npc)
    if (const NPCDef* d = npc_definition(inst); d && inst.slice)
      set_walkabout_sprite(inst.slice, d->words[npcd_picture], d->words[npcd_palette]);
}

Slice* create_npc_walkabout(int index) {
  Slice* container = new_walkabout_container(npc_layer());
  if (index < 0 || index >= kMaxNPCInstances) return container;
  // Scripts ask a slice for its NPC through this context.
  container->Context = new NPCSliceContext(index);
  if (const NPCDef* d = npc_definition(npc[index]))
    set_walkabout_sprite(container, d->words[npcd_picture], d->words[npcd_palette]);
  return container;
}

void set_walkabout_sprite(Slice* container, int32_t picture, int32_t palette) {
  if (!container) {
    debug("null container slice in set_walkabout_sprite");
    return;
  }
  Slice* sprite = LookupSlice(SL_SPRITE, container);
  if (!sprite) {
    debug_at_level(errShowBug, "SET_WALKABOUT_SPRITE: missing sprite component");
    return;
  }
  ChangeSpriteSlice(sprite, 4, picture, palette, -1, -2, -2, -2);
}

// Facing 3 with frame 1 gives 301 with frame groups and 500 without, for sprite type 0. Directions
// 0 and 1 get the same id either way.
int32_t walkabout_frame_id(int32_t direction, int32_t frame, int32_t spritetype, bool frame_group_ids) {
  int32_t id = direction * 100 + frame;
  if (!frame_group_ids && spritetype == 0) {
    if (direction == 2) id = frame == 0 ? 200 : 300;
    if (direction == 3) id = frame == 0 ? 400 : 500;
  }
  return id;
}

void set_walkabout_frame(Slice* container, int32_t direction, int32_t frame) {
  if (!container) {
    debug("null container slice in set_walkabout_frame");
    return;
  }
  Slice* sprite = LookupSlice(SL_SPRITE, container);
  if (!sprite) {
    debug_at_level(errShowBug, "SET_WALKABOUT_FRAME: missing sprite component");
    return;
  }
  SpriteSliceData* dat = sprite_slice_data_of(sprite);
  if (!dat) return;
  sprite_slice_set_frameid(
      dat, sprite, walkabout_frame_id(direction, frame, dat->spritetype, preference_bit(kOptionOldFrameIds) != 0),
      false);
}

// The height goes into the sprite's Y alone: the container stays on the ground, and so does a
// shadow inside it. With offset 0 and z 20 the sprite sits at Y -20.
void update_walkabout_pos(Slice* container, int32_t x, int32_t y, int32_t z) {
  if (!container) return;
  if (gmap_at(kGmapEdgeMode) == 1) {
    Frame* page = vpage_frame(dpage);
    const int32_t view_w = page ? page->w : 320, view_h = page ? page->h : 200;
    x = nearest_copy(x, camera_x, mapsizetiles.x * 20, view_w);
    y = nearest_copy(y, camera_y, mapsizetiles.y * 20, view_h);
  }
  container->X = x;
  container->Y = y;
  if (Slice* sprite = LookupSlice(SL_SPRITE, container))
    sprite->Y = gmap_at(kGmapWalkaboutYOffset) - z;
  else
    debug_at_level(errShowBug, "UPDATE_WALKABOUT_POS: missing sprite component");
}

void update_walkabout_hero_slices() {
  // False while the party is getting on or off, so everyone stays visible during those phases
  // whatever the vehicle's flags say.
  const bool riding_steadily = vstate.active && !vstate.mounting && !vstate.trigger_cleanup && !vstate.ahead;
  const bool party_shown = !riding_steadily || vstate.dat.flags[kFlagShowParty];
  const int ranks = active_party_size();
  for (int rank = 0; rank < ranks && rank < 4; ++rank) {
    // Positions and frames are kept by rank but slices by party slot, hence the translation.
    const int slot = rank_to_party_slot(rank);
    Slice* container = slot >= 0 ? gam.hero[size_t(slot)].sl : nullptr;
    if (!container) {
      debug("null container slice in set_walkabout_vis");
      continue;
    }
    update_walkabout_pos(container, herox(rank), heroy(rank), heroz(rank));
    set_walkabout_frame(container, herodir(rank), wt_anim_ticks_divmod(herow[rank].frame).quot);
    // The leader disappears only when both show flags are off: the party flag alone shows the
    // leader too.
    const bool visible =
        rank == 0 ? !(riding_steadily && !vstate.dat.flags[kFlagShowLeader] && !vstate.dat.flags[kFlagShowParty])
                  : party_shown && preference_bit(kOptionCaterpillarShown);
    container->Visible = visible ? 1 : 0;
  }
  // Goes over slots, not ranks, so that heroes swapped between the active party and the reserve
  // change layers as well.
  for (int slot = kPartySlots - 1; slot >= 0; --slot) {
    Slice* container = gam.hero[size_t(slot)].sl;
    if (!container) continue;
    if (slot >= 4) {
      if (SliceTable.Reserve) SetSliceParent(container, SliceTable.Reserve);
      container->X = container->Y = -999;
      container->Visible = 0;
    } else {
      Slice* layer = gmap_at(16) == 2 ? SliceTable.Walkabout : SliceTable.HeroLayer;
      if (layer && container->Parent != layer) SetSliceParent(container, layer);
    }
  }
}

void update_walkabout_npc_slices() {
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    NPCInst& inst = npc[i];
    // A slot without a living NPC must not keep a slice, or its last picture would stay on the
    // map.
    if (inst.id < 1) {
      if (inst.slice) {
        debug("Sloppy housekeeping: delete npc sl " + std::to_string(i) +
              " [update_walkabout_npc_slices]");
        DeleteSlice(&inst.slice, 0);
      }
      continue;
    }
    // The shadow shows only in the air. Its height comes from inst.z, which update_vehicle copies
    // from the leader.
    if (vstate.active && vstate.npc == i && inst.slice)
      if (Slice* shadow = LookupSlice(SL_SHADOW, inst.slice))
        shadow->Visible = inst.z > 0 && !vstate.dat.flags[kFlagNoShadow] ? 1 : 0;
    if (inst.slice) {
      update_walkabout_pos(inst.slice, inst.x, inst.y, inst.z);
      inst.slice->Sort = i;
    }
  }
  for (NPCInst& inst : npc)
    if (inst.id >= 1)
      set_walkabout_frame(inst.slice, inst.dir, wt_anim_ticks_divmod(inst.frame).quot);
}

void update_walkabout_slices() {
  update_walkabout_hero_slices();
  update_walkabout_npc_slices();
}

void change_hero_speed(int rank, int32_t speed) {
  if (rank < 0 || rank > 3) return;
  const int32_t old_speed = herow[size_t(rank)].speed;
  herow[size_t(rank)].speed = speed;
  // Runs after the new speed is stored and is handed the old one, so it can work from both; an
  // unchanged speed leaves the trail alone.
  if (rank == 0 && old_speed != speed) interpolatecat(old_speed);
}

void create_walkabout_shadow(Slice* container) {
  if (!container) {
    debug("create_walkabout_shadow: null walkabout container");
    return;
  }
  Slice* sprite = LookupSlice(SL_SPRITE, container);
  if (!sprite) {
    debug("create_walkabout_shadow: null walkabout sprite");
    return;
  }
  // Made without a parent, then inserted just before the sprite, which puts it beneath the sprite
  // in the drawing order.
  Slice* shadow = NewSliceByType(slEllipse, nullptr, SL_SHADOW);
  shadow->Width = 12;
  shadow->Height = 6;
  shadow->AlignHoriz = shadow->AnchorHoriz = alignCenter;
  shadow->AlignVert = shadow->AnchorVert = alignBottom;
  // The same offset as the sprite's, but without z, so the shadow marks the ground below a raised
  // vehicle.
  shadow->Y = gmap_at(kGmapWalkaboutYOffset);
  shadow->Visible = 0;
  const int32_t colour = kUIVehicleShadow < static_cast<int>(uilook.size()) ? uilook[kUIVehicleShadow] : 0;
  ChangeEllipseSlice(shadow, colour, colour);
  InsertSliceBefore(sprite, shadow);
}

void change_npc_def_sprite(int32_t definition, int32_t picture, int32_t pool) {
  // Both pools number their definitions from 0, so the pool has to match too: definition 4 of pool
  // 1 is id 5 there, not id 5 of pool 0.
  for (NPCInst& inst : npc)
    if (inst.slice && inst.id - 1 == definition && inst.pool == pool)
      set_walkabout_sprite(inst.slice, picture, -2);
}

void change_npc_def_pal(int32_t definition, int32_t palette, int32_t pool) {
  for (NPCInst& inst : npc)
    if (inst.slice && inst.id - 1 == definition && inst.pool == pool)
      set_walkabout_sprite(inst.slice, -1, palette);
}

// Remembers the last call made, so that the back end is called on changes only and not on every
// update.
bool virtual_gamepad_shown = false;

void update_virtual_gamepad_display() {
  const bool visible = calc_virtual_gamepad_visible() != 0;
  if (visible && !virtual_gamepad_shown) {
    show_virtual_gamepad();
    virtual_gamepad_shown = true;
  } else if (!visible && virtual_gamepad_shown) {
    hide_virtual_gamepad();
    virtual_gamepad_shown = false;
  }
}
