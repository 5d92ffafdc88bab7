// Names for screenshots and screen recordings.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/screenshot_names_state.h"
#include "gfx/text.h"

namespace screenshot_names_state {

ScreenshotCounter screenshot_counter;

}  // namespace screenshot_names_state

using screenshot_names_state::screenshot_counter;

namespace {

// Whether a file of that name exists with one of the extensions; nothing
// when the folder cannot be looked into (a file where the folder should be,
// no permission to search it). That answer is the same for every number, so
// it ends the search rather than making it walk every number there is.
std::optional<bool> any_exists(const std::string& candidate) {
  static const char* const extensions[] = {".bmp", ".png", ".jpg", ".jpeg", ".dds", ".gif"};
  for (const char* ext : extensions) {
    std::error_code ec;
    // symlink_status: a dangling link is a name that is taken, too.
    auto st = std::filesystem::symlink_status(candidate + ext, ec);
    if (!ec && st.type() != std::filesystem::file_type::not_found) return true;
    if (ec && ec != std::errc::no_such_file_or_directory) return std::nullopt;
  }
  return false;
}

// Four digits up to 9999, as far as the names have always gone; beyond that
// the whole number, so that a name is never used twice.
std::string candidate_name(const std::string& prefix, int64_t number) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04lld", (long long)number);
  return prefix + digits;
}

constexpr int64_t kLastNumber = 999999999;

}  // namespace

std::string next_screenshot_filename() {
  std::string prefix = game_short_name();
  if (prefix.empty()) prefix = "quendaro";
  if (!screenshot_dir.empty()) {
    std::string folder = screenshot_dir;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    prefix = folder + prefix;
  }
  int64_t number = 0;
  if (prefix == screenshot_counter.prefix) number = screenshot_counter.number;
  screenshot_counter.prefix = prefix;
  for (; number <= kLastNumber; number++) {
    std::string candidate = candidate_name(prefix, number);
    const std::optional<bool> taken = any_exists(candidate);
    if (!taken) {
      // Nothing can be written there either: the writer reports that.
      debug("next_screenshot_filename: cannot look into the folder of " + candidate);
      screenshot_counter.number = number;
      return candidate;
    }
    if (!*taken) {
      screenshot_counter.number = number;
      return candidate;
    }
  }
  debugerror("next_screenshot_filename: every name for " + prefix + " is taken");
  screenshot_counter.number = kLastNumber;
  return "";
}
