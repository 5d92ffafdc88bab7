// Heroes joining, leaving and swapping party slots.
#include "game/party_changes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/hero_stats.h"
#include "game/needs_menus.h"
#include "game/walkabouts.h"
#include "gamedata/hero_defs.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_context.h"

namespace {

// Edits the hero records in gam.hero, then brings what depends on slot numbers back in line: the
// walkers in herow, the tags and the walkabout sprites. Adding fills a slot from a definition,
// deleting marks it with id -1, and moves between active party and reserve go through doswap. The
// delete script is triggered while the hero's id is still there, the add and move scripts after
// the change. Script arguments are set right after their trigger.
constexpr int kGenAddHeroScript = 230;
constexpr int kGenDeleteHeroScript = 231;
constexpr int kGenMoveHeroScript = 232;
constexpr int kPartyScriptPriority = 100;

bool valid_slot(int slot) { return slot >= 0 && slot <= kLastPartySlot; }
// Hero 0 is a real hero; only a negative id is empty. The slot is not checked, so callers must do
// that first.
bool filled(int slot) { return gam.hero[size_t(slot)].id >= 0; }

// Sets only equipment, id and base stats. The maximum stats come from these, so addhero recomputes
// them afterwards.
void fill_from_definition(HeroState& h, const HeroDef& def, int hero, int level) {
  h.equip = {def.default_weapon, -1, -1, -1, -1};
  h.id = hero;
  for (int i = 0; i < kHeroStats; ++i) h.base[size_t(i)] = hero_stat_at_level(def, i, level);
}

void learn_at_join(HeroState& h, const HeroDef& def, int level) {
  for (int l = 0; l < hero_spell_lists; ++l)
    for (int e = 0; e < hero_spell_slots; ++e) {
      const SpellListEntry& d = def.spell_lists[size_t(l)][size_t(e)];
      int32_t& entry = h.spells[size_t(l)][size_t(e)];
      // Cleared first, so that nothing the slot's former hero knew is left.
      entry = 0;
      // The level is stored one higher, leaving 0 for entries not learned by level: 1 is known
      // from level 0, and 6 needs level 5.
      if (d.attack >= 1 && d.learned >= 1 && level >= d.learned - 1) entry = d.attack;
    }
}

void trigger_move_hero(int slot, int previous) {
  trigger_script(gen[kGenMoveHeroScript], 2, false, "move hero", "", mainFibreGroup,
                 kPartyScriptPriority);
  trigger_script_arg(0, slot, "slot");
  trigger_script_arg(1, previous, "previous slot");
}

}  // namespace

// The walkers are matched to the slots first, so that herow points to the current walkabouts
// before the sprites are reloaded.
void party_change_refresh() {
  update_hero_cat_slots();
  eval_hero_tags();
  eval_item_tags();
  walkabouts_reload_hero_sprites();
  tag_updates(-1);
}

void addhero(int hero, int slot, int level, int may_rename, int loading) {
  if (!valid_slot(slot)) {
    debug("addhero: party slot " + std::to_string(slot) + " is out of range, hero " +
          std::to_string(hero) + " not added");
    return;
  }
  // gen[35] is the highest valid ID, not a count.
  if (hero > gen[35] || hero < 0) {
    showerror_at("Can't add hero " + std::to_string(hero) + ", no such hero!", false, false);
    if (party_hero_count() > 0) return;
    hero = 0;   // the party is never left empty
  }
  HeroDef def;
  loadherodata(def, hero);
  if (level < 0) level = def.default_level;
  // Read before the slot is overwritten, so a hero about to be replaced in an active slot still
  // counts. With no active heroes the level is 0.
  if (level < 0) level = average_party_level();

  HeroState& h = gam.hero[size_t(slot)];
  // Overwriting a filled slot: its old walkabout would stay on the map,
  // never moved again.
  if (h.sl) DeleteSlice(&h.sl, 0);
  fill_from_definition(h, def, hero, level);
  recompute_hero_max_stats(slot);
  // The hero joins at full stats; this has to follow the recomputing of the maximum.
  h.cur = h.max;
  learn_at_join(h, def, level);
  // Clamped to the array's size, so a larger count in the game data cannot write past its end.
  const int elements = std::clamp<int>(gen[89], 0, int(h.elementals.size()));
  for (int k = 0; k < elements; ++k) h.elementals[size_t(k)] = def.elementals[size_t(k)];
  h.lev_gain = 0;
  h.exp_mult = def.exp_mult;
  h.lev = level;
  h.exp_cur = 0;
  // Needs exp_mult, set just above from the definition.
  h.exp_next = exp_for_level(level + 1, h.exp_mult);
  reset_level_mp(h);
  h.learnmask.fill(0);
  h.locked = 0;
  h.battle_pic = def.battle_pic;
  h.battle_pal = def.battle_pal;
  h.pic = def.walk_pic;
  h.pal = def.walk_pal;
  h.portrait_pic = def.portrait_pic;
  h.portrait_pal = def.portrait_pal;
  // Stored one higher than in the definition, so -1 becomes 0.
  h.def_wep = def.default_weapon + 1;
  h.hand_pos = {def.hand_a, def.hand_b};
  h.hand_pos_overridden = 0;
  h.auto_battle = def.default_auto_battle ? -1 : 0;
  h.sl = create_hero_walkabout(slot);
  h.name = def.name;
  h.rename_on_status = readbit(def.bits, 0, hero_bit_rename_on_status) ? -1 : 0;
  // Both the caller and the definition must allow it. The record is complete by now, name
  // included, as the screen works on the slot.
  if (may_rename && readbit(def.bits, 0, hero_bit_rename_on_add)) rename_hero_screen(slot, 0);
  party_change_refresh();
  if (gen[kGenAddHeroScript] > 0) {
    trigger_script(gen[kGenAddHeroScript], 3, false, "add hero", "", mainFibreGroup,
                   kPartyScriptPriority);
    trigger_script_arg(0, slot, "slot");
    trigger_script_arg(1, hero, "hero ID");
    trigger_script_arg(2, loading ? 1 : 0, "loading");
  }
}

void deletehero(int slot, int quietly) {
  if (!valid_slot(slot)) return;
  HeroState& h = gam.hero[size_t(slot)];
  // Triggered before the id is cleared, because the id is one of its arguments.
  if (!quietly && gen[kGenDeleteHeroScript] > 0) {
    trigger_script(gen[kGenDeleteHeroScript], 2, false, "delete hero", "", mainFibreGroup,
                   kPartyScriptPriority);
    trigger_script_arg(0, slot, "slot");
    trigger_script_arg(1, h.id, "hero ID");
  }
  h.id = -1;
  h.name += "(deleted)";
  if (h.sl) DeleteSlice(&h.sl, 0);
  // A quiet deletion leaves walkers, tags and sprites as they were and may leave the active party
  // empty; the caller has to see to both.
  if (quietly) return;
  // A hero from the reserve moves up. If the whole party is empty, nothing happens.
  if (active_party_size() == 0) {
    int refill = 0;
    fill_empty_active_party(refill);
  }
  update_hero_cat_slots();
  eval_hero_tags();
  eval_item_tags();
  walkabouts_reload_hero_sprites();
  tag_updates(-1);
}

void doswap(int s1, int s2) {
  if (!valid_slot(s1) || !valid_slot(s2)) return;
  HeroState& a = gam.hero[size_t(s1)];
  HeroState& b = gam.hero[size_t(s2)];
  // A slot without a walkabout lends its layer instead of a parent.
  Slice* parent1 = a.sl ? a.sl->Parent : hero_walkabout_parent(s1);
  Slice* parent2 = b.sl ? b.sl->Parent : hero_walkabout_parent(s2);
  std::swap(a, b);
  // Each walkabout moves under the parent belonging to its new slot.
  if (a.sl && parent1) SetSliceParent(a.sl, parent1);
  if (b.sl && parent2) SetSliceParent(b.sl, parent2);
  for (int s : {s1, s2}) {
    Slice* sl = gam.hero[size_t(s)].sl;
    if (!sl) continue;
    // The slice came along with its hero and still names the old slot.
    if (auto* context = dynamic_cast<HeroSliceContext*>(sl->Context)) context->party_slot = s;
  }
  update_hero_cat_slots();
  eval_hero_tags();
  eval_item_tags();
  walkabouts_reload_hero_sprites();
  tag_updates(-1);
  // One trigger per hero moved. Swapping a hero in slot 1 with empty slot 5 gives a single one,
  // with slot 5 and previous slot 1.
  if (gen[kGenMoveHeroScript] > 0) {
    if (filled(s1)) trigger_move_hero(s1, s2);
    if (filled(s2)) trigger_move_hero(s2, s1);
  }
}

// Swapping a filled slot with itself would trigger the move script twice for a hero that stayed
// put.
void doswap_checked(int s1, int s2) {
  if (s1 != s2) doswap(s1, s2);
}

int swap_into_active_party(int slot) {
  const int t = first_free_active_slot();
  // A hero already in the active party moves too if another active slot is free, for example from
  // 0 to 1.
  if (t >= 0 && t != slot) doswap(slot, t);
  return t;
}

int swap_out_of_active_party(int slot) {
  int t = first_free_reserve_slot();
  if (t >= 0) {
    if (t != slot) doswap(slot, t);
    // If the last active hero left, the lowest-numbered hero moves in, perhaps the same one: a
    // lone hero goes from slot 0 to 40 and back, and t ends as 0.
    if (active_party_size() == 0) fill_empty_active_party(t);
  }
  return t;
}

// Does not check that the active party is empty; callers do. Without a hero or a free active slot,
// nothing changes and slot is kept.
void fill_empty_active_party(int& slot) {
  int s = -1;
  for (int i = 0; i <= kLastPartySlot && s < 0; ++i)
    if (filled(i)) s = i;
  const int t = first_free_active_slot();
  if (s < 0 || t < 0) return;
  doswap_checked(s, t);
  if (slot == s) slot = t;
}

void add_remove_hero_by_textbox(int32_t add_remove, int32_t swap, int32_t lock) {
  constexpr int kWarning = errShowInfo;
  if (add_remove > 0) {
    // With no free slot, the hero is silently not added.
    const int slot = first_free_party_slot();
    if (slot >= 0) addhero(add_remove - 1, slot, -1, -1, 0);
  } else if (add_remove < 0) {
    const int h = -add_remove - 1;
    // The last hero in the party is not removed.
    if (party_hero_count() < 2) {
      report_error_popup("Couldn't remove hero ID " + std::to_string(h) +
                             " from party: only one hero left",
                         kWarning);
    } else {
      const int slot = findhero(h, 1, kWarning);
      if (slot >= 0) deletehero(slot, 0);
    }
  }
  // Comes after the adding, so one text box can add a hero and then move it.
  if (swap > 0) {
    // Searched from the last slot down, so of several copies the one in the reserve is found
    // first. Swapping out and locking search from slot 0 up.
    const int slot = findhero(swap - 1, -1, kWarning);
    if (slot >= 0) swap_into_active_party(slot);
  } else if (swap < 0) {
    const int slot = findhero(-swap - 1, 1, kWarning);
    if (slot >= 0) swap_out_of_active_party(slot);
  }
  if (lock != 0) {
    const int slot = findhero((lock > 0 ? lock : -lock) - 1, 1, kWarning);
    // A positive setting unlocks the hero, a negative one locks it.
    if (slot >= 0) gam.hero[size_t(slot)].locked = lock > 0 ? 0 : -1;
  }
  party_change_refresh();
}
