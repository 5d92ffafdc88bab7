// Attack animation patterns, written as op lists.
#include "battle/attack_patterns.h"

#include <algorithm>

#include "gamedata/attack_fields.h"
#include "battle/attack_motions.h"
#include "battle/attack_ops.h"
#include "core/random.h"

namespace {

// Writes the op list of one attack, with its choreography chosen by pattern number.
// push_attack_pattern lays it out in playing order: starting positions for the patterns that set
// them just once, the attacker's advance, one section per hit, a skip point, the retreat and the
// end op. Builder holds what the sections share and only reads the battle. Placements are computed
// while the list is built, so sprites fly to where a target stood then. Attack sprites start at
// slot 12, whose sprite must already have its size, because the screen edges are worked out from
// it.
struct Builder {
  const AttackData& attack;
  const BattleState& bat;
  const BattleSlots& bslot;
  int a;
  const TargetList& t;
  int n;
  int facing;
  int pattern;

  // Twelve targets fill slots 12 to 23; a thirteenth would land on slot 24, which weapon_away
  // hides.
  int S(int i) const { return 12 + i; }
  XYZ P(int i) const { return attack_placement(attack, t[size_t(i)], bat, bslot, facing); }
  XYZ Pa() const { return attack_placement_on_attacker(attack, a, bat, bslot, facing); }
  ViewBounds R() const {
    const BattleSlot& s = bslot[12];
    return offscreen_bounds(slot_width(s), slot_height(s));
  }
  int32_t width_of(int i) const { return slot_width(bslot[size_t(t[size_t(i)])]); }
  bool hero_attacker() const { return is_hero_slot(a); }
  void sound() const {
    if (atk::sound_effect(attack) > 0) anim_sound(atk::sound_effect(attack) - 1);
  }
  void motion() const {
    if (is_hero_slot(a)) anim_hero_attack(a, attack, bslot, t);
    else if (is_enemy_slot(a)) anim_enemy_attack(a, attack, bslot, t);
  }
  void weapon_away() const {
    anim_hide(24);
    anim_setframe(a, 0);
  }
  void strike_all(bool react = true) const {
    for (int i = 0; i < n; ++i) {
      anim_inflict(t[size_t(i)], n);
      if (react) anim_hit_reaction(t[size_t(i)], bslot, attack);
    }
  }
  void hide_all() const {
    for (int i = 0; i < n; ++i) anim_hide(S(i));
  }

  void prologue_on_targets() const {
    for (int i = 0; i < n; ++i) {
      const XYZ p = P(i);
      anim_setpos(S(i), p.x, p.y, facing);
      anim_setz(S(i), p.z);
      if (pattern == 4) anim_setpos(S(i), p.x, p.y - width_of(i), facing);
    }
  }

  void hit_on_targets() const {
    // Pattern 3 falls by N for 8 ticks from 8 * N + 20 above the placement, which ends 20 above
    // it. With a screen height of 200, N is 180 / 8 = 22, so the sprite starts 196 up and drops
    // 176. The height is set anew in each hit, before the sprite shows.
    const int32_t N = (battle_base_resolution().y - 20) / 8;
    motion();
    for (int i = 0; i < n; ++i) {
      const XYZ p = P(i);
      if (pattern == 3) anim_setz(S(i), p.z + 8 * N + 20);
      anim_show(S(i));
      if (pattern == 4) anim_absmove(S(i), p.x - width_of(i), p.y, 3);
      if (pattern == 3) anim_zvelocity(S(i), -N, 8);
      if (pattern == 6) {
        const int32_t r1 = random_below(150);
        const int32_t r2 = random_below(240);
        // Subtracting half of each range centres the drift on zero. The move is relative and
        // nothing here puts the sprite back between hits, so the drifts of several hits add up.
        anim_relmove(S(i), r2 - 120, r1 - 75, 6);
      }
    }
    sound();
    anim_wait(2);
    if (pattern == 3) anim_wait(3);
    anim_checkpoint();
    weapon_away();
    if (pattern == 4) {
      // Together with the first move above, these legs circle the target. For a placement of (100,
      // 80) and a width of 32, the sprite goes from (100, 48) to (68, 80), (100, 112), (132, 80)
      // and back to (100, 48), where the next hit needs it.
      for (int leg = 0; leg < 3; ++leg) {
        for (int i = 0; i < n; ++i) {
          const XYZ p = P(i);
          const int32_t w = width_of(i);
          const int32_t x = leg == 1 ? p.x + w : p.x;
          const int32_t y = leg == 0 ? p.y + w : leg == 1 ? p.y : p.y - w;
          anim_absmove(S(i), x, y, 3);
        }
        anim_waitforall();
      }
    }
    strike_all();
    anim_wait(3);
    hide_all();
    anim_wait(2);
  }

  // One sprite visits the targets in list order, and each leg is waited out before its strike.
  // Every hit starts again from the attacker.
  void hit_travelling() const {
    motion();
    const XYZ pa = Pa();
    anim_setpos(12, pa.x, pa.y, facing);
    anim_setz(12, pa.z);
    anim_show(12);
    sound();
    for (int i = 0; i < n; ++i) {
      const XYZ p = P(i);
      anim_absmove(12, p.x, p.y, 5);
      anim_zmove(12, p.z, 5);
      anim_waitforall();
      anim_inflict(t[size_t(i)], n);
      anim_hit_reaction(t[size_t(i)], bslot, attack);
      anim_wait(3);
      if (i == 0) weapon_away();
    }
    const ViewBounds r = R();
    anim_absmove(12, hero_attacker() ? r.left : r.right, 100, 5);
    anim_waitforall();
    anim_checkpoint();
    anim_hide(12);
  }

  void hit_flying() const {
    const ViewBounds r = R();
    for (int i = 0; i < n; ++i) {
      if (pattern == 1) {
        const XYZ pa = Pa();
        anim_setpos(S(i), pa.x, pa.y, facing);
        anim_setz(S(i), pa.z);
      } else if (pattern == 2) {
        const XYZ p = P(i);
        anim_setpos(S(i), p.x, p.y, facing);
        anim_setz(S(i), p.z);
      } else {
        anim_setpos(S(i), hero_attacker() ? r.right : r.left, 100, facing);
        // Rounded down to a multiple of 6, so the 6-tick drop to height 0 has whole steps: a top
        // of -47 gives 177 / 6 = 29, hence 174, or 29 a tick.
        anim_setz(S(i), ((130 - r.top) / 6) * 6);
      }
    }
    motion();
    for (int i = 0; i < n; ++i) anim_show(S(i));
    anim_wait(1);
    for (int i = 0; i < n; ++i) {
      const XYZ to = pattern == 2 ? Pa() : P(i);
      anim_absmove(S(i), to.x, to.y, 6);
      anim_zmove(S(i), to.z, 6);
    }
    sound();
    anim_checkpoint();
    // Longer than the 6-tick flight, so the sprites have arrived when the strikes play.
    anim_wait(8);
    anim_checkpoint();
    weapon_away();
    strike_all();
    anim_wait(3);
    hide_all();
    anim_wait(3);
  }

  // Each sprite enters along its target's row and, after the strike, keeps its direction and
  // leaves by the opposite edge.
  void hit_sweep() const {
    const ViewBounds r = R();
    for (int i = 0; i < n; ++i) {
      const XYZ p = P(i);
      anim_setpos(S(i), hero_attacker() ? r.right : r.left, p.y, facing);
      anim_setz(S(i), p.z);
    }
    motion();
    for (int i = 0; i < n; ++i) {
      const XYZ p = P(i);
      anim_show(S(i));
      anim_absmove(S(i), p.x, p.y, 8);
    }
    anim_checkpoint();
    sound();
    anim_wait(4);
    weapon_away();
    anim_waitforall();
    for (int i = 0; i < n; ++i) {
      const XYZ p = P(i);
      anim_inflict(t[size_t(i)], n);
      anim_hit_reaction(t[size_t(i)], bslot, attack);
      anim_absmove(S(i), hero_attacker() ? r.left : r.right, p.y, 5);
    }
    anim_waitforall();
    hide_all();
    anim_wait(5);
  }

  // Eight sprites close in on a single target. Around (100, 80), slot 12 starts at (100, 30) and
  // slot 14 at (150, 80). The ring is set up again in each hit, which is why pattern 4 needs the
  // prologue only for several targets.
  void hit_ring() const {
    const XYZ p = P(0);
    static constexpr int kRing[8][2] = {{0, -50}, {30, -30}, {50, 0}, {30, 30}, {0, 50}, {-30, 30}, {-50, 0}, {-30, -30}};
    for (int k = 12; k <= 19; ++k) anim_setz(k, p.z);
    for (int k = 12; k <= 19; ++k) anim_setpos(k, p.x + kRing[k - 12][0], p.y + kRing[k - 12][1], facing);
    motion();
    for (int k = 12; k <= 19; ++k) {
      anim_show(k);
      anim_absmove(k, p.x, p.y, 4);
    }
    sound();
    anim_wait(8);
    anim_checkpoint();
    weapon_away();
    anim_inflict(t[0], 1);
    anim_hit_reaction(t[0], bslot, attack);
    anim_wait(3);
    for (int k = 12; k <= 19; ++k) anim_hide(k);
    anim_wait(3);
  }

  void hit_wall() const {
    const ViewBounds r = R();
    const int32_t start = hero_attacker() ? r.right : r.left;
    const int32_t speed = hero_attacker() ? -16 : 16;
    // The extra tick makes up for the division's remainder: 420 across gives 26 + 1 = 27 ticks,
    // and 27 * 16 = 432 clears the far edge.
    const int32_t duration = (r.right - r.left) / 16 + 1;
    const XYZ p0 = P(0);
    for (int k = 12; k <= 23; ++k) {
      if (n > 1 || atk::target_setting(attack) == 1) {
        // Slots 12 to 23 give y 0 to 165 in steps of 15; the other branch sends all twelve along
        // the one target's row.
        anim_setpos(k, start, 15 * k - 180, facing);
        anim_setz(k, 0);
      } else {
        anim_setpos(k, start, p0.y, facing);
        anim_setz(k, p0.z);
      }
    }
    motion();
    sound();
    for (int k = 12; k <= 23; ++k) {
      anim_show(k);
      anim_velocity(k, speed, 0, duration);
      anim_wait(1);
    }
    anim_checkpoint();
    anim_wait(15);
    weapon_away();
    strike_all();
    anim_waitforall();
    for (int k = 12; k <= 23; ++k) anim_hide(k);
    anim_wait(2);
  }

  void hit_middle() const {
    const BattleSlot& s = bslot[12];
    // A 50 by 50 sprite gets x 135 and height 125, so it shows at y 200 - 125 = 75 and its middle
    // falls on (160, 100).
    anim_setpos(12, round_nearest(160 - slot_width(s) * 0.5), 200, facing);
    anim_setz(12, round_nearest(slot_height(s) * 0.5 + 100));
    motion();
    anim_show(12);
    anim_checkpoint();
    sound();
    anim_wait(4);
    weapon_away();
    strike_all();
    anim_wait(3);
    anim_hide(12);
    anim_wait(3);
  }

  void hit_plain() const {
    motion();
    strike_all(false);
    anim_checkpoint();
    weapon_away();
  }

  void hit() const {
    switch (pattern) {
      case 0: case 3: case 6: hit_on_targets(); break;
      case 4: if (n == 1) hit_ring(); else hit_on_targets(); break;
      case 7: hit_travelling(); break;
      case 1: case 2: case 8: hit_flying(); break;
      case 9: hit_sweep(); break;
      case 5: hit_wall(); break;
      case 11: hit_middle(); break;
      case 10: hit_plain(); break;
      default: break;
    }
    // Ends each hit, so that once the targets are gone the remaining hits are dropped and play
    // goes on with the retreat.
    anim_skip_ahead_if_targetless();
  }
};

}  // namespace

void push_attack_pattern(const AttackData& attack, const BattleState& bat, const BattleSlots& bslot, int attacker,
                         const TargetList& targets, int n, int hits, int facing) {
  const int pattern = atk::anim_pattern(attack);
  // Leaves the list empty, which play_attack_animation treats as an animation that has ended.
  if (pattern < 0 || pattern > 11 || n < 1) return;
  const Builder b{attack, bat, bslot, attacker, targets, n, facing, pattern};
  if (pattern == 0 || pattern == 3 || pattern == 6 || (pattern == 4 && n > 1)) b.prologue_on_targets();
  anim_advance(attacker, attack, bslot, targets);
  if (pattern == 10) b.sound();
  for (int h = 0; h < std::min(hits, 20); ++h) b.hit();
  anim_skip_point();
  anim_retreat(attacker, attack, bslot);
  if (pattern != 7 && pattern != 10)
    for (int i = 0; i < n; ++i) anim_setframe(targets[size_t(i)], 0);
  anim_end();
}
