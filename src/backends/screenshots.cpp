// Screenshots: choosing the file name and the page, and writing it.
#include "backends/screenshots.h"

#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/strutil.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "storage/folders.h"
#include "storage/settings.h"

// Saves a video page as an image file, either through the graphics back end or by exporting the
// page's Frame. The entry point is screenshot, which loads the settings while
// screenshot_settings_read is 0 and picks a free name when given none. For page -1 it first offers
// the shot to the back end, if the setting allows; when that is not claimed, write_page_image
// writes the file with the configured extension.
int32_t screenshot_settings_read = 0;
std::string screenshot_ext = ".png";
int32_t backend_screenshots_allowed = -1;
std::string screenshot_dir;

namespace {

bool is_accepted_format(const std::string& ext) {
  return ext == ".bmp" || ext == ".png" || ext == ".gif" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

void load_screenshot_settings() {
  screenshot_settings_read = -1;
  std::string ext = "." + read_config_str("gfx.screenshot_format", "png");
  // Lower case comes before the format test, so a setting of "PNG" passes as ".png". The unsigned
  // char cast keeps std::tolower defined for bytes above 127.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!is_accepted_format(ext)) {
    debug("Unrecognised/unsupported screenshot_format in config file: " + ext);
    ext = ".png";
  }
  screenshot_ext = ext;
  backend_screenshots_allowed =
      read_config_bool("gfx.gfx_" + gfxbackend + ".backend_screenshot", -1);
  screenshot_dir = read_config_str("gfx.screenshot_dir", "");
}

bool write_page_image(int32_t page, const std::string& filename) {
  Frame* f = vpage_frame(page);
  if (!f) {
    debug("screenshot: no page " + std::to_string(page));
    return false;
  }
  // The colours come from master_palette, not display_palette, so a solid flash set by
  // setpal_solid does not colour the file.
  return frame_export_image(f, filename, master_palette);
}

std::string screenshot(const std::string& name_in, int32_t page, bool show_message, std::string* unwritten) {
  if (!screenshot_settings_read) load_screenshot_settings();
  std::string name = name_in.empty() ? next_screenshot_filename() : name_in;
  std::string result;

  int32_t claimed = 0;
  // The back end gets the name without an extension and picks the format itself, which is why the
  // loop below looks for the file on disk.
  if (page == -1 && backend_screenshots_allowed) GFX_ENTER(claimed = gfx_screenshot(name.c_str()));
  if (claimed) {
    static const char* const backend_exts[] = {".bmp", ".png", ".jpg", ".jpeg", ".dds", ".gif"};
    for (const char* ext : backend_exts) {
      if (isfile(name + ext)) {
        result = name + ext;
        break;
      }
    }
  } else {
    const std::string file = name + screenshot_ext;
    int32_t which = page;
    // last_vispage is -1 until the first setvispage, and its page may no longer exist; vpage
    // stands in then.
    if (which == -1) which = vpage_exists(last_vispage) ? last_vispage : vpage;
    // A file that could not be written is no screenshot: the answer is the
    // one for "no file" and the player is told so, never that it was saved.
    if (write_page_image(which, file)) {
      result = file;
    } else {
      debug("screenshot: could not write " + file);
      if (unwritten) *unwritten = file;
      if (show_message) show_overlay_message("Could not save screenshot " + text_truncate_width(file, 150), 1.5);
      return "";
    }
  }

  if (show_message) show_overlay_message("Saved screenshot " + text_truncate_width(result, 150), 1.5);
  return result;
}
