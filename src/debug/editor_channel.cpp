// The player's side of the conversation with the editor: the three lines
// of the handshake, and the notices read on every tick afterwards.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/audio.h"
#include "backends/input_update.h"
#include "core/channel.h"
#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/strutil.h"
#include "core/version.h"
#include "debug/editor_link.h"
#include "game/needs_debug.h"
#include "game/commandline.h"
#include "game/game_flow.h"
#include "gfx/palette.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace fs = std::filesystem;

EditorLinkState editor_link;

// The set answers whether a name is listed and the vector keeps the arrival order. The two must
// change together, so a duplicate touches neither.
bool ModifiedLumpList::add(const std::string& name) {
  if (!present_.insert(name).second) return false;
  names_.push_back(name);
  return true;
}

// An index past the end is ignored.
void ModifiedLumpList::erase_at(size_t index) {
  if (index >= names_.size()) return;
  // The set entry has to go first, while names_[index] still holds the name to look up.
  present_.erase(names_[index]);
  names_.erase(names_.begin() + std::ptrdiff_t(index));
}

void free_modified_lumps() { editor_link.modified_lumps.clear(); }

void ModifiedLumpList::clear() {
  names_.clear();
  present_.clear();
}

// ---- What the rest of the program asks ------------------------------------------------

bool running_under_editor() { return cmdline.spawned_from_vantor; }
bool editor_test_play() { return cmdline.spawned_from_vantor; }
// Being started by the editor is not enough: until the handshake is done the game path and the
// folder may be empty or unchecked.
bool linked_to_editor() { return cmdline.spawned_from_vantor && editor_link.handshake_done; }

// On false both strings keep what the caller had in them.
bool editor_supplied_game(std::string& game, std::string& working_folder) {
  if (!linked_to_editor()) return false;
  game = editor_link.game_path;
  working_folder = editor_link.working_folder;
  return true;
}

void live_reload_check() { editor_link_tick(); }

namespace {

// The next line, awaited for at most the handshake's limit; false when none
// came or the channel closed.
bool await_handshake_line(std::string& line) {
  using clock = std::chrono::steady_clock;
  // A steady clock, so a change of the system time during the wait neither shortens nor stretches
  // it.
  const auto deadline =
      clock::now() + std::chrono::duration_cast<clock::duration>(
                         std::chrono::duration<double>(kHandshakeWaitSeconds));
  for (;;) {
    if (!vantor_channel) return false;
    // The channel is tried before the deadline is looked at, so a line that came during the last
    // sleep is still taken.
    if (channel_input_line(vantor_channel, line)) return true;
    if (clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Empty fields are kept, and there is at least one field even for an empty text, so fields[0] can
// be read without a check: "a,,b" gives "a", "" and "b".
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t comma = text.find(',', at);
    fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return fields;
    at = comma + 1;
  }
}

// Neither slash nor backslash is in the set, which is what keeps a folder out of a lump name.
bool is_lump_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

// A bare file name the editor may report: no folder, no leading ".".
bool valid_lump_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!is_lump_name_char(c)) return false;
  return true;
}

// A decimal integer with an optional sign that fits in 32 bits.
bool parse_notice_number(const std::string& text, int32_t& value) {
  // One sign is cut off and the rest must be digits alone: "-12" gives -12, while "--5" fails on
  // its second sign. With at most 9 digits the negation cannot overflow. On failure value stays as
  // it was.
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int32_t digits = 0;
  if (!parse_lump_number(text.substr(at), digits)) return false;
  value = negative ? -digits : digits;
  return true;
}

void not_understood(const std::string& line) {
  debug("Did not understand message from Vantor: " + line);
}

// The line must start with "M ", as the caller has checked; the name is all that follows those two
// characters, so a space inside it makes it invalid.
void note_modified_lump(const std::string& line) {
  const std::string name = line.substr(2);
  if (!valid_lump_name(name)) return not_understood(line);
  ModifiedLumpList& list = editor_link.modified_lumps;
  // The limit is tested before the duplicate check, so in a full list a name that is already
  // waiting ends here too. Nothing is lost by that, as its entry remains.
  if (list.size() >= kMaxWaitingLumps) {
    if (!editor_link.overflow_logged) {
      debug("Too many changed lumps from Vantor waiting (" + std::to_string(kMaxWaitingLumps) +
            "); dropping further notices until they are handled");
      editor_link.overflow_logged = true;
    }
    return;
  }
  list.add(name);
}

void close_music_notice(const std::string& line, const std::string& argument) {
  int32_t song = 0;
  // A missing or unreadable number counts as song 0.
  if (!parse_notice_number(argument, song)) song = 0;
  // A negative number must not match, or "CM -1" could stop music whenever current_song is -1.
  if (song >= 0 && song == current_song) music_stop_and_free();
  // The line is sent back whether or not a song was stopped, and only after the stop, so the
  // editor's answer never runs ahead of it.
  channel_write_line(vantor_channel, line);
}

void palette_notice(const std::string& line, const std::string& argument) {
  int32_t num = 0;
  if (!parse_notice_number(argument, num)) return not_understood(line);
  if (num < 0) {
    debug("Vantor asked to reload 16-colour palette " + argument + ", which cannot exist");
    return;
  }
  // Loaded outside the cache just to learn whether the lump holds this palette. The probe is
  // released again, and the cache is updated only when the load succeeded.
  Palette16* probe = palette16_load_pal_uncached(graphics_file("pal"), num);
  if (!probe) {
    debug("Vantor asked to reload 16-colour palette " + argument +
          ", which the palette lump does not hold");
    return;
  }
  palette16_unload(&probe);
  palette16_update_cache(num);
}

void quit_notice() {
  music_stop_and_free();
  // The answer has to be written before the channel is closed, and the music is stopped before
  // either.
  channel_write_line(vantor_channel, "Q ");
  channel_close(vantor_channel);
}

}  // namespace

[[noreturn]] void editor_version_mismatch() {
  fatal_error(
      "This version of Game differs from the version of Vantor which spawned it and cannot be "
      "used for the \"Test Game\" option. Download and place matching versions in the same "
      "directory before trying again.\nGame player is version " +
      short_version() + "\nEditor is version " + editor_link.editor_version);
}

// Compares the whole version text and only warns, whereas a wrong second field in the handshake
// ends the program.
void warn_editor_version_mismatch() {
  if (editor_link.editor_version == short_version()) return;
  pop_warning(
      "Warning: This version of Game is not exactly identical to the version of Vantor that "
      "spawned it. There's no chance of corrupting your game, but something might go haywire.\n"
      "Game is version " +
      short_version() + "\nVantor is version " + editor_link.editor_version);
}

// The order is fixed: the version line, then "G " with the game, then "W " with the working
// folder. Each line gets its own full waiting time.
void handshake_with_Vantor() {
  for (int number = 1; number <= 3; ++number) {
    std::string line;
    if (!await_handshake_line(line)) {
      debug("handshake_with_Vantor: no message on channel");
      fatal_error("Could not communicate with Vantor");
    }
    debugline("Received message from Vantor: " + line);
    if (number == 1) {
      const std::vector<std::string> fields = split_commas(line);
      if (fields[0] != "V QUENDARO") fatal_error("Could not communicate with Vantor");
      // Stored before the second field is checked, because the mismatch message prints it. "V
      // QUENDARO,4,x,1.0" gives the editor version "1.0"; with fewer than four fields it stays
      // unknown.
      editor_link.editor_version = fields.size() >= 4 ? fields[3] : "<unknown>";
      if (fields.size() < 2 || fields[1] != "4") editor_version_mismatch();
    } else {
      const std::string prefix = number == 2 ? "G " : "W ";
      // A line shorter than two characters simply fails the comparison, so the substr(2) below it
      // cannot throw.
      if (line.compare(0, 2, prefix) != 0) fatal_error("Unexpected command from Vantor");
      (number == 2 ? editor_link.game_path : editor_link.working_folder) = line.substr(2);
    }
  }
  const std::string folder = editor_link.working_folder;
  std::error_code ec;
  // With the error code passed in, a failed lookup counts as "no folder" instead of throwing.
  if (folder.empty() || !fs::is_directory(folder, ec))
    fatal_error("Communication error with Vantor:\n" + folder + "\ndoes not exist");
  // The folder by its real path, so that no link can lead the guard astray.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) fatal_error("Communication error with Vantor:\n" + folder + "\ndoes not exist");
  // The trailing slash is relied on when a forwarding file name is appended directly to this
  // folder.
  editor_link.working_folder = add_trailing_slash(real.string());
  debugline("Vantor working folder: " + editor_link.working_folder);
  // Set only now that the folder is resolved, since linked_to_editor hands out both paths from
  // here on. The file filter installed next compares against the same resolved folder.
  editor_link.handshake_done = true;
  set_openfile_hook(game_file_open_filter, false, false);
}

void handle_editor_message(const std::string& line) {
  const size_t space = line.find(' ');
  // Without a space the whole line is the word, so "Q" and "Q " are treated alike.
  const std::string word = line.substr(0, space);
  const bool has_argument = space != std::string::npos;
  const std::string argument = has_argument ? line.substr(space + 1) : "";
  // "M" needs its argument because the name is cut from the line at a fixed position; a bare "M"
  // is logged as not understood.
  if (word == "M" && has_argument) {
    note_modified_lump(line);
  } else if (word == "CM") {
    // The second field only: "CM 3 x" closes song 3.
    close_music_notice(line, argument.substr(0, argument.find(' ')));
  } else if (word == "PAL" && has_argument) {
    palette_notice(line, argument.substr(0, argument.find(' ')));
  } else if (word == "SCREEN" && has_argument) {
    if (argument.substr(0, argument.find(' ')) == "STOP")
      stop_video_recorder();
    else
      start_screen_forwarding(argument);
  } else if (word == "Q") {
    quit_notice();
  } else if (word == "P") {
  } else {
    not_understood(line);
  }
  // Once there is room again, the next overflow gets a log line of its own.
  if (editor_link.modified_lumps.size() < kMaxWaitingLumps) editor_link.overflow_logged = false;
}

bool drain_editor_messages() {
  // The old value is restored rather than false, so a nested call does not clear the flag of the
  // outer one.
  const bool was_reading = editor_link.reading;
  editor_link.reading = true;
  std::string line;
  // The channel is tested anew in each round, as handling a "Q" closes it.
  while (vantor_channel && channel_input_line(vantor_channel, line)) {
    debugline("msg: " + line);
    handle_editor_message(line);
  }
  editor_link.reading = was_reading;
  return vantor_channel != nullptr;
}

void read_editor_messages() {
  if (!drain_editor_messages()) {
    debugline("Channel to Vantor closed: ending the test play");
    exitprogram(false, 0);
  }
}

// Does nothing when called from inside a running drain, so notices are not handled within one
// another.
void read_editor_messages_once() {
  if (!editor_link.reading) read_editor_messages();
}

void editor_link_tick() {
  // A game that the editor did not start stops at this condition on every tick.
  if (game_opened && running_under_editor() && editor_link.handshake_done &&
      !editor_link.dispatching)
    reload_modified_lumps();
}
