// Hit and damage.
#include "battle/inflict.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gamedata/attack_fields.h"
#include "battle/attack_queue.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/random.h"

namespace {

// These are positions of words in the general data, read through gen_word, not the values
// themselves. A damage cap word of 0 or less means no cap.
constexpr int kGenDamageCap = 63;
constexpr int kGenElements = 89;
constexpr int kGenHarmTicks = 186;
constexpr int kUIDamage = 38, kUIHealing = 39, kUIAbsorb = 40;

// Callers do their sums in 64 bits and pass them through here, so an extreme stat saturates
// instead of wrapping.
int32_t clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string magnitude(int64_t v) { return std::to_string(v < 0 ? -v : v); }

void place_harm(BattleSlot& s, int colour) {
  s.harm_ticks = gen_word(kGenHarmTicks);
  s.harm_color = uilook[size_t(colour)];
  const XYPair c = slot_centre(s);
  s.harm_x = c.x;
  s.harm_y = c.y;
}

// The 12 game stats take up 12 consecutive codes from base, so with base 256 the codes 256 to 267
// match.
bool in_stat_range(int code, int base) { return code >= base && code <= base + 11; }

// Step 4: whether the attack hits.
bool hit_test(const BattleSlot& A, const BattleSlot& T, const AttackData& attack, int target_count) {
  // Aim and dodge are the defaults; the aim mode may swap in magic and will, or stats picked by
  // the attack. Mode 0 with dodge 40 gives S = 0.25 * 40 = 10, and the attack hits when the varied
  // accuracy reaches the varied 10.
  int32_t acc = A.stat.cur[statAim];
  int32_t dog = T.stat.cur[statDog];
  double F = 1.0;
  float K = 0.25f;
  const int aim = atk::aim_math(attack);
  switch (aim) {
    case 0: case 3: case 5: case 6: break;
    case 1: K = 0.5f; break;
    case 2: K = 1.0f; break;
    case 4: acc = A.stat.cur[statMagic]; dog = T.stat.cur[statWill]; K = 1.25f; break;
    case 7: case 8: acc = A.stat.cur[statMagic]; dog = T.stat.cur[statWill]; break;
    default:
      // Negative modes keep the defaults and end in the plain a >= d comparison. Modes 9 and up
      // read their factors and stats from the attack.
      if (aim < 9) break;
      {
        F = atk::acc_factor(attack);
        K = atk::dog_factor(attack);
        const int code = atk::acc_stat(attack);
        if (code == -1) acc = 1;
        else if (in_stat_range(code, 0)) acc = A.stat.cur[size_t(code)];
        else if (in_stat_range(code, 256)) acc = T.stat.cur[size_t(code - 256)];
        else if (in_stat_range(code, 512)) {
          // This range divides the accuracy factor among the targets: a factor of 1.0 against 4
          // targets counts as 0.25.
          acc = A.stat.cur[size_t(code - 512)];
          F = atk::acc_factor(attack) / double(std::max(1, target_count));
        } else debug("Invalid Base ACC stat");
        const int dcode = atk::dog_stat(attack);
        if (dcode == -1) dog = 1;
        else if (in_stat_range(dcode, 0)) dog = A.stat.cur[size_t(dcode)];
        else if (in_stat_range(dcode, 256)) dog = T.stat.cur[size_t(dcode - 256)];
        else debug("Invalid Base DOG stat");
      }
      break;
  }
  const float S = K * float(dog);
  const double offset = atk::acc_offset(attack);
  // Both rolls are made before the mode is looked at, even for mode 3, which ignores them. Moving
  // them into the cases that use them would change the random numbers later steps receive.
  const int32_t a = random_vary_percent(acc, 75);
  const int32_t d = random_vary_percent(round_to_int32(S), 75);
  switch (aim) {
    case 3: return true;
    // Uses the unscaled dodge stat, not S: accuracy 50 against dodge 20 gives 80 * 50 / 100, a 40
    // percent chance.
    case 5: case 7: return random_below(100) < double((100 - int64_t(dog)) * acc) / 100.0;
    case 6: case 8: return random_below(100) < acc;
    case 9: {
      const int32_t x = random_vary_percent(round_to_int32(acc * F + offset), 75);
      return x >= random_vary_percent(round_to_int32(S), 75);
    }
    // The offset is added after dodge has reduced the chance; mode 12 adds it before. With
    // accuracy 80, factor 1, S 25 and offset 5, this gives 65 and mode 12 gives 63.75.
    case 10: return random_below(100) < acc * F * (100.0 - S) / 100.0 + offset;
    // An S-shaped curve: equal sides give erf(0) = 0 and so a chance of one half, and a lead of 1
    // already gives about 0.92.
    case 11: return random_fraction() < (std::erf(acc * F + offset - S) + 1.0) * 0.5;
    case 12: return random_below(100) < (acc * F + offset) * (100.0 - S) / 100.0;
    default: return a >= d;
  }
}

bool register_fails(const BattleSlot& T, const AttackData& attack) {
  const auto& cur = T.stat.cur;
  const auto& max = T.stat.max;
  // Poison and regen count as active only below their maximum, while stun and mute count as active
  // at any value other than it.
  return (atk::fail_if_poisoned(attack) && cur[statPoison] < max[statPoison]) ||
         (atk::fail_if_regen(attack) && cur[statRegen] < max[statRegen]) ||
         (atk::fail_if_stunned(attack) && cur[statStun] != max[statStun]) ||
         (atk::fail_if_muted(attack) && cur[statMute] != max[statMute]);
}

// Step 6: attack value P; Q may change.
int32_t attack_value(const BattleSlot& A, const BattleSlot& T, const AttackData& attack, int target_count,
                     int32_t& Q) {
  const int code = atk::base_atk_stat(attack);
  if (code < 0) return A.stat.cur[statAtk];
  // Magic attacks are met by will instead of defence, but inflict may still replace Q afterwards
  // with the attack's own defence stat.
  if (code == 1) Q = T.stat.cur[statWill];
  switch (code) {
    case 0: return A.stat.cur[statAtk];
    case 1: return A.stat.cur[statMagic];
    case 2: return A.stat.cur[statHP];
    case 3: return clamp32(int64_t(A.stat.max[statHP]) - A.stat.cur[statHP]);
    case 4: return random_below(1000);
    case 5: return 100;
    // The dealt, taken and cured amounts are read before step 10 of this call rewrites them, so
    // they describe an earlier change.
    case 18: return A.damage_dealt;
    case 19: return A.damage_taken;
    case 20: return T.damage_taken;
    case 21: return A.cure_taken;
    case 22: return T.cure_taken;
    case 59: return clamp32(int64_t(target_count) * 100);
    case 60: return clamp32(int64_t(A.stat.max[statMP]) - A.stat.cur[statMP]);
    case 61: return clamp32(int64_t(T.stat.max[statMP]) - T.stat.cur[statMP]);
    case 62: return clamp32(int64_t(T.stat.max[statHP]) - T.stat.cur[statHP]);
    default: break;
  }
  // The four stat ranges fill the gaps between the single codes above: 6-17, 23-34, 35-46 and
  // 47-58. Code 25, for example, is the target's current stat 2.
  if (in_stat_range(code, 6)) return A.stat.cur[size_t(code - 6)];
  if (in_stat_range(code, 23)) return T.stat.cur[size_t(code - 23)];
  if (in_stat_range(code, 35)) return A.stat.max[size_t(code - 35)];
  if (in_stat_range(code, 47)) return T.stat.max[size_t(code - 47)];
  debug("Unknown base stat " + std::to_string(code) + " for attack " + std::to_string(attack.id));
  return A.stat.cur[statAtk];
}

// Step 8's failure test of one element; -1 none, else the result.
int element_failure(const AttackData& attack, int i, double R) {
  const AttackElementCondition& c = atk::elem_fail(attack, i);
  // The low four bits choose the comparison; 16 takes the absolute value, 32 turns a failure into
  // a miss, and 64 scales by a random fraction. Kind 51 is 32 + 16 + 3: a miss when the absolute
  // resistance is below the value.
  const int kind = c.kind & 15;
  if (kind < 3 || kind > 6) return -1;
  const double T = c.value;
  double V = R;
  if (c.kind & 16) V = std::fabs(V);
  if (c.kind & 64) V *= random_fraction();
  if ((kind == 3 || kind == 4) && preference_bit(25)) V = std::fabs(V);
  bool fails = false;
  switch (kind) {
    // The small margin absorbs rounding, so a resistance equal to the value fails the inclusive
    // tests and passes the strict ones.
    case 3: fails = V < T - 0.000005; break;
    case 4: fails = V <= T + 0.000005; break;
    case 5: fails = V > T + 0.000005; break;
    case 6: fails = V >= T - 0.000005; break;
  }
  if (!fails) return -1;
  return (c.kind & 32) ? inflictMiss : inflictFail;
}

// Runs only for attacks that hit, after the harm text and colour are set, so the attack's own
// colour wins over the healing colour and its name follows the number. A register is cured by
// putting it back to its maximum.
void end_effects(int attacker, BattleSlot& A, BattleSlot& T, const AttackData& attack) {
  if (atk::damage_color(attack) > 0) T.harm_color = atk::damage_color(attack);
  T.last_attacked_by = attacker;
  if (atk::show_attack_name(attack)) {
    if (!T.harm_text.empty()) T.harm_text += " ";
    T.harm_text += attack.name;
  }
  if (atk::cure_poison(attack)) T.stat.cur[statPoison] = T.stat.max[statPoison];
  if (atk::cure_regen(attack)) T.stat.cur[statRegen] = T.stat.max[statRegen];
  if (atk::cure_stun(attack)) T.stat.cur[statStun] = T.stat.max[statStun];
  if (atk::cure_mute(attack)) T.stat.cur[statMute] = T.stat.max[statMute];
  if (atk::ready_meter_empty(attack)) {
    T.ready_meter = 0;
    T.ready = false;
  }
  // Comes after the emptying step, so an attack with both settings leaves the meter full.
  if (atk::ready_meter_full(attack)) {
    T.ready_meter = 1000;
    ready_or_count_down(T);
  }
  A.attack_done = true;
}

}  // namespace

int32_t round_to_int32(double x) {
  // NaN and out-of-range values must be caught before the cast, which is undefined for them.
  // Halves go to even: 2.5 gives 2 and 3.5 gives 4.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(std::nearbyint(x));
}

// A miss or failure returns before any stat changes, though the stored targets and harm position
// are already updated. h_out is written only once step 9 is reached, and ts_out not at all for
// damage math 4, so callers should set both beforehand. As A and T may be one record, the order of
// writes matters.
int inflict(int32_t& h_out, int32_t& ts_out, int attacker, int target, BattleSlot& A, BattleSlot& T,
            const AttackData& attack, int target_count) {
  const bool target_ok = target >= 0 && target < kCombatants;
  const int tcount = std::max(1, target_count);
  // 1. Bookkeeping.
  A.attack_done = false;
  if (target_ok) A.targeted[size_t(target)] = true;
  // Done before the hit test, so a miss still stores its target. Deletion follows, and wins when
  // an attack asks for both.
  if (atk::store_target(attack) || atk::store_target_anew(attack)) {
    if (target_ok) A.stored_targets[size_t(target)] = true;
    const int cls = atk::target_class(attack);
    A.stored_include_dead = cls == 4 || cls == 10 || cls == 14 || cls == 15 || cls == 16;
  }
  if (atk::delete_stored_targets(attack)) {
    A.stored_targets.fill(false);
    A.stored_include_dead = false;
  }
  T.harm_text.clear();
  place_harm(T, kUIDamage);

  // 2. No damage at all.
  if (atk::damage_math(attack) == 4) {
    end_effects(attacker, A, T, attack);
    return inflictHit;
  }

  // 3. The affected stat.
  const int tstat = atk::target_stat(attack);
  int ts;
  // A negative target stat means HP, or MP with the older MP setting, which also redirects stat 0.
  // Numbers above 15 fall back to mute.
  if (tstat < 0) ts = atk::damage_mp(attack) ? statMP : statHP;
  else if (tstat <= 15) ts = (tstat == 0 && atk::damage_mp(attack)) ? statMP : tstat;
  else ts = statMute;
  ts_out = ts;
  const bool is_register = tstat > 11;

  // 4, 5. Hit test, register failures.
  if (!hit_test(A, T, attack, tcount)) return inflictMiss;
  if (register_fails(T, attack)) return inflictFail;

  // 6, 7. Attack and defence values, base damage.
  int32_t Q = T.stat.cur[statDef];
  const int32_t P = attack_value(A, T, attack, tcount, Q);
  const int bdef = atk::base_def_stat(attack);
  // The setting counts from 1, so 1 selects stat 0; values outside 1-16 keep the Q chosen so far.
  if (bdef >= 1 && bdef <= 16) Q = T.stat.cur[size_t(bdef - 1)];
  const int dm = atk::damage_math(attack);
  double H = 0;
  // With P 50 and Q 20, modes 0, 1 and 2 give 40, 38 and 45. Modes 5 and 6 leave H at 0, since
  // step 9 works from the stat itself.
  switch (dm) {
    case 0: H = 1.0 * P - 0.5 * Q; break;
    case 1: H = 0.8 * P - 0.1 * Q; break;
    case 2: H = 1.3 * P - 1.0 * Q; break;
    case 3: H = P; break;
    case 7: H = double(atk::atk_factor(attack)) * P - double(atk::def_factor(attack)) * Q; break;
    default: break;
  }

  // 8. Elements.
  bool immune = false, absorbed = false;
  const int elements = std::clamp(gen_word(kGenElements), 0, 64);
  for (int i = 0; i < elements; ++i) {
    const double R = T.elementals[size_t(i)];
    if (atk::element(attack, i)) {
      // Only the size of the resistance multiplies, and its sign is remembered apart, so two
      // absorbed elements still absorb instead of cancelling out.
      H *= std::fabs(R);
      if (std::fabs(R) < 0.000005) immune = true;
      else if (R < 0) absorbed = true;
    }
    // Tested for each element, including those the attack does not carry.
    const int failure = element_failure(attack, i, R);
    if (failure >= 0) return failure;
  }

  // 9. Harm.
  const int32_t extra = atk::extra_damage(attack);
  int64_t h = round_to_int32((extra / 100.0 + 1.0) * H);
  h = random_vary_percent(int32_t(h), atk::variance(attack));
  if (atk::divide_spread(attack)) h = round_to_int32(double(h) / tcount);
  if (immune && preference_bit(26)) h = 0;
  else if (h < 1) h = atk::no_minimum_damage(attack) ? 0 : 1;

  int64_t O = T.stat.cur[size_t(ts)];
  const int64_t M = T.stat.max[size_t(ts)];
  const int64_t O2 = A.stat.cur[size_t(ts)];
  const int64_t M2 = A.stat.max[size_t(ts)];
  // Happens before U is read, and O moves too, so harm and the recorded change are both measured
  // from the maximum.
  if (atk::reset_to_max(attack) && !atk::show_damage_only(attack)) {
    T.stat.cur[size_t(ts)] = int32_t(M);
    O = M;
  }
  const int64_t U = T.stat.cur[size_t(ts)];
  const bool healer_immune = T.flag(54);
  const bool percent_harm = atk::percent_is_damage(attack);
  // Replaces the harm worked out above, so variance, spreading and absorption no longer count. A
  // maximum of 200 with extra damage -75 gives 200 - 150 = 50.
  if (percent_harm && (dm == 5 || dm == 6)) {
    const int64_t base = dm == 5 ? M : O;
    h = round_to_int32(double(base) + double(base * extra) / 100.0);
    if (h < 0) debug("inflict: negative h!");
    if (atk::cure(attack) && !healer_immune) h = -h;
  } else {
    if (h < 0) debug("inflict: negative h!");
    if (absorbed) h = -h;
    else if (atk::cure(attack) && !healer_immune) h = -h;
  }
  bool skip_to_text = false;
  // Here the percentage names the value to end at, and h is the distance to it. With U 120, M 200
  // and extra -50, mode 5 gives -80 + 100 = 20, leaving 100, half the maximum.
  if (!percent_harm && (dm == 5 || dm == 6)) {
    if (dm == 5) h = round_to_int32(double(U - M) - double(M * extra) / 100.0);
    else h = round_to_int32(double(-U * extra) / 100.0);
    skip_to_text = atk::show_damage_only(attack);
  } else {
    if (!atk::ignore_damage_cap(attack) && atk::limit_to_stat(attack)) {
      if (h > 0) h = std::min(h, U);
      else if (h < 0 && U <= M) h = std::max(h, U - M);
    }
    skip_to_text = atk::show_damage_only(attack);
    const int32_t cap = gen_word(kGenDamageCap);
    if (!skip_to_text && !atk::ignore_damage_cap(attack) && cap > 0) h = std::clamp<int64_t>(h, -cap, cap);
  }
  h_out = clamp32(h);

  // 10. Apply.
  if (!skip_to_text && !atk::show_damage_only(attack)) {
    auto& tcur = T.stat.cur[size_t(ts)];
    tcur = int32_t(std::clamp<int64_t>(U - h, -32768, 32767));
    if (atk::absorb(attack)) {
      const int32_t a = round_to_int32(double(float(h) * atk::absorb_rate(attack)));
      A.stat.cur[size_t(ts)] = clamp32(int64_t(A.stat.cur[size_t(ts)]) + a);
      if (!atk::hide_damage(attack)) A.harm_text = (h > 0 ? "+" : "") + magnitude(a);
      place_harm(A, kUIAbsorb);
    }
    // Must precede the upper limits below, which would cut off the excess. Poison at 110 of 100
    // becomes 100, and regen drops by 10.
    if (atk::poison_regen_overflow(attack) && (ts == statPoison || ts == statRegen)) {
      const int other = ts == statPoison ? statRegen : statPoison;
      for (BattleSlot* s : {&A, &T}) {
        auto& cur = s->stat.cur;
        const int32_t max = s->stat.max[size_t(ts)];
        if (cur[size_t(ts)] > max) {
          cur[size_t(other)] = clamp32(int64_t(cur[size_t(other)]) - (int64_t(cur[size_t(ts)]) - max));
          cur[size_t(ts)] = max;
        }
      }
    }
    // The floor is 0, or the old value if that was already negative; likewise the ceiling below
    // never pulls a stat under where it started.
    T.stat.cur[size_t(ts)] = int32_t(std::max<int64_t>(T.stat.cur[size_t(ts)], std::min<int64_t>(O, 0)));
    A.stat.cur[size_t(ts)] = int32_t(std::max<int64_t>(A.stat.cur[size_t(ts)], std::min<int64_t>(O2, 0)));
    if (is_register || !atk::allow_exceed_max(attack)) {
      T.stat.cur[size_t(ts)] = int32_t(std::min<int64_t>(T.stat.cur[size_t(ts)], std::max(M, O)));
      A.stat.cur[size_t(ts)] = int32_t(std::min<int64_t>(A.stat.cur[size_t(ts)], std::max(M2, O2)));
    }
    const int64_t N = T.stat.cur[size_t(ts)];
    // Records the real change, not h: harm of 50 against 30 HP counts as 30, while the text still
    // shows 50.
    if (N < O) {
      if (attacker >= 0 && attacker < kCombatants) T.harmed_by[size_t(attacker)] = true;
      T.last_harmed_by = attacker;
      T.damage_taken = clamp32(O - N);
      A.damage_dealt = clamp32(O - N);
    } else if (N > O) {
      if (attacker >= 0 && attacker < kCombatants) T.cured_by[size_t(attacker)] = true;
      T.last_cured_by = attacker;
      T.cure_taken = clamp32(N - O);
    }
  }
  if (!atk::hide_damage(attack)) {
    T.harm_text = magnitude(h);
    if (h < 0) {
      T.harm_text = "+" + T.harm_text;
      T.harm_color = uilook[kUIHealing];
    }
  }
  end_effects(attacker, A, T, attack);
  return inflictHit;
}
