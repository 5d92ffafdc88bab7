// The warning for game data newer than this build: once per game, however
// many ways the data is newer.
#include <optional>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"          // display_message_fallback
#include "core/needs_backends.h"  // gfxbackend, setvispage, wait_for_any_key
#include "core/needs_game.h"      // game_path
#include "core/needs_gamedata.h"  // uilook
#include "core/needs_gfx.h"       // clear_page, graphics_layer_up
#include "core/needs_menus.h"     // bare_textbox_fullwidth, rel_centre
#include "gamedata/game_opening.h"
#include "gfx/fades.h"

const char* const quendaro_download_address = "https://quendaro.example.org/download";

namespace {

constexpr int kUiMenuItem = 1;
constexpr int kUiText = 13;

// The game last warned about; never cleared, so switching back and forth
// between two games warns again. None at start-up, so that even a game whose
// path is empty is warned about once.
std::optional<std::string> warned_game;

std::string warning_body() {
  return std::string(
             "\n\nThis game has features that are not supported in this version of the "
             "QUENDARO. Download the latest version at ") +
         quendaro_download_address + "\n" + "Press any key to continue, but " +
         "be aware that some things might not work right...";
}

}  // namespace

void warn_unsupported_game() {
  if (game_path == warned_game) return;
  warned_game = game_path;
  debug("Unsupported RPG file!");
  const std::string title = "Unsupported RPG File";
  // Before the display is up (tools, early start-up) the console shows it.
  if (gfxbackend.empty() || !graphics_layer_up()) {
    display_message_fallback(title + warning_body());
    return;
  }
  const std::string message =
      "${K" + std::to_string(uilook[kUiText]) + "}" + title + "${K-1}" + warning_body();
  clear_page(0);
  bare_textbox_fullwidth(message, uilook[kUiMenuItem], 0, rel_centre);
  setvispage(0, false);
  fadein(500);
  wait_for_any_key(false, 4, true);
}
