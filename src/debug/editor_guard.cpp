// The guard over the editor's working folder: while the editor owns the
// game's files the player reads them in place and writes none of them, and
// the screen-forwarding file the editor asks for.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "debug/editor_link.h"
#include "gfx/screen_recording.h"
#include "storage/folders.h"

namespace fs = std::filesystem;

// Each step falls back on the last usable form: if the links cannot be resolved, the dots are
// still removed from the text alone.
std::string resolved_path(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(p), ec);
  if (ec) absolute = fs::path(p);
  fs::path real = fs::weakly_canonical(absolute, ec);
  if (ec) real = absolute.lexically_normal();
  return real.string();
}

bool path_in_working_folder(const std::string& path) {
  std::string folder = editor_link.working_folder;
  // Before the handshake the folder is empty and no path counts as inside.
  if (folder.empty()) return false;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string real = resolved_path(path);
  if (real == folder) return true;
  // With the folder "/g/a", "/g/a/x" has its slash at index 4 and is inside, while "/g/ab" has a
  // "b" there and is not. The root already ends in its slash, hence the exception.
  return real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || real[folder.size()] == '/');
}

FilterAction game_file_open_filter(const std::string& filename, int writing, int writable) {
  if (ends_with(filename, "_debug.txt")) return FILTER_PLAIN;
  if (!path_in_working_folder(filename) || ends_with(filename, ".tmp")) return FILTER_PLAIN;
  // From here on only writes without the writable flag are left.
  if (!writing || writable) return FILTER_HOOK;
  if (!editor_link.forward_target.empty()) {
    // The forwarder writes its picture aside and renames it over the target.
    const std::string real = resolved_path(filename);
    // Both sides are resolved paths, so another spelling of the same file still matches.
    if (real == editor_link.forward_target || real == forwarding_temp_name(editor_link.forward_target))
      return FILTER_PLAIN;
  }
  // A probing open is denied without a report, since it only asks.
  if (!opening_to_probe()) showbug("Illegally tried to open protected file " + filename + " for writing");
  return FILTER_DENY;
}

// ---- Screen forwarding ------------------------------------------------------------------

namespace {

bool image_extension(const std::string& name) {
  // The last dot counts: "shot.PNG" passes, "shot.png.txt" does not.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == "bmp" || ext == "png" || ext == "gif" || ext == "jpg";
}

// The forwarding file as a real path inside the working folder, or "".
std::string checked_forward_target(const std::string& filename) {
  // The name is joined to the folder as text, so it must be relative.
  if (filename.empty() || filename[0] == '/' || filename[0] == '\\') return "";
  if (filename.find('\0') != std::string::npos || !image_extension(filename)) return "";
  const std::string target = resolved_path(editor_link.working_folder + filename);
  // Checked after resolving, so "../x.png" is refused while "a/../x.png" may pass.
  if (!path_in_working_folder(target)) return "";
  std::string folder = editor_link.working_folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (target == folder) return "";
  std::error_code ec;
  if (fs::is_directory(target, ec)) return "";
  return target;
}

}  // namespace

void start_screen_forwarding(const std::string& filename) {
  const std::string target = checked_forward_target(filename);
  if (target.empty()) {
    debug("Refused to forward the screen to " + filename +
          ": not a .bmp, .png, .gif or .jpg file inside the game's folder");
    return;
  }
  // A refused name returns above and leaves a running recorder alone. The old recorder goes while
  // its own target is still the permitted one, and the new target is set before its forwarder
  // exists, so the file filter lets each write.
  delete_video_recorder();
  editor_link.forward_target = target;
  video_recorder = new ScreenForwarder(target);
}

void stop_video_recorder() {
  // The recorder goes first, so that whatever it writes while closing still matches the target.
  delete_video_recorder();
  editor_link.forward_target.clear();
}
