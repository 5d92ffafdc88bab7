// Image codec subcommands, so that outside tools can check what the player
// reads and writes:
//   image-convert IN OUT   IN imported by its extension as the player's image
//                          import does (a paletted BMP or PNG as its own
//                          indices and palette, anything else as 32 bits),
//                          written by OUT's extension as pages are exported;
//   jpeg-decode IN OUT.bmp the JPEG decoder alone, a 24-bit BMP out;
//   jpeg-encode IN.bmp OUT [QUALITY]  the JPEG encoder alone;
//   gif-record OUT DELAY_MS FRAME.bmp...  8-bit frames, one a tick, through
//                          the screen recorder.
// A refused file ends with the library's message on stderr and exit code 1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/strutil.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_import.h"
#include "gfx/image_info.h"
#include "gfx/jpeg_decoder.h"
#include "gfx/jpeg_encoder.h"
#include "gfx/palette.h"
#include "gfx/screen_recording.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "support/backends_state_hooks.h"
#include "tools/enginetool/enginetool.h"
#include "tools/enginetool/logged_errors.h"

namespace {

// The message of a refusal: what the caller says, then what was logged.
int fail_with_log(const std::string& message, size_t mark) {
  const std::string logged = logged_errors_since(mark);
  return engine_fail(logged.empty() ? message : message + "\n" + logged);
}

std::uintmax_t file_bytes(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t n = std::filesystem::file_size(path, ec);
  return ec ? 0 : n;
}

void remove_file(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// ---- image-convert ----------------------------------------------------------------

int image_convert(const EngineArgs& args) {
  const std::string& in = args[0];
  const std::string& out = args[1];
  const size_t mark = log_mark();
  const ImageFileInfo info = image_read_info(in);
  if (!info.supported) return engine_fail(in + ": " + info.info + ": " + info.error);
  if (image_file_type(out) == IMAGE_INVALID)
    return engine_fail(out + ": Can't write image: unknown or unsupported file extension");

  // A paletted file stays a page of indices wherever the output can hold
  // one; JPEG cannot, and frame_export_image converts it through the palette.
  RGBcolor palette[256] = {};
  Frame* page = nullptr;
  int bits = 32;
  if (info.paletted && (info.imagetype == IMAGE_BMP || info.imagetype == IMAGE_PNG)) {
    page = image_import_as_frame_paletted(in, palette);
    bits = image_file_type(out) == IMAGE_JPEG ? 32 : 8;
  } else {
    page = image_import_as_frame_32bit(in);
  }
  if (!page) return fail_with_log(in + ": could not be imported", mark);

  remove_file(out);
  const int w = page->w, h = page->h;
  const bool ok = frame_export_image(page, out, palette, nullptr);
  frame_unload(&page);
  if (!ok || file_bytes(out) == 0) return fail_with_log("cannot write " + out, mark);
  std::printf("w=%d h=%d bits=%d\n", w, h, bits);
  return 0;
}

const EngineCommand image_convert_command(
    "image-convert",
    "IN OUT  (IN by its extension: .bmp, .png, .jpg/.jpeg; OUT by its extension: .bmp, .png, "
    ".gif, .jpg/.jpeg; prints w= h= bits= of the page written, 8 for a paletted file kept as "
    "indices, else 32)",
    2, image_convert);

// ---- jpeg-decode, jpeg-encode -----------------------------------------------------------

int jpeg_decode(const EngineArgs& args) {
  const std::string& in = args[0];
  const std::string& out = args[1];
  JpegDecoder* ctx = ujNew();
  if (!ctx) return engine_fail("out of memory");
  ujDecodeFile(ctx, in);
  const int error = ujLastError();
  if (error != UJ_OK || !ujHasImage(ctx)) {
    ujRelease(ctx);
    return engine_fail("ujDecodeFile error " + std::to_string(error) + " in " + in);
  }
  const uint8_t* image = ujGetImage(ctx, nullptr);
  if (!image) {
    const int get_error = ujLastError();
    ujRelease(ctx);
    return engine_fail("ujGetImage error " + std::to_string(get_error) + " importing " + in);
  }
  const int w = ujImageWidth(ctx), h = ujImageHeight(ctx);
  const bool colour = ujHasColour(ctx);
  Surface* surf = surface32_from_bytes(image, w, h, colour ? 3 : 1);
  ujRelease(ctx);
  if (!surf) return engine_fail("out of memory");
  remove_file(out);
  const bool ok = surface_export_bmp24(out, surf);
  gfx_surfaceDestroy(&surf);
  if (!ok) return engine_fail("cannot write " + out);
  std::printf("w=%d h=%d colour=%d\n", w, h, colour ? 1 : 0);
  return 0;
}

const EngineCommand jpeg_decode_command(
    "jpeg-decode",
    "IN.jpg OUT.bmp  (baseline JPEG by the decoder alone, no jpegtran; a 24-bit BMP out; prints "
    "w= h= colour=0|1)",
    2, jpeg_decode);

int jpeg_encode(const EngineArgs& args) {
  const std::string& in = args[0];
  const std::string& out = args[1];
  int32_t quality = 0;
  if (args.size() > 2 && !parse_int(args[2], quality))
    return engine_fail("bad QUALITY " + args[2]);
  BMPFileHeader header;
  BMPInfoHeader bmp;
  std::string errmsg;
  const int fnum = open_bmp_and_read_header(in, header, bmp, errmsg);
  if (fnum < 0) return engine_fail(in + ": " + errmsg + " (" + std::to_string(fnum) + ")");
  file_close(fnum);
  Surface* surf = surface_import_bmp(in);
  if (!surf) return engine_fail(in + ": could not be imported");
  uint8_t* bytes = surface32_to_bytes(surf, 3);
  const int w = surf->width, h = surf->height;
  gfx_surfaceDestroy(&surf);
  if (!bytes) return engine_fail("out of memory");
  remove_file(out);
  const bool ok = jpeg_write_file(out, bytes, w, h, 3, quality);
  std::free(bytes);
  if (!ok) return engine_fail("Couldn't write to " + out);

  // What a reader finds in the file written.
  JpegDecoder* ctx = ujNew();
  if (!ctx) return engine_fail("out of memory");
  ujHeaderOnly(ctx);
  ujDecodeFile(ctx, out);
  const int error = ujLastError();
  const bool colour = ujHasColour(ctx);
  const int fw = ujImageWidth(ctx), fh = ujImageHeight(ctx);
  ujRelease(ctx);
  if (error != UJ_OK) return engine_fail("ujDecodeFile error " + std::to_string(error) + " in " + out);
  std::printf("w=%d h=%d colour=%d\n", fw, fh, colour ? 1 : 0);
  return 0;
}

const EngineCommand jpeg_encode_command(
    "jpeg-encode",
    "IN.bmp OUT.jpg [QUALITY]  (the JPEG encoder alone; QUALITY 1..100, 0 or none for 90; "
    "prints w= h= colour=0|1 of the file written)",
    2, jpeg_encode);

// ---- gif-record -------------------------------------------------------------------------

double record_clock_now = 0;
double record_clock() { return record_clock_now; }
void record_sleep(int) {}

struct RecordFrame {
  Frame* page = nullptr;
  RGBcolor palette[256] = {};
};

int gif_record(const EngineArgs& args) {
  const std::string& out = args[0];
  int32_t delay_ms = 0;
  if (!parse_int(args[1], delay_ms) || delay_ms < 0) return engine_fail("bad DELAY_MS " + args[1]);
  const size_t mark = log_mark();

  std::vector<RecordFrame> frames(args.size() - 2);
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string& file = args[i + 2];
    const ImageFileInfo info = image_read_info(file);
    if (info.imagetype != IMAGE_BMP || !info.supported || !info.paletted) {
      for (RecordFrame& f : frames) frame_unload(&f.page);
      return engine_fail(file + ": not an 8-bit BMP page (" + info.info +
                         (info.error.empty() ? "" : ": " + info.error) + ")");
    }
    frames[i].page = image_import_as_frame_paletted(file, frames[i].palette);
    if (!frames[i].page) {
      for (RecordFrame& f : frames) frame_unload(&f.page);
      return fail_with_log(file + ": could not be imported", mark);
    }
  }

  // The recorder begins at the drawing page's size, with the draw palette
  // as the global colour table, and times each frame by when it is due:
  // here one tick of DELAY_MS each, on a clock of our own.
  set_pacing_clock(record_clock, record_sleep);
  record_clock_now = 1000;
  dowait_deadline = record_clock_now;
  const int saved_vpage = vpage;
  vpage = register_page(frames[0].page);
  std::copy(frames[0].palette, frames[0].palette + 256, draw_palette);

  remove_file(out);
  int written = 0;
  bool ok = true;
  {
    GifRecorder recorder(out, "");
    ok = recorder.active();
    for (size_t i = 0; ok && i < frames.size(); ++i) {
      record_clock_now += delay_ms / 1000.0;
      dowait_deadline = record_clock_now;
      const long before = recorder.writer.last_frame_pos;
      recorder.frame(frames[i].page, frames[i].palette);
      if (recorder.writer.last_frame_pos != before) ++written;
      ok = recorder.active();
    }
    // Finished as the recorder's stop does, without starting the background
    // compressor, so that the file is ours when the command returns.
    if (ok && !GifEnd(recorder.writer)) ok = false;
  }
  free_page(vpage);
  vpage = saved_vpage;
  for (RecordFrame& f : frames) frame_unload(&f.page);
  reset_pacing_state();
  if (!ok) return fail_with_log("Recording failed: " + out, mark);
  std::printf("frames=%d bytes=%ju\n", written, file_bytes(out));
  return 0;
}

const EngineCommand gif_record_command(
    "gif-record",
    "OUT.gif DELAY_MS FRAME.bmp...  (8-bit BMP pages with their palettes, one a tick of DELAY_MS, "
    "through the screen recorder with its frame-rate cap; the file is not compressed "
    "afterwards; prints frames= written and bytes=)",
    3, gif_record);

}  // namespace
