// Scrolling long texts by keys, and the interface sounds of lists.
#include <algorithm>

#include "backends/keyqueries.h"
#include "backends/sfx.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "menus/menu_state.h"

bool handle_scroll_keys(int32_t& position, int min_step, int total, int page, int step) {
  // The script debugger computes step from its pane sizes; a step below 1
  // would divide by zero or scroll backwards, so it counts as 1.
  step = std::max(step, 1);
  int64_t delta = accelerated_keyval(13, total, min_step) -
                  accelerated_keyval(12, total, min_step);
  if (keyval(73) != 0) delta = 1 - page;
  if (keyval(81) != 0) delta = page - 1;
  if (keyval(71) != 0) delta = -total;
  if (keyval(79) != 0) delta = total;
  if (delta < 0) {
    position = static_cast<int32_t>(std::max<int64_t>(0, position + step * delta));
  } else {
    const int64_t room = int64_t{total} - position + 1 - int64_t{page} * step;
    // Ceiling of room / step for either sign.
    const int64_t limit = room >= 0 ? (room + step - 1) / step : -((-room) / step);
    position += static_cast<int32_t>(step * std::max<int64_t>(0, std::min(delta, limit)));
  }
  return delta != 0;
}

void menu_sound(int n) {
  if (n == 0) return;
  stopsfx(n - 1);
  play_sfx_by_id(n - 1, 0, 1.0f);
}

void usekey_cursor_sound(int prevkey, int nextkey) {
  const int keys[] = {prevkey, nextkey, 73, 81, 71, 79};
  bool any = false;
  for (int k : keys) any = any || keyval(k) > 1;
  if (any && gen[175] != 0) menu_sound(gen[175]);
}
