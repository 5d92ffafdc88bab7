// The count-down timers of scripts (16 unless a script asks for more). Each counts down once every `speed`
// ticks, may show its time in a string slot, and on expiry triggers a
// script or ends the game. The main loop calls dotimers once per tick.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

struct ScriptTimer {
  int32_t count = 0;
  int32_t speed = 0;         // ticks per count; runs while above 0
  int32_t ticks = 0;
  int32_t trigger = 0;       // > 0 script, -2 game over
  std::optional<std::vector<int32_t>> arguments{};   // none: the script gets the timer's id
  int32_t flags = 0;         // 1: running out ends a battle; 2: counts in
                             // battles; 4: counts while a menu pauses play
  int32_t string = 0;        // string slot + 1, 0 none
  int32_t finish_tick = 0;
};

// How many timers a game starts with; scripts may resize the table.
constexpr int32_t script_timer_count = 16;
constexpr int32_t max_script_timers = 100000;
constexpr int32_t timer_trigger_gameover = -2;
constexpr int32_t timer_flag_ends_battle = 1;
constexpr int32_t timer_flag_battles = 2;
constexpr int32_t timer_flag_menus = 4;
// The contexts of dotimers.
constexpr int timer_context_play = 0;
constexpr int timer_context_battle = 1;
constexpr int timer_context_menu = 2;
extern std::vector<ScriptTimer> timers;
inline int32_t timer_count() { return int32_t(timers.size()); }

// context 0: normal play; 1: a battle, where only the timers that count in
// battles run; 2: an open menu pauses play, only the menu timers run.
// True when a timer flagged to end battles ran out in this call.
bool dotimers(int context);
// A fresh table of the starting size.
void reset_timers();
// Resizes the table to count timers (at least one), keeping the existing
// ones; with 0 the one that remains is made fresh.
void resize_timers(int32_t count);
