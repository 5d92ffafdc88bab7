// Read-only questions about the party slots.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/needs_game.h"
#include "game/game_state.h"
#include "menus/needs_game.h"

namespace {

// Answers how full the party is and where its heroes stand by scanning gam.hero, where a negative
// id marks an empty slot. The active party comes first, the reserve follows up to kLastPartySlot.
// A rank counts filled slots only, so ranks have no gaps where slots do. update_hero_cat_slots
// writes these ranks into herow and has to run again after a party change.
bool filled(int slot) { return gam.hero[size_t(slot)].id >= 0; }

int count_filled(int first, int last) {
  int n = 0;
  for (int s = first; s <= last; ++s) n += filled(s) ? 1 : 0;
  return n;
}

}  // namespace

int active_party_size() { return count_filled(0, active_party_slots() - 1); }
int party_hero_count() { return count_filled(0, kLastPartySlot); }
int free_party_slots() { return kPartySlots - party_hero_count(); }

int first_free_active_slot() {
  for (int s = 0; s < active_party_slots(); ++s)
    if (!filled(s)) return s;
  return -1;
}

int first_free_party_slot() {
  if (free_party_slots() == 0) return -1;
  for (int s = 0; s <= kLastPartySlot; ++s)
    if (!filled(s)) return s;
  return -1;
}

int first_free_reserve_slot() {
  if (free_party_slots() == 0) return -1;
  // Runs from the last slot down, so the reserve fills from its far end.
  for (int s = kLastPartySlot; s >= active_party_slots(); --s)
    if (!filled(s)) return s;
  return -1;
}

// A step of -1 searches downwards, 1 upwards, and 2 would look at even slots only; 0 finds
// nothing. An error level of 0 or less keeps a failed search silent.
int findhero(int hero_id, int step, int error_level) {
  if (step == -1) {
    for (int s = kLastPartySlot; s >= 0; --s)
      if (gam.hero[size_t(s)].id == hero_id) return s;
  } else if (step >= 1) {
    for (int s = 0; s <= kLastPartySlot; s += step)
      if (gam.hero[size_t(s)].id == hero_id) return s;
  }
  if (error_level > 0) {
    report_error_popup("Couldn't find hero with ID " + std::to_string(hero_id) + " in the party",
                       error_level);
  }
  return -1;
}

// With slots 0 and 2 filled, rank 1 is slot 2 and rank 2 gives -1.
int rank_to_party_slot(int rank) {
  int seen = 0;
  for (int s = 0; s < active_party_slots(); ++s) {
    if (!filled(s)) continue;
    if (seen == rank) return s;
    ++seen;
  }
  return -1;
}

int party_slot_to_rank(int slot) {
  if (slot < 0 || slot > kLastPartySlot) return -1;
  if (!filled(slot)) {
    debug_at_level(errError, "PARTY_SLOT_TO_RANK: empty slot");
    return -1;
  }
  // Reserve slots are accepted too, counting every hero before them. For slot 0 the range is empty
  // and the rank 0.
  return count_filled(0, slot - 1);
}

int average_party_level() {
  int total = 0, heroes = 0;
  for (int s = 0; s < active_party_slots(); ++s) {
    if (!filled(s)) continue;
    total += gam.hero[size_t(s)].lev;
    ++heroes;
  }
  if (heroes == 0) return 0;
  // nearbyint under the default rounding mode rounds half to even.
  return int(std::nearbyint(double(total) / heroes));
}

void update_hero_cat_slots() {
  // All walkers are cleared first, so those beyond the present party size keep no pointer to an
  // old walkabout.
  for (HeroWalker& walker : herow) {
    walker.party_slot = -1;
    walker.sl = nullptr;
  }
  size_t rank = 0;
  for (int s = 0; s < active_party_slots(); ++s) {
    if (!filled(s)) continue;
    herow[rank].party_slot = s;
    herow[rank].sl = gam.hero[size_t(s)].sl;
    ++rank;
  }
}

int rank_hero_id(int rank) {
  const int slot = rank_to_party_slot(rank);
  return slot < 0 ? -1 : gam.hero[size_t(slot)].id;
}

bool party_slot_portrait(int32_t slot, int32_t& portrait, int32_t& palette) {
  if (slot < 0 || slot > kLastPartySlot || !filled(slot)) return false;
  portrait = gam.hero[size_t(slot)].portrait_pic;
  palette = gam.hero[size_t(slot)].portrait_pal;
  return true;
}
