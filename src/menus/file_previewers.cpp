/*
 * Loads, shows or plays the browser entry under the cursor through one interface, with
 * make_file_previewer choosing the implementation for a browse mode. Each preview call begins with
 * unload, so the earlier image, song or sound is let go even if the new one fails. Images are kept
 * as a frame for later draw calls, while audio starts at once. Audio files of an unsupported type
 * are reported through the browser state's info text.
 */
#include "menus/file_previewers.h"

#include <algorithm>
#include <cmath>

#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/sfx.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "gfx/frame.h"
#include "gfx/image_import.h"
#include "gfx/blit.h"
#include "gfx/surface.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_border.h"
#include "menus/browse_listing.h"

// The smaller ratio wins, so both sides fit: 640x400 in an area of 320x100 gives min(0.5, 0.25, 1)
// = 0.25. A height of 0 is treated as 1 to avoid dividing by zero.
double image_preview_scale(XYPair size, XYPair area) {
  if (size.x <= 0) return 1.0;
  return std::min({static_cast<double>(area.x) / size.x, static_cast<double>(area.y) / std::max(size.y, 1), 1.0});
}

void ImagePreviewer::preview(const std::string& path, BrowserState& state) {
  unload();
  if (state.preview_area.x <= 0 || state.preview_area.y <= 0) return;
  double scale = 1.0;
  if (!convert_8bit) {
    Surface* surf = image_import_as_surface(path);
    if (!surf) return;
    scale = image_preview_scale({surf->width, surf->height}, state.preview_area);
    const int w = static_cast<int>(std::nearbyint(surf->width * scale));
    const int h = static_cast<int>(std::nearbyint(surf->height * scale));
    // Rounding can reach 0 for thin images: 1000x2 at scale 0.1 has a height of 0.2, which is
    // raised to 1 here.
    Surface* scaled = surface_scale(surf, std::max(w, 1), std::max(h, 1));
    if (scaled) {
      frame = frame_with_surface(scaled);
      surfaceDestroy_SW(&scaled);
    }
    surfaceDestroy_SW(&surf);
  } else {
    // This path does not scale, so the text below reads 100%.
    frame = image_import_as_frame_8bit(path, master_palette, true, -1);
  }
  scale_text = std::to_string(static_cast<int>(std::nearbyint(scale * 100))) + "% scale";
}

void ImagePreviewer::unload() { frame_unload(&frame); }

void ImagePreviewer::draw(int page) {
  if (!frame) return;
  // Two pixels larger than the image each way, which leaves a one-pixel border around the frame
  // drawn at 321, 1.
  draw_thick_rect_outline(320, 0, frame->w + 2, frame->h + 2, uilook[13], 1, page);
  if (Frame* dest = vpage_frame(page)) frame_draw(frame, nullptr, 321, 1, false, dest);
  const int width = vpage_frame(page) ? vpage_frame(page)->w : 320;
  edgeprint(scale_text, width - textwidth(scale_text, 1), frame->h + 3, uilook[2], page);
}

void ImagePreviewer::on_resize(BrowserState& state) {
  // Only the 32-bit preview is scaled to the area. It asks the browser for an update instead of
  // reloading, as no path is kept here.
  if (frame && !convert_8bit) state.menu.need_update = -1;
}

void ImagePreviewer::toggle_8bit() {
  // Changes the setting only; a loaded frame keeps its old form until preview runs again.
  convert_8bit = !convert_8bit;
  show_overlay_message(convert_8bit ? "8-bit preview (converted to master palette)" : "32-bit preview (original color)", 3);
}

void MusicPreviewer::preview(const std::string& path, BrowserState& state) {
  unload();
  // The format is a bit mask tested against the supported set, and the file must also pass its own
  // check.
  if ((music_supported_formats() & music_file_format(path)) && valid_music_file(path)) music_play_file(path);
  else state.info = "Cannot preview this file type";
}

// Runs even if no song was started here, including from the destructor.
void MusicPreviewer::unload() { music_stop_and_free(); }

void SfxPreviewer::preview(const std::string& path, BrowserState& state) {
  unload();
  if ((sound_supported_formats() & music_file_format(path)) && valid_music_file(path)) {
    slot = sound_load(path, -1);
    // A failed load gives a negative slot, which is neither played nor reported.
    if (slot >= 0) sound_play(slot, 0, get_global_sfx_volume());
  } else {
    state.info = "Cannot preview this file type";
  }
}

void SfxPreviewer::unload() {
  if (slot >= 0) {
    sound_stop(slot);
    sound_unload(slot);
  }
  // Marks the slot as released, so a second unload, such as the destructor's, does nothing.
  slot = -1;
}

std::unique_ptr<FilePreviewer> make_file_previewer(int mode) {
  switch (mode) {
    case browseMusic: return std::make_unique<MusicPreviewer>();
    case browseSound: return std::make_unique<SfxPreviewer>();
    case browseImages:
    case browseFullScreenImages:
    case browsePalettes:
    case browsePalettedImages: return std::make_unique<ImagePreviewer>();
    default: return nullptr;
  }
}
