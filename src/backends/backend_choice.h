// The graphics back ends the program knows, their try order, and loading,
// initialising and switching them. A back end is either compiled in (a setup
// function that fills the back-end function table, gfx/gfxio.h) or a library
// "gfx_" + name + ".so" from the program's own folder whose exports are bound
// by name.
//
// The current back end's name is `gfxbackend` (core/needs_backends.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One back end. Name fields are fixed-size and NUL-padded.
struct GfxBackendInfo {
  char name[8] = {};
  char alt_name[8] = {};          // a second name that also selects it; empty here
  char libname[16] = {};          // library file name without extension (no setup function)
  int32_t (*setup)() = nullptr;   // fills the table; non-zero on success
  int32_t wantpollingthread = 0;  // 0 or -1, copied into `wantpollingthread` on load
  void* dylib = nullptr;          // the library while this back end is current
};

// The framebuffer back end's setup function (src/backends/fb/gfx_fb.cpp).
int32_t gfx_fb_setup_api_table();

// The names a user may give, in this order. A name outside the list is
// invalid; a valid name without a record is "not enabled in this build".
extern const char valid_gfx_backend_names[9][10];
bool is_valid_gfx_backend_name(const std::string& name);

// The records in try order (position 0 is tried first).
extern std::vector<GfxBackendInfo*> gfx_backends;
// The current record, or null.
extern GfxBackendInfo* current_gfx_backend;
// The line that gfx_init reported; empty when there is none.
extern std::string gfxbackendinfo;

// Where back-end libraries are looked for: the folder of the running program
// file when empty (never the working folder, the search path or "-appdir"). Only an absolute path made from this folder is ever opened.
extern std::string gfx_backend_library_dir;

// What the back-end choice needs from the display start-up, the input layer
// and the window settings. Those modules install them; a null hook is
// skipped (zoom: 2, input-debug: off).
struct GfxBackendHooks {
  void (*finish_gfx_init)() = nullptr;             // after every (re)initialisation
  void (*stop_polling_thread)() = nullptr;         // before a switch: stop and forget it
  void (*reset_input_for_switch)() = nullptr;      // presentation/text-input words, joysticks
  void (*reapply_window_title)() = nullptr;        // gfx_windowtitle of the remembered title, under GFX_ENTER
  void (*reapply_mouse_visibility)() = nullptr;    // io_setmousevisibility of the remembered state
  int32_t (*window_zoom)() = nullptr;              // the zoom handed over before init
  bool (*debugging_io)() = nullptr;                // "-input-debug" is in force
  std::string (*program_name)() = nullptr;         // the program's own file name, for the menu
};
extern GfxBackendHooks gfx_backend_hooks;

bool have_gfx_backend(const std::string& name);
GfxBackendInfo* lookup_gfx_backend(const std::string& name);
// Moves the record to position 0; the others keep their order.
void move_gfx_backend_first(GfxBackendInfo* record);
// The setting "gfx.backend" (when not empty) moves its back end first.
void prefer_gfx_backend(const std::string& name);

// Makes the record current: table defaults, then its setup function or its
// library. Does not initialise it.
bool load_gfx_backend(GfxBackendInfo* record);
// Binds a library back end from the file at `libpath` (absolute).
bool gfx_load_library_procs(GfxBackendInfo* record, const std::string& libpath);
// The absolute path of a library back end's file: the library folder (above)
// + libname + ".so".
std::string gfx_backend_library_path(const GfxBackendInfo* record);
// Forgets the current back end: frees its library, clears current_gfx_backend,
// gfxbackend and gfxbackendinfo. Does not call gfx_close.
void unload_current_gfx_backend();

// Window size, zoom and "input-debug" handed to a loaded back end before init.
void gfx_backend_preinit();
// Loads and initialises back ends in try order until one works; ends the
// program (non-zero exit code) when none does.
void gfx_backend_init();
// The current back end, else the first of the try order that loads (not
// initialised); ends the program (non-zero exit code) when none does.
GfxBackendInfo* load_any_gfx_backend();

// Run-time switching; true only when the wanted back end is now current.
bool switch_gfx_backend(const std::string& name);
bool switch_gfx(const std::string& name);

// The command-line options "gfx", "w"/"windowed", "f"/"fullscreen" (without
// dashes); the number of command-line words used.
int32_t backend_option_handler(const std::string& option, const std::string& value);

// The switching menu of the engine settings.
void gfx_backend_menu();
