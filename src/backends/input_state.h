// The input snapshot: every key, gamepad button and direction as a key word
// of key bits, asked for by one numeric key code, plus the players' key
// bindings. `real_input` is filled from the devices once per tick by setkeys
// (backends/input_update.h); `replay_input` by the input replayer. Queries
// (keyval and its relatives) read the replay instance while a replay runs.
//
// Key codes: 0..127 keyboard scancodes (1..88 the PC set-1 numbering, 91..121
// further and combined keys), 128..163 gamepad codes (128 + n is button n;
// the stick, hat and trigger directions share the range), -1..-9 control
// codes resolved per player through the bindings, 180..195 mouse buttons
// (only as an answer of any_key_scancode).
//
// KeyArray and Keybind themselves are declared in core/needs_backends.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_backends.h"

// ---- Key bits ---------------------------------------------------------------------------

constexpr int32_t kKeyHeld = 1;       // the key is down
constexpr int32_t kKeyPressed = 2;    // a new press or an auto-repeat this tick
constexpr int32_t kKeyNewPress = 4;   // a new press this tick (never a repeat)
constexpr int32_t kKeyPolled = 8;     // down at this poll; folded away before queries

// ---- Keyboard scancodes (those the input code names itself) -------------------------------

constexpr int scEsc = 1;
constexpr int scBackspace = 14;
constexpr int scTab = 15;
constexpr int scEnter = 28;
constexpr int scCtrl = 29;            // either Ctrl
constexpr int scLeftShift = 42;
constexpr int scRightShift = 54;
constexpr int scUnfilteredAlt = 56;   // either Alt, as the back end reports it
constexpr int scSpace = 57;
constexpr int scCapsLock = 58;
constexpr int scF1 = 59;
constexpr int scNumLock = 69;
constexpr int scScrollLock = 70;
constexpr int scHome = 71;
constexpr int scUp = 72;
constexpr int scPageUp = 73;
constexpr int scLeft = 75;
constexpr int scRight = 77;
constexpr int scEnd = 79;
constexpr int scDown = 80;
constexpr int scPageDown = 81;
constexpr int scInsert = 82;
constexpr int scDelete = 83;
constexpr int scF11 = 87;
constexpr int scF12 = 88;
constexpr int scLeftWin = 91;
constexpr int scRightWin = 92;
constexpr int scShift = 97;           // either Shift (corrected by the keyboard update)
constexpr int scLeftAlt = 98;
constexpr int scRightAlt = 99;
constexpr int scLeftCtrl = 100;
constexpr int scRightCtrl = 101;
constexpr int scNumpadEnter = 103;
constexpr int scPrintScreen = 117;
constexpr int scPause = 118;
constexpr int scAlt = 119;            // computed: the held-back form of 56
constexpr int scAnyEnter = 120;       // computed: Enter or Numpad Enter
constexpr int scWin = 121;            // computed: either Windows key

// ---- Gamepad codes --------------------------------------------------------------------------

constexpr int joyA = 128;
constexpr int joyB = 129;
constexpr int joyX = 130;
constexpr int joyY = 131;
constexpr int joyStart = 136;
constexpr int joyL2 = 139;
constexpr int joyR2 = 140;
constexpr int joyLeft = 144;
constexpr int joyRight = 145;
constexpr int joyUp = 146;
constexpr int joyDown = 147;
constexpr int joyRStickLeft = 148;
constexpr int joyRStickRight = 149;
constexpr int joyRStickUp = 150;
constexpr int joyRStickDown = 151;
constexpr int joyLastCode = 163;

// ---- Control codes ----------------------------------------------------------------------------

constexpr int ccAny = -1;
constexpr int ccUp = -2;
constexpr int ccDown = -3;
constexpr int ccLeft = -4;
constexpr int ccRight = -5;
constexpr int ccUse = -6;
constexpr int ccMenu = -7;
constexpr int ccFlee = -8;
constexpr int ccCancel = -9;

// ---- Gamepad records exchanged with the back end ------------------------------------------------

// Owned by the back end, one per device, living as long as the program. The
// input layer reads only `controller` and `num_axes`.
struct JoystickInfo {
  int32_t version = 9;
  int32_t instance_id = 0;   // 1, 2, 3 ... in opening order; -1 once closed
  char name[80] = {};
  int32_t controller = 0;    // non-zero: axes 4 and 5 are triggers, the hat is not read
  int32_t num_buttons = 0;   // at most 32
  int32_t num_axes = 0;      // at most 8
  int32_t num_hats = 0;      // at most 4
  int32_t num_balls = 0;
};

// What io_get_joystick_state fills. The caller zeroes it and sets the version
// before every read, so a back end that writes nothing yields no input.
struct IOJoystickState {
  int32_t version = 6;
  int32_t buttons_down = 0;   // bit n: button n held
  int32_t buttons_new = 0;    // bit n: pressed since the previous read (even if released)
  int32_t axes[8] = {};       // -1000..1000; 0/1 left stick, 2/3 right stick, 4/5 triggers; y down
  int32_t hats[4] = {};       // bit 0 left, 1 right, 2 up, 3 down
  JoystickInfo* info = nullptr;
};

// ---- Key arrays ------------------------------------------------------------------------------------
// keyval and anykey (the repeat rule and "any key") belong to the key queries
// (backends/keyqueries.cpp); update_keybits to the per-tick update
// (backends/input_update.cpp).

class KeyboardState : public KeyArray {
 public:
  KeyboardState();
  bool is_arrow_key(int index) const override;   // 72, 75, 77, 80
  int keyval(int index, int repeat_wait, int repeat_rate, InputState* state,
             int32_t* longest_held) override;
  int anykey(int player, InputState* state, int32_t* longest_held) override;
  // Turns what io_keybits reports into this tick's key bits.
  void update_keybits();

  int32_t delayed_alt_keydown = 0;   // -1: an Alt press is being held back
  std::string inputtext;             // the text typed during the tick
};

// A gamepad: indexes 1..36 stand for codes 128..163 (index = code - 127).
class JoystickState : public KeyArray {
 public:
  JoystickState();
  bool is_arrow_key(int index) const override;   // 17..24 (codes 144..151)
  int keyval(int index, int repeat_wait, int repeat_rate, InputState* state,
             int32_t* longest_held) override;
  int anykey(int player, InputState* state, int32_t* longest_held) override;
  // Reads joystick `joynum` (0..3) from the back end into this tick's bits.
  void update_keybits(int joynum);

  IOJoystickState state;
  int32_t axis_threshold = 500;   // of the axis range 1000
};

constexpr int kKeyboardKeys = 128;   // keyboard arrays: 0..127
constexpr int kJoystickKeys = 37;    // gamepad arrays: 0..36

// ---- The snapshot ----------------------------------------------------------------------------------

struct InputState {
  int32_t elapsed_ms = 0;     // ms since the previous tick's update, 0..255
  int32_t repeat_wait = 500;  // default delay before auto-repeat
  int32_t repeat_rate = 55;   // default auto-repeat interval
  KeyboardState kb;
  JoystickState joys[4];      // players 1..4
  std::vector<Keybind> keybinds[4];

  // The bits of control code -1..-9 for player 1..4 through its bindings
  // (key queries, backends/keyqueries.cpp).
  int controlkey(int player, int code, int repeat_wait, int repeat_rate, int32_t* longest_held,
                 bool use_keyboard);
};

extern InputState real_input;
extern InputState replay_input;
// replay_input while a replay runs, else real_input.
InputState& active_input_state();

// The gamepad layout: -2 not read yet, -1 swapped (the setting "asiabuttons":
// B confirms, A cancels), 0 normal.
extern int32_t gamepad_layout;

// After a key array's bits were updated: held times grow by elapsed_ms for
// held keys and restart for released or freshly pressed ones;
// arrow_key_down_ms becomes the longest among the direction keys.
void update_key_down_ms(KeyArray& keys, const InputState& state);
// The default bindings of player 1..4 (22 for player 1, 9 gamepad ones for
// the others); reads "asiabuttons" first when the layout is not read yet.
void default_keybinds(std::vector<Keybind>& binds, int player);
// Re-reads the gamepad layout (and the screenshot settings) and resets the
// bindings of both instances to the defaults.
void flip_gamepad_buttons_by_layout();
// 128..163 → the JoystickState index; any other code is a level-7 error, 0.
int keybd_to_joy_scancode(int code);
// Axis 0..7 of joystick 1..4 (0: the largest magnitude of all four), -1000..1000.
int joystick_axis(int axis, int joystick);
// The back end's record of joystick 1..4 (below 1: joystick 1; above 4: null).
JoystickInfo* joystick_info(int joystick);
// Zeroes the key words, held times and back-end records of the gamepads of
// both instances (a back-end switch: the devices belong to the old back end).
void reset_joystick_states();
