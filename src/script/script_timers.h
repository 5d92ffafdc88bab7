// The 16 count-down timers of scripts. Each counts down once every `speed`
// ticks, may show its time in a string slot, and on expiry triggers a
// script or ends the game. The main loop calls dotimers once per tick.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct ScriptTimer {
  int32_t count = 0;
  int32_t speed = 0;         // ticks per count; runs while above 0
  int32_t ticks = 0;
  int32_t trigger = 0;       // > 0 script, -2 game over
  std::optional<std::vector<int32_t>> arguments;
  int32_t flags = 0;         // 4: also counts while a menu pauses play
  int32_t string = 0;        // string slot + 1, 0 none
  int32_t finish_tick = 0;
};

constexpr int32_t script_timer_count = 16;
constexpr int32_t timer_trigger_gameover = -2;
constexpr int32_t timer_flag_menus = 4;
extern std::array<ScriptTimer, script_timer_count> timers;

// context 0: normal play; 2: an open menu pauses play.
void dotimers(int context);
void reset_timers();
