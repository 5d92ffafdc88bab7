// Binding a library back end: "gfx_" + name + ".so" from the program's own
// folder, opened by absolute path only, its exports bound by name.
#include <filesystem>
#include <string>

#include "backends/backend_choice.h"
#include "backends/backend_choice_internal.h"
#include "core/debuglog.h"
#include "core/os.h"
#include "core/paths.h"
#include "gfx/gfxio.h"

namespace {

// The slots without default, as they were before any back end was loaded.
struct EmptySlots {
  // Tells a real snapshot from the null initialisers below. Until it is set, restoring does
  // nothing, because writing these nulls into the slots would wipe whatever they hold.
  bool taken = false;
  void (*close)() = nullptr;
  void (*io_init)() = nullptr;
  int (*present)(Surface*, BackendPalette*) = nullptr;
  void (*setpal)(const RGBcolor[256]) = nullptr;
  int32_t (*screenshot)(const char*) = nullptr;
  void (*setwindowed)(int32_t) = nullptr;
  void (*windowtitle)(const char*) = nullptr;
  WindowState* (*getwindowstate)() = nullptr;
  int32_t (*setoption)(const char*, const char*) = nullptr;
  const char* (*describe_options)() = nullptr;
  void (*setmousevisibility)(int32_t) = nullptr;
  void (*setmouse)(int32_t, int32_t) = nullptr;
  void (*mouserect)(int32_t, int32_t, int32_t, int32_t) = nullptr;
};
EmptySlots empty_slots;

// Copies the snapshot back into the slots. Both callers run set_gfxio_defaults first, so this only
// has to cover the slots that the defaults leave out. A slot added to EmptySlots needs a line here
// and one in remember_empty_slots, or it would be restored as null or not at all.
void restore_empty_slots() {
  if (!empty_slots.taken) return;
  gfx_close = empty_slots.close;
  io_init = empty_slots.io_init;
  gfx_present = empty_slots.present;
  gfx_setpal = empty_slots.setpal;
  gfx_screenshot = empty_slots.screenshot;
  gfx_setwindowed = empty_slots.setwindowed;
  gfx_windowtitle = empty_slots.windowtitle;
  gfx_getwindowstate = empty_slots.getwindowstate;
  gfx_setoption = empty_slots.setoption;
  gfx_describe_options = empty_slots.describe_options;
  io_setmousevisibility = empty_slots.setmousevisibility;
  io_setmouse = empty_slots.setmouse;
  io_mouserect = empty_slots.mouserect;
}

// Binds one export into its slot. A missing optional export leaves the slot
// as it is; a missing required one is logged and fails.
template <typename Fn>
bool bind_proc(void* lib, const std::string& libfile, const char* name, Fn& slot, bool required) {
  // The lookup result tells the two cases apart: a found symbol overwrites the slot, while a
  // missing one leaves its earlier value, such as a default, in force.
  if (void* proc = dylib_symbol(lib, name)) {
    // The cast takes the slot's own type on trust, since a symbol carries no signature to compare.
    // That is why the interface version is tested before the other exports are bound.
    slot = reinterpret_cast<Fn>(proc);
    return true;
  }
  if (required) debug(libfile + " - Could not load required procedure " + name);
  // Reached only when the export is missing, so an optional one still counts as success and does
  // not stop the chain of binds in gfx_load_library_procs.
  return !required;
}

// The slot holds a function pointer rather than a value, so the constant needs a function of its
// own. -1 is the true value here.
int32_t directx_flag_on() { return -1; }

}  // namespace

namespace backend_choice_internal {

void remember_empty_slots() {
  // Only the first call records anything. A later one could find a library's functions in the
  // slots and would save those as the empty ones.
  if (empty_slots.taken) return;
  empty_slots.taken = true;
  empty_slots.close = gfx_close;
  empty_slots.io_init = io_init;
  empty_slots.present = gfx_present;
  empty_slots.setpal = gfx_setpal;
  empty_slots.screenshot = gfx_screenshot;
  empty_slots.setwindowed = gfx_setwindowed;
  empty_slots.windowtitle = gfx_windowtitle;
  empty_slots.getwindowstate = gfx_getwindowstate;
  empty_slots.setoption = gfx_setoption;
  empty_slots.describe_options = gfx_describe_options;
  empty_slots.setmousevisibility = io_setmousevisibility;
  empty_slots.setmouse = io_setmouse;
  empty_slots.mouserect = io_mouserect;
}

// Does nothing for a null record or one without an open library, so compiled-in back ends and
// repeated calls pass through harmlessly.
void free_library(GfxBackendInfo* record) {
  if (!record || !record->dylib) return;
  // Every slot is reset while the library is still mapped. With dylib_free first, the slots would
  // for a moment point into unmapped code.
  set_gfxio_defaults();
  restore_empty_slots();
  dylib_free(record->dylib);
  // A stale handle would make a second call free the library again, and would make
  // gfx_load_library_procs take the record for already loaded.
  record->dylib = nullptr;
}

}  // namespace backend_choice_internal

// Builds the path by joining text and does not look at the disk. With the folder "/opt/game" and
// the libname "gfx_sdl" the result is "/opt/game/gfx_sdl.so". The libname is read as a C string,
// so it must keep its closing NUL and can hold at most 15 characters.
std::string gfx_backend_library_path(const GfxBackendInfo* record) {
  std::string dir = gfx_backend_library_dir;
  if (dir.empty()) {
    std::string program = os_program_path();
    dir = program.empty() ? "" : trimfilename(program);
  }
  // With no folder known, the empty result makes gfx_load_library_procs return false without
  // logging. Going on would yield "/" plus the file name, a path in the root folder.
  if (dir.empty()) return "";
  if (dir.back() != '/') dir += '/';
  return dir + record->libname + ".so";
}

// Opens the library, checks its version, then binds the exports one by one into the global slots.
// The record is changed only at the end, after every required export was found; the exits through
// fail() reset slots and close the library.
bool gfx_load_library_procs(GfxBackendInfo* record, const std::string& libpath) {
  // A set handle means this record's library is already open, and opening it again would lose
  // track of one of the two handles.
  if (record->dylib) return true;
  if (std::string(record->name) == "directx") gfx_slot_directx_flag = directx_flag_on;

  // Only a file named by an absolute path is ever opened: a bare name would
  // let the library search path (or the working folder) choose the code.
  if (libpath.empty() || libpath[0] != '/') {
    if (!libpath.empty()) debug("gfx_load_library_procs: not an absolute path: " + libpath);
    return false;
  }
  // With an error code passed in, is_regular_file reports trouble such as an unreadable folder as
  // false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(libpath, ec)) return false;   // not installed: skip quietly
  void* lib = dylib_load(libpath);
  if (!lib) return false;
  const std::string libfile = trimpath(libpath);

  // Nothing may keep pointing into a library once it is closed.
  auto fail = [&]() {
    backend_choice_internal::remember_empty_slots();
    set_gfxio_defaults();
    restore_empty_slots();
    dylib_free(lib);
    return false;
  };

  // The interface version comes first: nothing else of a library built for
  // another interface may be called.
  if (!bind_proc(lib, libfile, "gfx_getversion", gfx_getversion, true)) return fail();
  int32_t version = gfx_getversion();
  if (version != 2) {
    debug("gfx_version: " + libfile + " supports API version " + std::to_string(version) +
          " rather than current version 2");
    gfx_getversion = nullptr;
    return fail();
  }

  // From here on, `ok &&` stops the binding at the first missing required export, so the log names
  // just that one and the remaining slots are not touched.
  bool ok = bind_proc(lib, libfile, "gfx_Initialize", gfx_Initialize, false);
  // Tests the slot, which the line above has filled if the export exists. A library must offer at
  // least one of the two ways to initialise: gfx_init becomes required only when gfx_Initialize is
  // null.
  bool have_initialize = gfx_Initialize != nullptr;
  ok = ok && bind_proc(lib, libfile, "gfx_init", gfx_init, !have_initialize);
  ok = ok && bind_proc(lib, libfile, "gfx_close", gfx_close, true);
  ok = ok && bind_proc(lib, libfile, "gfx_setdebugfunc", gfx_setdebugfunc, false);
  ok = ok && bind_proc(lib, libfile, "gfx_setpal", gfx_setpal, true);
  ok = ok && bind_proc(lib, libfile, "gfx_screenshot", gfx_screenshot, true);
  ok = ok && bind_proc(lib, libfile, "gfx_setwindowed", gfx_setwindowed, true);
  ok = ok && bind_proc(lib, libfile, "gfx_windowtitle", gfx_windowtitle, true);
  ok = ok && bind_proc(lib, libfile, "gfx_getwindowstate", gfx_getwindowstate, true);
  ok = ok && bind_proc(lib, libfile, "gfx_get_screen_size", gfx_get_screen_size, false);
  ok = ok && bind_proc(lib, libfile, "gfx_set_window_size", gfx_set_window_size, false);
  ok = ok && bind_proc(lib, libfile, "gfx_supports_variable_resolution",
                       gfx_supports_variable_resolution, false);
  ok = ok && bind_proc(lib, libfile, "gfx_get_resize", gfx_get_resize, false);
  ok = ok && bind_proc(lib, libfile, "gfx_set_resizable", gfx_set_resizable, false);
  ok = ok && bind_proc(lib, libfile, "gfx_recenter_window_hint", gfx_recenter_window_hint, false);
  ok = ok && bind_proc(lib, libfile, "gfx_get_settings", gfx_get_settings, false);
  ok = ok && bind_proc(lib, libfile, "gfx_set_settings", gfx_set_settings, false);
  ok = ok && bind_proc(lib, libfile, "gfx_setoption", gfx_setoption, true);
  ok = ok && bind_proc(lib, libfile, "gfx_describe_options", gfx_describe_options, true);
  ok = ok && bind_proc(lib, libfile, "gfx_printchar", gfx_printchar, false);
  ok = ok && bind_proc(lib, libfile, "gfx_get_safe_zone_margin", gfx_get_safe_zone_margin, false);
  ok = ok && bind_proc(lib, libfile, "gfx_set_safe_zone_margin", gfx_set_safe_zone_margin, false);
  ok = ok && bind_proc(lib, libfile, "gfx_supports_safe_zone_margin",
                       gfx_supports_safe_zone_margin, false);
  ok = ok && bind_proc(lib, libfile, "gfx_present", gfx_present, true);
  ok = ok && bind_proc(lib, libfile, "io_init", io_init, true);
  ok = ok && bind_proc(lib, libfile, "io_pollkeyevents", io_pollkeyevents, false);
  ok = ok && bind_proc(lib, libfile, "io_waitprocessing", io_waitprocessing, false);
  // Looked up separately because bind_proc also returns true for a missing optional export, and
  // the slot may hold a default, so neither shows whether the library itself has the function.
  bool have_keybits = dylib_symbol(lib, "io_keybits") != nullptr;
  ok = ok && bind_proc(lib, libfile, "io_keybits", io_keybits, false);
  ok = ok && bind_proc(lib, libfile, "io_updatekeys", io_updatekeys, false);
  ok = ok && bind_proc(lib, libfile, "io_enable_textinput", io_enable_textinput, false);
  ok = ok && bind_proc(lib, libfile, "io_textinput", io_textinput, false);
  ok = ok && bind_proc(lib, libfile, "io_get_clipboard_text", io_get_clipboard_text, false);
  ok = ok && bind_proc(lib, libfile, "io_set_clipboard_text", io_set_clipboard_text, false);
  ok = ok && bind_proc(lib, libfile, "io_show_virtual_keyboard", io_show_virtual_keyboard, false);
  ok = ok && bind_proc(lib, libfile, "io_hide_virtual_keyboard", io_hide_virtual_keyboard, false);
  ok = ok && bind_proc(lib, libfile, "io_show_virtual_gamepad", io_show_virtual_gamepad, false);
  ok = ok && bind_proc(lib, libfile, "io_hide_virtual_gamepad", io_hide_virtual_gamepad, false);
  ok = ok && bind_proc(lib, libfile, "io_remap_android_gamepad", io_remap_android_gamepad, false);
  ok = ok && bind_proc(lib, libfile, "io_remap_touchscreen_button", io_remap_touchscreen_button,
                       false);
  // Same separate lookup as for io_keybits; the two results together decide about the polling
  // thread below.
  bool have_mousebits = dylib_symbol(lib, "io_mousebits") != nullptr;
  ok = ok && bind_proc(lib, libfile, "io_mousebits", io_mousebits, false);
  ok = ok && bind_proc(lib, libfile, "io_setmousevisibility", io_setmousevisibility, true);
  ok = ok && bind_proc(lib, libfile, "io_getmouse", io_getmouse, false);
  ok = ok && bind_proc(lib, libfile, "io_setmouse", io_setmouse, true);
  ok = ok && bind_proc(lib, libfile, "io_mouserect", io_mouserect, true);
  ok = ok && bind_proc(lib, libfile, "io_readjoysane", io_readjoysane, false);
  ok = ok && bind_proc(lib, libfile, "io_get_joystick_state", io_get_joystick_state, false);
  if (!ok) return fail();

  // Both exports are needed for 0. A library with io_keybits but no io_mousebits gets -1, just
  // like one with neither.
  record->wantpollingthread = (have_keybits && have_mousebits) ? 0 : -1;
  // Stored last, so a failed load leaves the handle null and free_library has nothing to close for
  // this record.
  record->dylib = lib;
  return true;
}
