// Attacker motions, hit reactions and attack sprite placement.
#include "battle/attack_motions.h"

#include <cmath>
#include <string>

#include "battle/needs_backends.h"
#include "gamedata/attack_fields.h"
#include "battle/attack_ops.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "game/game_state.h"
#include "slices/slice.h"
#include "slices/types/sprite_slice.h"

namespace {

// Turns an attack's motion style into sequences of anim_ calls and works out where its sprite
// appears. One style number picks the branch in anim_advance, in the hero or enemy attack and in
// anim_retreat, so a change to a style has to be matched across them. Destinations use the slot
// positions as they are when the calls are made. Slots are read through at, which answers with an
// empty slot for a number out of range, so a missing target gives zero positions and sizes.
const BattleSlot& at(const BattleSlots& bslot, int s) {
  static const BattleSlot none{};
  return s >= 0 && s < kBattleSlots ? bslot[size_t(s)] : none;
}

int first_target(const TargetList& targets) { return targets[0]; }

// Beside the first target: x for a dash or a teleport.
int32_t beside_x(int attacker, int target, const BattleSlots& bslot) {
  // An enemy stops at the target's left side, a hero at its right. With the target at x 100 and 40
  // wide, an enemy 32 wide goes to 68 and a hero to 140.
  const BattleSlot& t = at(bslot, target);
  return is_enemy_slot(attacker) ? slot_x(t) - slot_width(at(bslot, attacker)) : slot_x(t) + slot_width(t);
}

void spin(int slot) {
  for (int k = 0; k < 3; ++k) {
    anim_setdir(slot, 1);
    anim_wait(1);
    anim_setdir(slot, 0);
    anim_wait(1);
  }
}

// k is 0 for the first attack frame and 1 for the second; slots beyond the four heroes have no
// hand offset.
XYPair hero_hand(int hero, int k) {
  return hero >= 0 && hero < 4 ? gam.hero[size_t(hero)].hand_pos[size_t(k)] : XYPair{0, 0};
}

// The size is known only once the image is loaded, so a temporary slice is made, measured and
// deleted again on every call.
XYPair attack_sprite_size(const AttackData& attack) {
  SpriteSliceData dat;
  Slice* tmp = NewSpriteSlice(nullptr, dat);
  ChangeSpriteSlice(tmp, 6, atk::picture(attack), atk::palette(attack), 0);
  LoadSpriteSliceImage(tmp, false);
  const XYPair size{tmp->Width, tmp->Height};
  DeleteSlice(&tmp, 0);
  return size;
}

}  // namespace

// Halves go to the even neighbour, as every rounding of the battle does.
int32_t round_nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

void anim_advance(int a, const AttackData& attack, const BattleSlots& bslot, const TargetList& targets) {
  if (atk::can_target_airborne(attack)) anim_grounded(a);
  const int style = atk::attacker_motion(attack);
  const int t = first_target(targets);
  if ((style == 0 || style == 1 || style == 3 || style == 4) && is_hero_slot(a)) {
    anim_walktoggle(a);
    // Five steps of -4 take the hero 20 to the left, the distance that attack_placement allows
    // for.
    anim_velocity(a, -4, 0, 5);
    anim_waitforall();
  }
  const BattleSlot& T = at(bslot, t);
  const BattleSlot& A = at(bslot, a);
  if (style == 2 && a != t) {
    anim_walktoggle(a);
    // Lines up the feet, 2 lower than the target's: a target at y 60 and 40 high brings an
    // attacker 32 high to 70. The teleport below leaves out the 2.
    anim_absmove(a, beside_x(a, t, bslot), slot_y(T) + slot_height(T) + 2 - slot_height(A), 6);
    anim_waitforall();
  }
  if (style == 8 && a != t) anim_setpos(a, beside_x(a, t, bslot), slot_y(T) + slot_height(T) - slot_height(A), 0);
}

void anim_hero_attack(int h, const AttackData& attack, const BattleSlots& bslot, const TargetList& targets) {
  const int t = first_target(targets);
  const BattleSlot& T = at(bslot, t);
  // Slot 24 is the sprite placed in the hero's hand; its hand points hold the grip for each of the
  // two frames.
  const BattleSlot& W = at(bslot, 24);
  switch (atk::attacker_motion(attack)) {
    case 1:
    case 7:
      anim_setframe(h, 0);
      anim_wait(3);
      anim_setframe(h, 4);
      anim_wait(3);
      break;
    case 0: case 2: case 8: case 9: {
      const XYPair ha = hero_hand(h, 0), hb = hero_hand(h, 1);
      anim_setframe(h, 0);
      anim_wait(3);
      anim_setframe(h, 2);
      anim_align2(24, h, 0, 0, ha.x - W.hand_points[0], 16);
      // The 16 added to y in the alignment cancels out against the height: with the hand at 20 and
      // the grip at 10, z is 6 and the sprite ends up 16 - 6 = 10 below the hero's top.
      anim_setz(24, W.hand_points[1] + 16 - ha.y);
      anim_setframe(24, 0);
      anim_show(24);
      anim_wait(3);
      anim_setframe(h, 3);
      anim_align2(24, h, 0, 0, hb.x - W.hand_points[2], 16);
      anim_setz(24, W.hand_points[3] + 16 - hb.y);
      anim_setframe(24, 1);
      break;
    }
    case 3: spin(h); break;
    case 4:
      anim_setframe(h, 4);
      anim_relmove(h, -26, 0, 13);
      anim_zvelocity(h, 18, 13);
      anim_waitforall();
      anim_airborne(h);
      anim_setframe(h, 0);
      break;
    case 5:
      anim_setz(h, 200);
      anim_setframe(h, 2);
      anim_grounded(h);
      anim_setcenter(h, t, 0, 0);
      anim_align(h, t, 2, 0);
      // Ten steps of -20 use up exactly the height of 200 set above, so the hero lands on the
      // ground.
      anim_zvelocity(h, -20, 10);
      anim_waitforall();
      anim_setframe(h, 5);
      break;
    case 10:
      anim_setframe(h, 4);
      anim_setdir(h, 1);
      // Ends beyond the right edge at 320. A target 51 wide gives 345.5, which rounds to 346.
      anim_absmove(h, round_nearest(slot_width(T) * 0.5 + 320), slot_y(T), 10);
      anim_waitforall();
      anim_airborne(h);
      anim_setframe(h, 0);
      anim_setdir(h, 0);
      break;
    case 11:
      anim_setz(h, 0);
      anim_setpos(h, round_nearest(slot_width(T) * 0.5 + 320), slot_y(T), 0);
      anim_setframe(h, 0);
      anim_grounded(h);
      anim_absmove(h, slot_x(T), slot_y(T), 10);
      anim_waitforall();
      break;
    default: break;
  }
}

// Enemies act by movement, height and direction alone, without frame changes. The dash (2) and the
// teleport (8) have no step here because anim_advance has already brought the enemy to its target.
void anim_enemy_attack(int e, const AttackData& attack, const BattleSlots& bslot, const TargetList& targets) {
  const int t = first_target(targets);
  const BattleSlot& T = at(bslot, t);
  const BattleSlot& E = at(bslot, e);
  switch (atk::attacker_motion(attack)) {
    case 0:
    case 1:
      anim_setz(e, 2);
      anim_wait(1);
      anim_setz(e, 0);
      break;
    case 3: spin(e); break;
    case 4:
      anim_absmove(e, slot_x(E) + 50, slot_y(E), 7);
      // Ten steps of 20 reach 200, the height from which style 5 drops.
      anim_zvelocity(e, 20, 10);
      anim_waitforall();
      anim_airborne(e);
      break;
    case 5:
      anim_setz(e, 200);
      anim_grounded(e);
      anim_setpos(e, slot_x(T), slot_y(T), 0);
      anim_zvelocity(e, -20, 10);
      anim_waitforall();
      break;
    case 10:
      anim_setdir(e, 1);
      // The mirror image of the hero's exit, past the left edge: a target 51 wide gives -25.5,
      // rounded to -26.
      anim_absmove(e, round_nearest(0 - slot_width(T) * 0.5), slot_y(T), 10);
      anim_waitforall();
      anim_airborne(e);
      anim_setdir(e, 0);
      break;
    case 11:
      anim_setz(e, 0);
      anim_setpos(e, round_nearest(0 - slot_width(T) * 0.5), slot_y(T), 0);
      anim_grounded(e);
      anim_absmove(e, slot_x(T), slot_y(T), 10);
      anim_waitforall();
      break;
    default: break;
  }
}

// The way back ends at the slot's own position, while the step forward of styles 0 and 1 is undone
// by an equal step of 5 times 4.
void anim_retreat(int a, const AttackData& attack, const BattleSlots& bslot) {
  const int style = atk::attacker_motion(attack);
  const BattleSlot& A = at(bslot, a);
  if (is_enemy_slot(a) && (style == 2 || style == 5)) {
    anim_setz(a, 0);
    anim_absmove(a, slot_x(A), slot_y(A), 6);
    anim_waitforall();
  }
  if (is_hero_slot(a)) {
    if (style == 0 || style == 1) {
      anim_walktoggle(a);
      anim_velocity(a, 4, 0, 5);
      anim_waitforall();
      anim_setframe(a, 0);
    } else if (style == 2 || style == 5) {
      anim_setframe(a, 0);
      anim_walktoggle(a);
      anim_setz(a, 0);
      anim_absmove(a, slot_x(A), slot_y(A), 6);
      anim_waitforall();
      anim_setframe(a, 0);
    } else if (style == 7 || style == 9) {
      anim_setframe(a, 0);
    }
  }
  if (atk::ground_after(attack)) anim_grounded(a);
}

// Pushes the target back by 3 steps of 2, enemies to the left and heroes to the right. Either the
// attack's switch or the target's flag 63 suppresses the whole reaction.
void anim_hit_reaction(int t, const BattleSlots& bslot, const AttackData& attack) {
  if (atk::no_hit_reaction(attack) || at(bslot, t).flag(63)) return;
  anim_velocity(t, is_enemy_slot(t) ? -2 : 2, 0, 3);
  if (is_hero_slot(t)) anim_setframe(t, atk::cure(attack) ? 2 : 5);
  anim_flinch(t);
}

XYZ attack_placement(const AttackData& attack, int target, const BattleState& bat, const BattleSlots& bslot,
                     int facing) {
  const BattleSlot& T = at(bslot, target);
  const int32_t tx = slot_x(T), ty = slot_y(T), tw = slot_width(T), th = slot_height(T), tz = slot_z(T);
  const XYPair sprite = attack_sprite_size(attack);
  const int32_t sw = sprite.x, sh = sprite.y;
  int32_t dx = 0, dy = 0, dz = 0;
  // With this preference the alignment settings are ignored and only the offsets further down
  // still move the sprite.
  if (preference_bit(36)) {
    dy = th - sh + 2;
  } else {
    int h = atk::halign(attack);
    // Facing the other way swaps left and right, as it also reverses the x offset below.
    if (facing && (h == 1 || h == -1)) h = -h;
    switch (h) {
      case -1: dx = 0; break;
      case 0: dx = (tw - sw) / 2; break;
      case 1: dx = tw - sw; break;
      default:
        debug("Invalid attack horizontal alignment. attack_id=" + std::to_string(attack.id) +
              " halign=" + std::to_string(h));
        dx = (tw - sw) / 2;
    }
    // The 4 here is matched by the 4 in each dz, so they cancel on screen. With a target 50 high
    // and a sprite 20 high, dy is 34; top alignment has dz 34 and lands at 0, bottom alignment has
    // dz 4 and lands at 30.
    dy = th - sh + 4;
    const int v = atk::valign(attack);
    switch (v) {
      case -1: dz = th - sh + 4; break;
      case 0: dz = (th - sh) / 2 + 4; break;
      case 1: dz = 4; break;
      default:
        debug("Invalid attack vertical alignment. attack_id=" + std::to_string(attack.id) +
              " valign=" + std::to_string(v));
        dz = (th - sh) / 2 + 4;
    }
  }
  dx += facing ? -atk::x_offset(attack) : atk::x_offset(attack);
  const int style = atk::attacker_motion(attack);
  // A hero targeting itself has stepped 20 to the left in anim_advance, so the sprite has to
  // follow.
  if (target == bat.acting && is_hero_slot(target) && (style == 0 || style == 1 || style == 3 || style == 4)) dx -= 20;
  // Height counts upward, so a positive y offset is subtracted from it to move the sprite down.
  return {tx + dx, ty + dy, tz + dz - atk::y_offset(attack)};
}

// Shifts the sprite half the attacker's width toward the opposing side: left for a hero, right for
// an enemy.
XYZ attack_placement_on_attacker(const AttackData& attack, int attacker, const BattleState& bat,
                                 const BattleSlots& bslot, int facing) {
  XYZ p = attack_placement(attack, attacker, bat, bslot, facing);
  const int32_t half = slot_width(at(bslot, attacker)) / 2;
  p.x += is_hero_slot(attacker) ? -half : half;
  return p;
}

// Positions are top left corners, so only the left and upper limits need the sprite's size: with
// the view starting at 0, a sprite 50 wide is out of sight at -50.
ViewBounds offscreen_bounds(int32_t width, int32_t height) {
  RectType view;
  get_game_view_offset(&view);
  return {view.x - width, view.y - height, view.wide, view.high};  // the rectangle comes as x1, y1, x2, y2
}
