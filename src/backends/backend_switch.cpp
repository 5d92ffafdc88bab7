// Switching the graphics back end while the program runs, and the menu that
// offers it.
#include <string>
#include <vector>

#include "backends/backend_choice.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/os.h"
#include "core/paths.h"
#include "gfx/gfxio.h"
#include "storage/settings.h"

bool switch_gfx_backend(const std::string& name) {
  // Looked up before anything is closed, so an unknown name returns false with the current back
  // end still running.
  GfxBackendInfo* wanted = lookup_gfx_backend(name);
  if (!wanted) {
    debug_at_level(errShowBug, "SWITCH_GFX_BACKEND: Invalid backend " + name);
    return false;
  }
  if (current_gfx_backend) {
    // The previous back end ends up second in line, the fallback.
    move_gfx_backend_first(current_gfx_backend);
    // Must come before the unload, which does not close the back end itself and frees the library
    // holding this function.
    gfx_close();
    unload_current_gfx_backend();
  }
  // For example, with the order sdl, fb, directx, fb current and directx wanted, the first move
  // gives fb, sdl, directx and this one directx, fb, sdl.
  move_gfx_backend_first(wanted);
  gfx_backend_init();
  // Initialisation may have fallen back to another record, so a working back end alone does not
  // mean success.
  return current_gfx_backend == wanted;
}

bool switch_gfx(const std::string& name) {
  debugline("switch_gfx " + name);
  const GfxBackendHooks& hooks = gfx_backend_hooks;
  if (hooks.stop_polling_thread) hooks.stop_polling_thread();
  if (hooks.reset_input_for_switch) hooks.reset_input_for_switch();
  bool ok = switch_gfx_backend(name);
  // Runs after a failed switch too, because a fallback back end may just have been initialised.
  if (hooks.finish_gfx_init) hooks.finish_gfx_init();
  if (ok) {
    if (hooks.reapply_window_title) hooks.reapply_window_title();
    if (hooks.reapply_mouse_visibility) hooks.reapply_mouse_visibility();
  }
  return ok;
}

void gfx_backend_menu() {
  const std::string default_name = read_config_str("gfx.backend");
  std::vector<std::string> captions;
  std::vector<std::string> names;
  for (GfxBackendInfo* rec : gfx_backends) {
    std::string name = rec->name;
    // Skipped in both lists, so captions and names stay in step; the choice is therefore an index
    // into names, not into gfx_backends.
    if (name == "dummy") continue;
    std::string caption = "gfx_" + name;
    if (rec == current_gfx_backend)
      caption += " (Current)";
    else if (name == default_name)
      caption += " (Selected default)";
    captions.push_back(caption);
    names.push_back(name);
  }
  std::string program = gfx_backend_hooks.program_name ? gfx_backend_hooks.program_name()
                                                       : trimpath(os_program_path());
  // The program file has no extension on this platform.
  int choice = multichoice_prompt(
      "Switch to which graphics backend?\n(Switching may cause problems)\nYour selection will be "
      "remembered for " + program,
      captions);
  // A negative choice is no selection and leaves everything as it was.
  if (choice < 0 || choice >= static_cast<int>(names.size())) return;
  // The setting is written only after success, so a back end that failed is not remembered.
  if (switch_gfx(names[choice]))
    write_config_setting("game.gfx.backend", names[choice]);
  else
    notification("Switching failed; the debug log (Shift-F8 to open) might tell why.");
}
