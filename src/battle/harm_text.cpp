// The damage numbers and texts that float up over struck combatants.
#include <cmath>

#include "battle/later_steps.h"
#include "core/needs_gamedata.h"
#include "core/rounding.h"
#include "gfx/text.h"
#include "slices/slice.h"

namespace {
// Draws each combatant's harm text one step higher per call and counts down its remaining ticks.
constexpr int kGenHarmTicks = 186;
constexpr int kGenHarmRise = 187;
constexpr int kUIDamage = 38;
}  // namespace

void draw_harm_text(BattleSlots& bslot, Slice* layer, int page) {
  const int32_t total = gen_word(kGenHarmTicks);
  const int32_t lx = layer ? layer->ScreenX : 0, ly = layer ? layer->ScreenY : 0;
  for (int i = 0; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    if (s.harm_text.empty()) s.harm_ticks = 0;
    if (s.harm_ticks <= 0) continue;
    // With 10 ticks in total, 4 left and a rise of 20, the text stands 6 / 10 * 20 = 12 above its
    // start. A total of 0 skips the division.
    const int32_t rise =
        total == 0 ? 0 : round_half_even_int32(double(total - s.harm_ticks) / double(total) * gen_word(kGenHarmRise));
    const int x = lx + s.harm_x - textwidth(s.harm_text, 1) / 2;
    edgeprint(s.harm_text, x, ly + s.harm_y - rise, s.harm_color, page);
    s.harm_ticks -= 1;
    // A special colour thus lasts for one text only.
    if (s.harm_ticks == 0) s.harm_color = uilook[kUIDamage];
  }
}
