// Back-end records, the try order, loading and initialisation. Binding of
// library back ends is in backend_library.cpp, switching in backend_switch.cpp.
#include "backends/backend_choice.h"

#include <cstring>

#include "backends/backend_choice_internal.h"
#include "backends/backend_choice_state.h"
#include "backends/events.h"
#include "backends/sdl/gfx_sdl.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/gfxio.h"

namespace {

GfxBackendInfo make_record(const char* name, const char* libname, int32_t (*setup)(),
                           int32_t wantpolling) {
  GfxBackendInfo rec;
  // strncpy fills the rest of the field with zeros, which name_field_equals relies on when it
  // compares all 8 bytes.
  std::strncpy(rec.name, name, sizeof rec.name);
  std::strncpy(rec.libname, libname, sizeof rec.libname);
  rec.setup = setup;
  rec.wantpollingthread = wantpolling;
  return rec;
}

}  // namespace

namespace backend_choice_state {

// With no setup function, this record makes load_gfx_backend bind a library; the other two fill
// the function table through their setup functions.
GfxBackendInfo directx_backend = make_record("directx", "gfx_directx", nullptr, 0);
GfxBackendInfo sdl_backend = make_record("sdl", "", gfx_sdl_setup_api_table, 0);
GfxBackendInfo fb_backend = make_record("fb", "", gfx_fb_setup_api_table, -1);

}  // namespace backend_choice_state

using namespace backend_choice_state;

namespace {

// Compares a fixed 8-byte name field with a name, as the fields are stored.
bool name_field_equals(const char (&field)[8], const std::string& name) {
  // A name of exactly 8 characters still fits, since the field is compared by length and needs no
  // terminator. "fb" is compared as two letters and six zeros, so a longer name that starts with
  // "fb" does not match.
  if (name.size() > sizeof field) return false;
  char padded[8] = {};
  std::memcpy(padded, name.data(), name.size());
  return std::memcmp(field, padded, sizeof padded) == 0;
}

// A null text is replaced first, because building a std::string from a null pointer is undefined.
void backend_debug_hook(int level, const char* text) { debug_at_level(level, text ? text : ""); }

}  // namespace

// Names accepted as spelled correctly, a wider set than the records in gfx_backends. This lets
// callers tell a mistyped name from a back end that is not available.
const char valid_gfx_backend_names[9][10] = {"alleg",   "directx", "dummy", "fb",   "sdl",
                                             "sdl2",    "console", "sdlpp", "sdl++"};

// The order of this list is the order in which back ends are tried.
std::vector<GfxBackendInfo*> gfx_backends = {&directx_backend, &sdl_backend, &fb_backend};
GfxBackendInfo* current_gfx_backend = nullptr;
std::string gfxbackend;       // the back end in use
std::string gfxbackendinfo;
std::string gfx_backend_library_dir;
GfxBackendHooks gfx_backend_hooks;

bool is_valid_gfx_backend_name(const std::string& name) {
  for (const auto& valid : valid_gfx_backend_names)
    if (name == valid) return true;
  return false;
}

bool have_gfx_backend(const std::string& name) { return lookup_gfx_backend(name) != nullptr; }

// Returns null for an unknown name. The alternative name is skipped when blank, as an all-zero
// field would otherwise match an empty name.
GfxBackendInfo* lookup_gfx_backend(const std::string& name) {
  for (GfxBackendInfo* rec : gfx_backends)
    if (name_field_equals(rec->name, name) || (rec->alt_name[0] && name_field_equals(rec->alt_name, name)))
      return rec;
  return nullptr;
}

// Walks from the end and swaps the record forward one place at a time, so the others keep their
// order: moving fb in directx, sdl, fb gives fb, directx, sdl. A record not in the list changes
// nothing.
void move_gfx_backend_first(GfxBackendInfo* record) {
  for (int i = static_cast<int>(gfx_backends.size()) - 2; i >= 0; --i)
    if (gfx_backends[i + 1] == record) std::swap(gfx_backends[i], gfx_backends[i + 1]);
}

void prefer_gfx_backend(const std::string& name) {
  if (!is_valid_gfx_backend_name(name)) {
    warn_and_wait("Invalid graphics backend " + name);
    return;
  }
  if (GfxBackendInfo* rec = lookup_gfx_backend(name))
    move_gfx_backend_first(rec);
  else
    debugline("prefer_gfx_backend: gfx backend " + name + " isn't available");
}

void unload_current_gfx_backend() {
  // Freed while the pointer still names the record; the pointer and the names are cleared
  // afterwards.
  if (current_gfx_backend) backend_choice_internal::free_library(current_gfx_backend);
  current_gfx_backend = nullptr;
  gfxbackend.clear();
  gfxbackendinfo.clear();
}

// Loads without initialising. The old back end is unloaded before the new one is tried, so after a
// failure none is current and the caller has to pick another.
bool load_gfx_backend(GfxBackendInfo* record) {
  if (record == current_gfx_backend) return true;
  backend_choice_internal::remember_empty_slots();
  if (current_gfx_backend) unload_current_gfx_backend();
  // Resets the function table before the new back end fills it, so that entries it does not
  // provide are not left over from the previous one.
  set_gfxio_defaults();
  if (record->setup) {
    if (record->setup() == 0) return false;
  } else if (!gfx_load_library_procs(record, gfx_backend_library_path(record))) {
    return false;
  }
  if (gfx_setdebugfunc) gfx_setdebugfunc(backend_debug_hook);
  current_gfx_backend = record;
  gfxbackendinfo.clear();
  gfxbackend = record->name;
  // Any nonzero value asks for the polling thread, including the -1 of the fb record.
  wantpollingthread = record->wantpollingthread != 0;
  return true;
}

// Has to run between loading and initialising, as it passes on the window settings the back end
// starts with. The zoom is 2 when no hook supplies one.
void gfx_backend_preinit() {
  int32_t zoom = gfx_backend_hooks.window_zoom ? gfx_backend_hooks.window_zoom() : 2;
  if (gfx_set_window_size) {
    XYPair size = get_resolution();
    gfx_set_window_size(size.x, size.y, zoom);
  } else if (gfx_setoption) {
    gfx_setoption("zoom", std::to_string(zoom).c_str());
  }
  if (gfx_backend_hooks.debugging_io && gfx_backend_hooks.debugging_io() && gfx_setoption)
    gfx_setoption("input-debug", "");
}

// One attempt at initialising the loaded back end; true when it is up.
static bool init_loaded_backend() {
  bool ok = false;
  // The newer-style entry point gets the first try; gfx_init follows when that is absent or
  // reports failure.
  if (gfx_Initialize) {
    GfxInitData info;
    info.windowtitle = "Q.U.E.NDA.R.O.";
    info.windowicon = "FB_PROGRAM_ICON";
    info.terminate_signal = PostTerminateSignal;
    info.debug_hook = backend_debug_hook;
    info.post_event = post_event;
    ok = gfx_Initialize(&info) != 0;
  }
  if (!ok && gfx_init) {
    // The back end is told 511, which keeps the last byte free for the terminator written below.
    // The buffer carries a description on success and the error text on failure.
    char buffer[512] = {};
    if (gfx_init(PostTerminateSignal, "FB_PROGRAM_ICON", buffer, 511)) {
      buffer[511] = '\0';
      if (buffer[0]) {
        gfxbackendinfo = buffer;
        debugline("gfx_" + gfxbackend + " " + gfxbackendinfo);
      }
      ok = true;
    } else {
      buffer[511] = '\0';
      debug(buffer);
    }
  }
  return ok;
}

void gfx_backend_init() {
  // A copy: nothing below reorders the list, but a failed record must not
  // disturb the walk either way.
  const std::vector<GfxBackendInfo*> order = gfx_backends;
  for (GfxBackendInfo* rec : order) {
    // Returns at once for a back end already loaded, for example by the "gfx" option, which also
    // put it first in the list.
    if (!load_gfx_backend(rec)) continue;
    gfx_backend_preinit();
    debugline(std::string("Initialising gfx_") + rec->name + "...");
    if (init_loaded_backend()) return;
    // Clears the failed back end's name and description before the next candidate is loaded.
    unload_current_gfx_backend();
  }
  display_message_fallback("No working graphics backend!");
  // Nothing can be shown: this is a failure, not a normal end.
  remove_run_tmpdir();
  terminate_program(1);
}

// Keeps the current back end if there is one, else takes the first that loads, without
// initialising it. There is no return after the failure path, so it depends on terminate_program
// not coming back.
GfxBackendInfo* load_any_gfx_backend() {
  if (current_gfx_backend) return current_gfx_backend;
  const std::vector<GfxBackendInfo*> order = gfx_backends;
  for (GfxBackendInfo* rec : order)
    if (load_gfx_backend(rec)) return rec;
  display_message_fallback(
      "Could not load any graphic backend! (Who forgot to compile without at least gfx_fb?)");
  remove_run_tmpdir();
  terminate_program(1);
}

// Returns 2 for "gfx", even when its value was refused, 1 for the windowed and fullscreen
// switches, and 0 for an option it does not know.
int32_t backend_option_handler(const std::string& option, const std::string& value) {
  if (option == "gfx") {
    if (current_gfx_backend) {
      display_message_fallback(
          "Can't specify --gfx after a backend is loaded! (The backend is loaded automatically to "
          "process unknown commandline options, so put --gfx first)");
    } else if (!is_valid_gfx_backend_name(value)) {
      display_message_fallback("\"" + value + "\" is not a valid graphics backend");
    } else if (GfxBackendInfo* rec = lookup_gfx_backend(value)) {
      move_gfx_backend_first(rec);
      if (!load_gfx_backend(rec)) {
        display_message_fallback("gfx_" + value + " could not be loaded!");
        remove_run_tmpdir();
        terminate_program(1);   // the user asked for this one; not a normal end
      }
    } else {
      display_message_fallback("gfx_" + value + " support is not enabled in this build");
    }
    return 2;
  }
  // Loaded before the option is even recognised, so any other option that reaches this point fixes
  // the choice and a later "gfx" is refused.
  load_any_gfx_backend();
  if (option == "w" || option == "windowed") {
    gfx_setwindowed(1);
    return 1;
  }
  if (option == "f" || option == "fullscreen") {
    gfx_setwindowed(0);
    return 1;
  }
  return 0;
}
