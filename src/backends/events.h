// What back ends report upwards (the close request and full-screen toggles)
// and small queries built on the back-end table. (PostTerminateSignal and
// getquitflag: core/needs_backends.h; should_show_error likewise.)
#pragma once
#include <cstdint>
#include <span>
#include <string>

// The event callback given to gfx_Initialize: 0 quit requested, 1 the user
// toggled full screen; any other event is logged and answered with the
// smallest int32.
int32_t post_event(int32_t event, int32_t value_a, int32_t value_b);

// Notes that the user switched between windowed and full screen (the back
// end's key through post_event, or a menu item): the next game keeps the
// state, and the exit saves it.
void note_user_fullscreen_toggle();

// Every back end of this system can switch between windowed and full screen.
bool supports_fullscreen_toggle();

// The display name of a key code: keyboard, gamepad and control codes;
// symbol keys shortened to their symbol, or with long_form to their word.
std::string scancodename(int code, bool long_form);

void show_virtual_keyboard();
void hide_virtual_keyboard();

// False on this platform (no virtual gamepad is offered).
bool should_disable_virtual_gamepad();
bool should_hide_virtual_gamepad_when_suspendplayer();

// The battle system's attack-chain target test on a converted attack record:
// false when word 367 is set, else true unless word 27 is 5 or 11.
bool attack_chain_target_check(std::span<const int32_t> attack);
