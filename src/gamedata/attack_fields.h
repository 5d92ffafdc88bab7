// The attack definition's fields by name. AttackData (gamedata) keeps every
// value by its stored position; these accessors are the one place that knows
// which position holds which field, so battles, menus and the attacks used
// outside battle all read an attack the same way. Read-only.
#pragma once
#include <cstdint>

#include "gamedata/attack_records.h"

namespace atk {

// Turns the integers and flags of a converted attack into typed reads, without storing or changing
// anything. A flag counts as set for a value other than 0, so the -1 that conversion writes and a
// 1 set by hand read alike. Most integers go through value(), whose const form answers 0 for a
// position outside 1..365, while texts, reals and element conditions come from members of their
// own. The numbers must agree with the tables in attack_records.cpp that fill them, so a position
// changed on one side has to change on the other.
inline bool flag(const AttackData& a, int position) { return a.value(position) != 0; }

// Positions of the fields that a user may treat as set otherwise on its own
// copy (attacks used outside battle always hit and may exceed a maximum).
namespace pos {
// aim_math and allow_exceed_max read through these same constants, so a copy changed with
// value(pos::aimMath) = n is seen by its accessor at once.
constexpr int aimMath = 16, allowExceedMax = 326;
}

// Taken from the member, since value(0) const answers 0 whatever the id is.
inline int32_t id(const AttackData& a) { return a.id; }
inline int32_t picture(const AttackData& a) { return a.value(3); }
inline int32_t palette(const AttackData& a) { return a.value(4); }
// Conversion sets this to -1 only when the stored weapon word is above 0; test it before using the
// weapon picture, palette or handles.
inline bool own_weapon(const AttackData& a) { return flag(a, 5); }
// Already shifted down by one: a stored 3 reads as picture 2 here, and an attack without its own
// weapon reads as -1.
inline int32_t weapon_picture(const AttackData& a) { return a.value(6); }
inline int32_t weapon_palette(const AttackData& a) { return a.value(7); }
// Handle A x, y and handle B x, y (k 0..3).
inline int32_t weapon_handle(const AttackData& a, int k) { return k >= 0 && k < 4 ? a.value(8 + k) : 0; }
inline int32_t frame_cycle(const AttackData& a) { return a.value(12); }
inline int32_t target_class(const AttackData& a) { return a.value(13); }
inline int32_t target_setting(const AttackData& a) { return a.value(14); }
inline int32_t damage_math(const AttackData& a) { return a.value(15); }
// Reads the position by its constant so that it follows an override made on a user's own copy.
inline int32_t aim_math(const AttackData& a) { return a.value(pos::aimMath); }
inline int32_t base_atk_stat(const AttackData& a) { return a.value(17); }
// Neighbouring positions need not be neighbours in the record: position 17 is filled from word 7
// but 18 from word 58.
inline int32_t base_def_stat(const AttackData& a) { return a.value(18); }
inline int32_t mp_cost(const AttackData& a) { return a.value(19); }
inline int32_t hp_cost(const AttackData& a) { return a.value(20); }
inline int32_t money_cost(const AttackData& a) { return a.value(21); }
inline int32_t extra_damage(const AttackData& a) { return a.value(22); }
inline int32_t attacker_motion(const AttackData& a) { return a.value(23); }
inline int32_t anim_pattern(const AttackData& a) { return a.value(24); }
inline int32_t attack_delay(const AttackData& a) { return a.value(25); }
inline int32_t turn_delay(const AttackData& a) { return a.value(26); }
inline int32_t anim_delay(const AttackData& a) { return a.value(27); }
inline int32_t hit_count(const AttackData& a) { return a.value(28); }
inline int32_t target_stat(const AttackData& a) { return a.value(29); }
inline int32_t prefer_target(const AttackData& a) { return a.value(30); }
inline int32_t prefer_target_stat(const AttackData& a) { return a.value(31); }
inline int32_t caption_time(const AttackData& a) { return a.value(32); }
// The reference points into a, so it holds only while a lives and changes if a is loaded again.
// Position 33 belongs to this text, and conversion puts nothing in value(33).
inline const std::string& caption(const AttackData& a) { return a.caption; }
inline int32_t caption_wait(const AttackData& a) { return a.value(34); }
// Conditional tag k (0 or 1): tag, when, check.
inline int32_t tag(const AttackData& a, int k) { return a.value(35 + 3 * k); }
// Each tag takes three positions, so k = 0 reads 36 and k = 1 reads 39. k is not checked: it must
// be 0 or 1, as k = 2 would land on 42, the first item count.
inline int32_t tag_when(const AttackData& a, int k) { return a.value(36 + 3 * k); }
inline int32_t tag_check(const AttackData& a, int k) { return a.value(37 + 3 * k); }
// Item cost k (0..2): item id + 1 (0 none) and count.
inline int32_t item_cost_item(const AttackData& a, int k) { return a.value(41 + 2 * k); }
// Pairs of item and count fill positions 41..46, so k = 2 reads 46, the last integer before the
// element conditions. k must stay within 0..2, since nothing here checks it.
inline int32_t item_cost_count(const AttackData& a, int k) { return a.value(42 + 2 * k); }
// Returns a reference in both cases: into a for elements 0..63, else to one shared default
// condition. That default is static so that the reference outlives the call, and callers need no
// range check of their own. Elements at or past the game's count are not filled by conversion and
// keep what the attack held before.
inline const AttackElementCondition& elem_fail(const AttackData& a, int i) {
  static const AttackElementCondition none{};
  return i >= 0 && i < 64 ? a.element_fail[size_t(i)] : none;
}
inline int32_t sound_effect(const AttackData& a) { return a.value(175); }
inline int32_t learn_sound(const AttackData& a) { return a.value(206); }
// Conversion has taken one off the stored word, so -1 means the record held 0, and a stored 5
// reads as enemy 4.
inline int32_t transmog_enemy(const AttackData& a) { return a.value(207); }
inline int32_t transmog_hp_mode(const AttackData& a) { return a.value(208); }
inline int32_t transmog_stats_mode(const AttackData& a) { return a.value(209); }
inline int32_t transmog_rewards(const AttackData& a) { return a.value(210); }
inline int32_t acc_stat(const AttackData& a) { return a.value(211); }
inline int32_t dog_stat(const AttackData& a) { return a.value(212); }
// The five multipliers are positions 213..217, kept as floats outside value(). The first four are
// set to 1.0 for data with fix bit 29 clear.
inline float acc_factor(const AttackData& a) { return a.multipliers[0]; }
inline float dog_factor(const AttackData& a) { return a.multipliers[1]; }
inline float atk_factor(const AttackData& a) { return a.multipliers[2]; }
inline float def_factor(const AttackData& a) { return a.multipliers[3]; }
// Unlike the four factors before it, this one keeps what the record holds even when fix bit 29 is
// clear.
inline float acc_offset(const AttackData& a) { return a.multipliers[4]; }
// With fix bit 29 clear the record's word is not used: the value is 20, or 0 if no_randomization
// is set.
inline int32_t variance(const AttackData& a) { return a.value(218); }
inline float absorb_rate(const AttackData& a) { return a.extra_multiplier; }
inline int32_t damage_color(const AttackData& a) { return a.value(220); }
inline int32_t x_offset(const AttackData& a) { return a.value(221); }
inline int32_t y_offset(const AttackData& a) { return a.value(222); }
inline int32_t halign(const AttackData& a) { return a.value(223); }
inline int32_t valign(const AttackData& a) { return a.value(224); }
inline int32_t set_manual(const AttackData& a) { return a.value(225); }
inline int32_t set_turncoat(const AttackData& a) { return a.value(226); }
inline int32_t set_defector(const AttackData& a) { return a.value(227); }
inline int32_t set_mirror(const AttackData& a) { return a.value(228); }
// Copied from word 352 as stored. No one is taken off during conversion, unlike transmog_enemy, so
// the two numbers must not be compared directly.
inline int32_t summon_enemy(const AttackData& a) { return a.value(229); }
// The last three words of the twelve-word run that starts at x_offset: k = 0 reads position 230,
// and k outside 0..2 gives 0.
inline int32_t spare_effect_word(const AttackData& a, int k) { return k >= 0 && k < 3 ? a.value(230 + k) : 0; }
inline bool cure(const AttackData& a) { return flag(a, 233); }
inline bool divide_spread(const AttackData& a) { return flag(a, 234); }
inline bool absorb(const AttackData& a) { return flag(a, 235); }
inline bool keep_facing(const AttackData& a) { return flag(a, 236); }
inline bool steal_item(const AttackData& a) { return flag(a, 237); }
// The 64 flags fill positions 238..301. The range check matters because i = 64 would otherwise
// read 302, the flag for enemy slot 0.
inline bool element(const AttackData& a, int i) { return i >= 0 && i < 64 && flag(a, 238 + i); }
inline bool no_target_enemy(const AttackData& a, int k) { return k >= 0 && k < 8 && flag(a, 302 + k); }
// Follows the eight enemy flags directly, at 310..313; k = 4 would run into ignore_extra_hits,
// hence the check.
inline bool no_target_hero(const AttackData& a, int k) { return k >= 0 && k < 4 && flag(a, 310 + k); }
inline bool ignore_extra_hits(const AttackData& a) { return flag(a, 314); }
inline bool erase_rewards(const AttackData& a) { return flag(a, 315); }
inline bool show_damage_only(const AttackData& a) { return flag(a, 316); }
inline bool store_target(const AttackData& a) { return flag(a, 317); }
// Its neighbours come from the first bit set but this flag comes from the second, bit 35. The
// positions hide that split from callers.
inline bool store_target_anew(const AttackData& a) { return flag(a, 318); }
inline bool delete_stored_targets(const AttackData& a) { return flag(a, 319); }
inline bool auto_choose_target(const AttackData& a) { return flag(a, 320); }
inline bool show_attack_name(const AttackData& a) { return flag(a, 321); }
inline bool hide_damage(const AttackData& a) { return flag(a, 322); }
inline bool no_miss_text(const AttackData& a) { return flag(a, 323); }
inline bool no_fail_text(const AttackData& a) { return flag(a, 324); }
inline bool reset_to_max(const AttackData& a) { return flag(a, 325); }
inline bool allow_exceed_max(const AttackData& a) { return flag(a, pos::allowExceedMax); }
inline bool usable_outside_battle(const AttackData& a) { return flag(a, 327); }
// Stored in the opposite sense and turned round by conversion, so a record whose bit is clear
// gives a usable attack.
inline bool usable_in_battle(const AttackData& a) { return flag(a, 328); }
inline bool damage_mp(const AttackData& a) { return flag(a, 329); }
// Conversion also looks at this flag when it picks the default variance for older data.
inline bool no_randomization(const AttackData& a) { return flag(a, 330); }
inline bool no_minimum_damage(const AttackData& a) { return flag(a, 331); }
inline bool ignore_damage_cap(const AttackData& a) { return flag(a, 332); }
inline bool run_away(const AttackData& a) { return flag(a, 333); }
inline bool win_battle(const AttackData& a) { return flag(a, 334); }
inline bool flee_battle(const AttackData& a) { return flag(a, 335); }
inline bool unusable_when_muted(const AttackData& a) { return flag(a, 336); }
inline bool fail_if_poisoned(const AttackData& a) { return flag(a, 337); }
inline bool fail_if_regen(const AttackData& a) { return flag(a, 338); }
inline bool fail_if_stunned(const AttackData& a) { return flag(a, 339); }
inline bool fail_if_muted(const AttackData& a) { return flag(a, 340); }
inline bool percent_is_damage(const AttackData& a) { return flag(a, 341); }
inline bool disable_if_unaffordable(const AttackData& a) { return flag(a, 342); }
inline bool chain_if_done(const AttackData& a) { return flag(a, 343); }
inline bool cure_poison(const AttackData& a) { return flag(a, 344); }
inline bool cure_regen(const AttackData& a) { return flag(a, 345); }
inline bool cure_stun(const AttackData& a) { return flag(a, 346); }
inline bool cure_mute(const AttackData& a) { return flag(a, 347); }
inline bool cancel_target_attack(const AttackData& a) { return flag(a, 348); }
inline bool uncancellable(const AttackData& a) { return flag(a, 349); }
inline bool no_spawn_on_hit(const AttackData& a) { return flag(a, 350); }
inline bool no_spawn_on_kill(const AttackData& a) { return flag(a, 351); }
inline bool check_cost_as_item(const AttackData& a) { return flag(a, 352); }
inline bool recheck_cost(const AttackData& a) { return flag(a, 353); }
inline bool no_hit_reaction(const AttackData& a) { return flag(a, 354); }
inline bool limit_to_stat(const AttackData& a) { return flag(a, 355); }
inline bool nonblocking(const AttackData& a) { return flag(a, 356); }
// An integer amid the flags, copied from word 340. It is returned as a number because its values
// may differ in more than zero or not zero.
inline int32_t counterattack_provoke(const AttackData& a) { return a.value(357); }
inline bool no_elemental_counter(const AttackData& a) { return flag(a, 358); }
inline bool poison_regen_overflow(const AttackData& a) { return flag(a, 359); }
inline bool ground_after(const AttackData& a) { return flag(a, 360); }
inline bool can_target_airborne(const AttackData& a) { return flag(a, 361); }
inline bool blocking_counter(const AttackData& a) { return flag(a, 362); }
inline bool ready_meter_empty(const AttackData& a) { return flag(a, 363); }
inline bool ready_meter_full(const AttackData& a) { return flag(a, 364); }
// Position 365 equals AttackData::kLastPosition. A field added after it needs that limit raised
// first, or value() would answer 0 for it.
inline bool no_auto_battle(const AttackData& a) { return flag(a, 365); }

}  // namespace atk
