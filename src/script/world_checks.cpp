/*
 * Argument checks and party lookups that report through the script error channel, plus a
 * saturating conversion from double to script number.
 */
#include "script/world_checks.h"

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/needs_script.h"
#include "game/game_state.h"
#include "script/script_errors.h"

bool valid_rank(int32_t rank) {
  return bounds_check_arg(rank, 0, 3, "hero caterpillar party rank", "", serrBound);
}

bool valid_party_slot(int32_t slot, int level) {
  return bounds_check_arg(slot, 0, kLastPartySlot, "hero party slot", "", level);
}

void command_error(const std::string& message, int level) {
  scripterr_filtered(current_command_name() + ": " + message, level);
}

int find_party_hero(int32_t id, bool from_top, int report_level) {
  for (int i = 0; i < kPartySlots; ++i) {
    // The direction decides which slot wins when several hold the same id.
    const int slot = from_top ? kLastPartySlot - i : i;
    if (gam.hero[size_t(slot)].id == id) return slot;
  }
  if (report_level > 0)
    command_error("Couldn't find hero with ID " + std::to_string(id) + " in the party", report_level);
  return -1;
}

int32_t round_saturate(double v) {
  // NaN and the limits are dealt with before the cast, because casting a double that does not fit
  // is undefined. In the default rounding mode ties go to the even number, so 2.5 gives 2.
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}
