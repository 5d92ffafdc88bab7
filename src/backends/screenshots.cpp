// Screenshots: choosing the file name and the page, and writing it.
#include "backends/screenshots.h"

#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/strutil.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/image_export.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/surface.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "storage/folders.h"
#include "storage/settings.h"

int32_t screenshot_settings_read = 0;
std::string screenshot_ext = ".png";
int32_t backend_screenshots_allowed = -1;
std::string screenshot_dir;

namespace {

bool is_accepted_format(const std::string& ext) {
  return ext == ".bmp" || ext == ".png" || ext == ".gif" || ext == ".jpg" || ext == ".jpeg";
}

std::string lower_extension(const std::string& filename) {
  const size_t dot = filename.rfind('.');
  const size_t slash = filename.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = filename.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

void export_bmp(Frame* f, const std::string& filename) {
  if (!f->surf)
    frame_export_bmp8(filename, f, master_palette);
  else if (f->surf->format == SURFACE_32BIT)
    surface_export_bmp24(filename, f->surf);
  else if (f->surf->base_frame)
    frame_export_bmp8(filename, f->surf->base_frame, master_palette);
  else
    debug_at_level(errShowBug, "surface_export_bmp: SF_8bit not supported");
}

}  // namespace

void load_screenshot_settings() {
  screenshot_settings_read = -1;
  std::string ext = "." + read_config_str("gfx.screenshot_format", "png");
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
  const std::string ext = lower_extension(filename);
  if (ext == ".bmp") {
    export_bmp(f, filename);
    return true;
  }
  if (ext == ".png") return frame_export_png(f, filename, master_palette);
  if (ext == ".jpg" || ext == ".jpeg") {
    Surface* surf = frame_to_surface32(f, master_palette, nullptr);
    const bool ok = surf && surface_export_jpeg(surf, filename, 95);
    gfx_surfaceDestroy(&surf);
    return ok;
  }
  if (ext == ".gif") {
    // The GIF writer is not part of this build.
    debug("Can't write image: no writer for " + ext + " files: " + filename);
    return false;
  }
  debug("Can't write image: unknown or unsupported file extension: " + filename);
  return false;
}

std::string screenshot(const std::string& name_in, int32_t page, bool show_message) {
  if (!screenshot_settings_read) load_screenshot_settings();
  std::string name = name_in.empty() ? next_screenshot_filename() : name_in;
  std::string result;

  int32_t claimed = 0;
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
    result = name + screenshot_ext;
    int32_t which = page;
    if (which == -1) which = vpage_exists(last_vispage) ? last_vispage : vpage;
    write_page_image(which, result);
  }

  if (show_message) show_overlay_message("Saved screenshot " + text_truncate_width(result, 150), 1.5);
  return result;
}

void reset_screenshot_settings() {
  screenshot_settings_read = 0;
  screenshot_ext = ".png";
  backend_screenshots_allowed = -1;
  screenshot_dir.clear();
}
