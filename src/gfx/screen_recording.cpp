// The screen recorders: GIF recording started and stopped by a key, and the
// editor's page forwarder.
#include "gfx/screen_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/cmdline_quote.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/helper_programs.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/paths.h"
#include "core/process.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_import.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

VideoRecorder* video_recorder = nullptr;

namespace {

GifPalette palette_of_256(const RGBcolor* palette) {
  GifPalette pal;
  pal.bit_depth = 8;
  std::copy(palette, palette + 256, pal.colors);
  return pal;
}

// Compresses the finished file in place in the background; a missing
// gifsicle leaves it as it is, silently. Returns the note for the message.
std::string start_compressor(const std::string& filename) {
  const std::string gifsicle = find_runnable_exe("gifsicle", false, "");
  if (gifsicle.empty()) return "";
  std::error_code ec;
  const auto size = std::filesystem::file_size(filename, ec);
  debugline("Compressing " + filename + " with gifsicle; size before = " +
            std::to_string(ec ? 0 : size));
  // The argument string is split into words, not given to a shell, so the
  // quoted names arrive whole.
  ProcessHandle* process = open_console_process(
      gifsicle, "--careful -O3 " + escape_filename(filename) + " -o " + escape_filename(filename),
      0, false);
  if (!process) {
    debug("open_process " + gifsicle + " failed");
    return "";
  }
  cleanup_process(process);   // not waited for
  return " (Compressing...)";
}

}  // namespace

// ---- GifRecorder ---------------------------------------------------------------------

GifRecorder::GifRecorder(const std::string& filename, const std::string& extra_image_file)
    : filename(filename), extra_image_file(extra_image_file) {
  const GifPalette global = palette_of_256(draw_palette);
  Frame* page = vpage_frame(vpage);
  const int32_t w = page ? page->w : 0, h = page ? page->h : 0;
  if (GifBegin(writer, std::fopen(filename.c_str(), "wb"), w, h, true, false, &global)) {
    show_overlay_message("Shft/Ctrl-F12 to stop recording", 1);
    last_time = pacing_now();
    debugline("Starting to record to " + filename);
  } else {
    show_overlay_message("Can't record, GifBegin failed", 3);
    debug("GifBegin failed");
  }
}

GifRecorder::~GifRecorder() {
  // Deleted without stop: the file is at least closed as a valid GIF.
  if (writer.f) GifEnd(writer);
}

bool GifRecorder::active() { return writer.f != nullptr; }

void GifRecorder::stop() {
  if (!active()) return;
  if (!extra_image_file.empty()) safe_unlink(extra_image_file);
  if (!GifEnd(writer)) {
    show_overlay_message("Recording failed", 3);
    safe_unlink(filename);
    return;
  }
  const std::string message = "Recorded " + trimpath(filename) + start_compressor(filename);
  show_overlay_message(message, 1.2);
}

void GifRecorder::pitch_complaint(const std::string& what) {
  showbug("Can't record gif from " + what + " with extra pitch");
  // This recorder is the active one; stopping it finishes the file with
  // the frames so far.
  stop();
}

void GifRecorder::frame(Frame* page, const RGBcolor* palette) {
  if (!active() || !page) return;
  if (!palette) palette = display_palette.col;
  // Frames are timed by when they are due, not when they happen to be
  // drawn, so pacing jitter does not show in the delays.
  const double elapsed = frame_deadline() - last_time;
  if (giffps >= 1 && elapsed < 1.0 / giffps) return;
  const double delay = std::nearbyint(elapsed * 100);   // halves to even
  if (delay <= 0) return;
  // Advancing by the written delay, not to now, keeps rounding from adding up.
  last_time += delay / 100;
  // The file holds at most 65535 hundredths; the writer caps it there too.
  const int32_t hundredths = int32_t(std::min(delay, 65535.0));

  Frame* combined = nullptr;
  if (!extra_image_file.empty()) combined = combined_screen(page, palette, extra_image_file);
  Frame* image = combined ? combined : page;

  bool written = false;
  int bits = 8;
  Surface* surf = image->surf;
  if (!surf || surf->format == SURFACE_8BIT) {
    const GifPalette pal = palette_of_256(palette);
    const uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    if (!surf) {
      if (image->pitch != image->w) pitch_complaint("Frame");
      pixels = image->image;
      w = image->w;
      h = image->h;
    } else {
      if (surf->pitch != surf->width) pitch_complaint("8-bit Surface");
      pixels = surf->pixels8();
      w = surf->width;
      h = surf->height;
    }
    written = GifWriteFrame8(writer, pixels, w, h, hundredths, &pal);
  } else {
    bits = 32;
    if (surf->pitch != surf->width) pitch_complaint("32-bit Surface");
    written = GifWriteFrame(writer, surf->colors32(), surf->width, surf->height, hundredths, 8,
                            true);
  }
  if (!written) {
    show_overlay_message("Recording failed (GifWriteFrame " + std::to_string(bits) + ")", 3);
    debug("GifWriteFrame failed, bits = " + std::to_string(bits));
  }
  frame_unload(&combined);
}

// ---- ScreenForwarder -----------------------------------------------------------------

bool ScreenForwarder::active() { return !outfile.empty(); }

void ScreenForwarder::stop() {
  if (!active()) return;
  // Only a file this forwarder wrote is its to delete.
  if (wrote) safe_unlink(outfile);
  wrote = false;
  outfile.clear();
}

std::string forwarding_temp_name(const std::string& outfile) {
  const std::filesystem::path path(outfile);
  const std::string ext = path.extension().string();
  const std::string name = "." + path.stem().string() + ".writing" + ext;
  return path.has_parent_path() ? (path.parent_path() / name).string() : name;
}

void ScreenForwarder::frame(Frame*, const RGBcolor* palette) {
  if (!active()) return;
  const int32_t page = vpage_exists(last_vispage) ? last_vispage : vpage;
  Frame* f = vpage_frame(page);
  if (!f) return;
  const std::string temp = forwarding_temp_name(outfile);
  if (frame_export_image(f, temp, palette, nullptr) && renamefile(temp, outfile)) {
    wrote = true;
    return;
  }
  // The old picture stays; a half-written new one is not left beside it.
  safe_unlink(temp);
}

// ---- Starting and stopping -----------------------------------------------------------

void delete_video_recorder() {
  if (!video_recorder) return;
  video_recorder->stop();
  delete video_recorder;
  video_recorder = nullptr;
}

void toggle_gif_recording() {
  if (video_recorder && video_recorder->active()) {
    delete_video_recorder();
    return;
  }
  start_recording_gif("");
}

void start_recording_gif(const std::string& extra_image_file) {
  delete_video_recorder();
  const std::string filename = absolute_path(next_screenshot_filename() + ".gif");
  // Kept even when the file could not be begun: the next toggle replaces it.
  video_recorder = new GifRecorder(filename, extra_image_file);
}

// ---- The page with an image below it -------------------------------------------------

Frame* combined_screen(Frame* page, const RGBcolor* palette, const std::string& image_file) {
  Surface* picture = real_isfile(image_file) ? image_import_as_surface(image_file) : nullptr;
  if (!picture) {
    debugline("combined_screen: couldn't read file");
    return nullptr;
  }
  Frame* out = frame_new(std::max(page->w, picture->width), page->h + picture->height, 1, false,
                         false, true);
  if (out) {
    frame_clear(out, uilook[0]);
    frame_draw_with_palette(page, palette, nullptr, 0, 0, false, out);
    Frame* below = frame_with_surface(picture);
    frame_draw(below, nullptr, 0, page->h, false, out);
    frame_unload(&below);
  }
  gfx_surfaceDestroy(&picture);
  return out;
}
