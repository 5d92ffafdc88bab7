/*
 * Counts the script timers down tick by tick and acts when one runs out. dotimers skips stopped
 * timers and those not flagged for the current context, refreshes the shown time, and hands an
 * expired timer to expire, which stops it and triggers its script. The game-over trigger is
 * handled in dotimers itself.
 */
#include "script/script_timers.h"

#include <algorithm>
#include <string>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/numformat.h"
#include "game/main_loop_requests.h"
#include "gfx/fades.h"
#include "script/fibres.h"

std::vector<ScriptTimer> timers(script_timer_count);

namespace {

constexpr int gameover_fade_colour = 45;   // UI colour "Fadeout: on death"

void show_time(const ScriptTimer& t) {
  if (t.string <= 0 || t.string > int32_t(plotstrings.size())) return;
  // String numbers start at 1: string 3 writes plotstrings[2].
  plotstrings[size_t(t.string - 1)].text = seconds2str(t.count, " %m: %S");
}

void expire(int32_t index, ScriptTimer& t) {
  // Stops the timer without losing its speed: 5 becomes -6, and ~ applied again gives 5.
  t.speed = ~t.speed;
  t.finish_tick = gameplay_tick_count;
  if (t.trigger <= 0) return;
  if (t.arguments) {
    const std::vector<int32_t>& args = *t.arguments;
    trigger_script(t.trigger, int32_t(args.size()), false, "timer", "", mainFibreGroup, 0);
    for (size_t i = 0; i < args.size(); ++i) trigger_script_arg(int32_t(i), args[i], "arg");
  } else {
    trigger_script(t.trigger, 1, false, "timer", "", mainFibreGroup, 0);
    trigger_script_arg(0, index, "id");
  }
}

}  // namespace

bool dotimers(int context) {
  bool ends_battle = false;
  for (int32_t i = 0; i < timer_count(); ++i) {
    ScriptTimer& t = timers[size_t(i)];
    if (t.speed <= 0) continue;
    if (context == timer_context_menu && (t.flags & timer_flag_menus) == 0) continue;
    if (context == timer_context_battle && (t.flags & timer_flag_battles) == 0) continue;
    if (t.string > 0 && t.string <= int32_t(plotstrings.size()) &&
        plotstrings[size_t(t.string - 1)].text.empty())
      show_time(t);
    t.ticks++;
    if (t.ticks < t.speed) continue;
    t.ticks = 0;
    // Expiry comes below 0, not at 0: with speed 18 and count 2 the timer runs out on tick 54.
    t.count--;
    if (t.string > 0 && t.count >= 0) show_time(t);
    if (t.count >= 0) continue;
    if (t.flags & timer_flag_ends_battle) ends_battle = true;
    if (t.trigger == timer_trigger_gameover) {
      t.speed = ~t.speed;
      t.finish_tick = gameplay_tick_count;
      fadeout_to_master_colour(uilook[gameover_fade_colour], 500);
      gameover_flag = true;
      // Timers later in the table are not counted in this tick.
      return ends_battle;
    }
    expire(i, t);
  }
  return ends_battle;
}

void reset_timers() { timers.assign(script_timer_count, ScriptTimer{}); }

void resize_timers(int32_t count) {
  timers.resize(size_t(std::max(count, 1)));
  if (count <= 0) timers[0] = ScriptTimer{};
}
