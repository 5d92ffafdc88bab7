// The checks of a game's data format: before the upgrade (is the data newer
// than this build?) and after it (is it now current?).
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_debug.h"     // pop_warning
#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // gen, getfixbit
#include "core/needs_script.h"    // load_qlp_header
#include "gamedata/game_opening.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"

namespace {

// The newest script formats that this build runs.
constexpr int32_t kSupportedQlpFormat = 1;
constexpr int32_t kSupportedQlzFormat = 3;
constexpr int32_t kSupportedMaxFunction = 815;
constexpr int32_t kMaxElements = 64;
// Data of format 5 or older was written before "binsize.bin" existed.
constexpr int32_t kLastFormatWithoutBinsize = 5;

// The length of the working folder's file; 0 when it is missing.
int64_t working_file_length(const std::string& name) {
  int fh = 0;
  if (OPENFILE(add_trailing_slash(workingdir) + name, FOR_BINARY | ACCESS_READ, fh) != FILE_OK)
    return 0;
  const int64_t length = file_length(fh);
  file_close(fh);
  return length > 0 ? length : 0;
}

void check_record_sizes() {
  const int64_t length = working_file_length("binsize.bin");
  if (length > current_binsize_length) {
    debug("binsize.bin length " + std::to_string(length));
    warn_unsupported_game();
  } else if (length > 0 || gen[95] <= kLastFormatWithoutBinsize) {
    // Smaller stored sizes are old data, which the upgrader extends.
    for (int kind = 0; kind < binsize_kinds; ++kind) {
      if (getbinsize(kind) <= curbinsize(kind)) continue;
      debugline("getbinsize(" + std::to_string(kind) + ") = " + std::to_string(getbinsize(kind)) +
                ", but curbinsize = " + std::to_string(curbinsize(kind)));
      warn_unsupported_game();
    }
  } else {
    showerror_at(
        "This game is corrupt: binsize.bin lump is missing. Contact the QUENDARO "
        "developers for help",
        false, false);
  }
}

void check_fixbits() {
  const int64_t highest = fixbits_highest_bit();
  for (int64_t bit = last_known_fixbit + 1; bit <= highest; ++bit) {
    if (!getfixbit(int(bit))) continue;
    debugline("Unknown fixbit " + std::to_string(bit) + " set");
    warn_unsupported_game();
  }
}

void check_script_format() {
  // Without a game prefix or a temporary folder these would be paths in
  // the current folder.
  if (game_lump_prefix.empty() || tmpdir.empty()) return;
  const std::string qlp = game_lump_prefix + ".qlp";
  if (!isfile(qlp)) return;
  // A header left from another game must not stand in for a missing one.
  // The header goes into the scripts' own folder, never beside the run's files.
  const std::string dir = script_temp_dir();
  makedir(dir);
  const std::string header_path = dir + "ql";
  safe_unlink(header_path);
  unlumpfile(qlp, "ql", dir, false);
  QLPHeader header;
  load_qlp_header(header_path, header);
  if (!header.valid) {
    pop_warning("The scripts in this game appear to be corrupt.");
    return;
  }
  const std::string future = future_ql_format_line(header);
  if (future.empty()) return;
  debug(future);
  pop_warning(
      "This game has scripts that are not supported in this version of the QUENDARO. "
      "Download the latest version at " +
      std::string(quendaro_download_address));
}

}  // namespace

std::string future_ql_format_line(const QLPHeader& header) {
  if (header.archive_format <= kSupportedQlpFormat && header.qlz_format <= kSupportedQlzFormat &&
      header.max_function <= kSupportedMaxFunction)
    return "";
  return "Future QL format: quillc ver='" + header.compiler_version + "' plotscr ver='" +
         header.scripts_version + "' qlp ver=" + std::to_string(header.archive_format) +
         " (supported=" + std::to_string(kSupportedQlpFormat) +
         ") qlz ver=" + std::to_string(header.qlz_format) +
         " (supported=" + std::to_string(kSupportedQlzFormat) +
         ") max func=" + std::to_string(header.max_function) +
         " (supported=" + std::to_string(kSupportedMaxFunction) + ")";
}

void check_game_format() {
  check_record_sizes();
  check_fixbits();
  if (gen[89] > kMaxElements) {
    warn_unsupported_game();
    gen[89] = kMaxElements;
  }
  check_script_format();
}

void require_current_format() {
  if (gen[95] != current_gen_version)
    showerror_at(
        "Game needs to be upgraded, not supported by this engine build. (Failed "
        "genVersion)",
        true, false);
  if (working_file_length("binsize.bin") != current_binsize_length)
    showerror_at("Game needs to be upgraded, not supported by this engine build. (Failed binsize)",
                 true, false);
}
