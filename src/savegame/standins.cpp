// Stand-ins for save games, persistent data and achievements, until they
// exist. No save slot can be read and no Steam client is loaded.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/needs_savegame.h"

namespace {

void not_available(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(name) + ": not available yet");
}
#define NOT_YET(name)                        \
  do {                                       \
    static std::atomic<bool> said_{false};   \
    not_available(name, said_);              \
  } while (0)

}  // namespace

bool achievements_loaded = false;

void save_persist_reld() { NOT_YET("save_persist_reld"); }

std::string saveslot_text_code(int, const std::string& letter, int number) {
  NOT_YET("saveslot_text_code");
  // A slot that cannot be read leaves the code as it was.
  return "${" + letter + std::to_string(number) + "}";
}

void steam_run_callbacks() {}   // no Steam client is loaded
