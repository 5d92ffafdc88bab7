// The per-tick input update (setkeys, declared in core/needs_backends.h) and
// the input polling thread, which samples keys and mouse every 15 ms for back
// ends that cannot report presses between frames themselves.
#pragma once
#include <cstdint>
#include <string>

class KeyboardState;

// ---- State of the update -------------------------------------------------------------------

// The text-input state last passed to io_enable_textinput; 0 at start.
extern int32_t textinput_enabled;
// Clock time (pacing_now) at which the previous setkeys measured its interval.
extern double last_setkeys_time;
// Set while setkeys runs the editor link's reload check.
extern int32_t in_live_reload_check;

// ---- The polling thread ----------------------------------------------------------------------
// The thread writes only pending_keys / pending_clicks / pending_buttons
// (gfx/gfxio.h), and only while it holds gfxmutex; it never touches an
// InputState. start_polling_thread is declared in backends/display_needs.h.

// Sets the stop flag, waits for the thread and forgets it; nothing when none runs.
void stop_polling_thread();
// One pass of the thread's loop without its sleep: io_updatekeys and
// io_getmouse under gfxmutex, folded into the pending input. Tests call it
// to poll at a moment of their choosing.
void polling_thread_pass();

// The hooks of a back-end switch: the polling thread is stopped, and the
// state that belonged to the old back end (the text-input request, the
// gamepads of both instances, the gamepad layout and the bindings) starts
// afresh. install_input_backend_hooks puts both into gfx_backend_hooks; it
// runs at static initialisation, and again wherever hooks were cleared.
void reset_input_for_switch();
void install_input_backend_hooks();
// What closing the graphics layer drops of the input: the polling thread
// (stopped and waited for), the gamepad layout and the default bindings.
void input_forget_on_close();

// ---- Recording around the global keys ---------------------------------------------------------

// The global keys pause a recording or replay with these: keys pressed while
// paused leave no trace in the recording.
void suspend_input_recording();
void resume_input_recording();
// The keyboard fields a recording keeps (keys, held times, the held-back
// Alt press, the typed text).
void copy_keyboard_fields(const KeyboardState& from, KeyboardState& to);

// ---- What setkeys calls in the other input modules -----------------------------------------------
// Each is defined by its own module of this library.

// The input recorder and replayer.
bool replay_running();
bool recording_running();
bool recording_open();      // active or paused
void replay_input_tick();   // fills replay_input from the file
void record_input_tick();   // writes this tick of real_input
// The recorder's flags and its copy of the keyboard (suspend/resume above).
void set_input_recording_flags(bool active, bool paused);
KeyboardState& input_recorder_keyboard();
// The global keys of every screen (screenshot, full screen, ...).
void check_global_keys();
// The per-tick mouse update (backends/mouse.cpp).
void UPDATE_MOUSE_STATE();
// The text typed during the tick (backends/textinput.cpp).
std::string update_inputtext();
// The editor link's reload of changed lumps.
void live_reload_check();
