// JPEG import and information, and the progressive-to-baseline conversion.
#include "gfx/jpeg.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "core/cmdline_quote.h"
#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/helper_programs.h"
#include "core/paths.h"
#include "core/process.h"
#include "gfx/image_info.h"
#include "gfx/jpeg_decoder.h"
#include "gfx/jpeg_files_state.h"
#include "gfx/surface.h"
#include "storage/folders.h"

namespace jpeg_files_state {
// Unset until the first search; an empty string records that the search found nothing, so neither
// search nor warning is repeated.
std::optional<std::string> jpegtran_path;
}
using jpeg_files_state::jpegtran_path;

namespace {

// Releases the decoder however the caller leaves.
struct DecoderHolder {
  JpegDecoder* ctx = ujNew();
  ~DecoderHolder() {
    if (ctx) ujRelease(ctx);
  }
};

// Gives marker codes a readable form: 0xFFC1 becomes "FFC1", and 10 becomes "A".
std::string hex_upper(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(v));
  return text;
}

}  // namespace

std::string get_jpegtran() {
  if (jpegtran_path) return *jpegtran_path;
  std::string path = find_runnable_exe("jpegtran", false);
  if (path.empty()) {
    warn_and_wait("Can only read progressive JPEGs using the jpegtran program (part of libjpeg-progs)");
    path = find_runnable_exe("jpegtran", true);
  }
  jpegtran_path = path;
  return path;
}


// Returns the path of a converted copy in tmpdir, which the caller must delete, or "" on failure.
std::string jpeg_convert_to_baseline(const std::string& filename) {
  debugline("jpeg_convert_to_baseline");
  const std::string program = get_jpegtran();
  if (program.empty()) return "";
  const std::string copy = tmpdir + "jpegtran_" + trimpath(filename);
  // Run from an argument vector: the file names reach jpegtran whole and no
  // shell ever reads them.
  const std::vector<std::string> argv = {program, "-outfile", copy, filename};
  debugline(program + " -outfile " + escape_filename(copy) + " " + escape_filename(filename));
  ProcessHandle* process = open_process_argv(argv);
  wait_for_process(process, 5000);
  // Success is judged by the copy being there, not by the program's exit status.
  if (!isfile(copy)) {
    debug("jpegtran failed");
    return "";
  }
  return copy;
}

// Decodes directly first, and only on UJ_PROGRESSIVE converts the file and decodes the copy with
// the same decoder. Returns null after any failure.
Surface* surface_import_jpeg(const std::string& filename_in) {
  DecoderHolder decoder;
  if (!decoder.ctx) {
    debug("ujDecodeFile error " + std::to_string(ujLastError()) + " in " + filename_in);
    return nullptr;
  }
  std::string filename = filename_in;
  record_opened_file(filename);
  ujDecodeFile(decoder.ctx, filename);
  if (ujLastError() == UJ_PROGRESSIVE) {
    const std::string copy = jpeg_convert_to_baseline(filename);
    if (copy.empty()) return nullptr;
    filename = copy;
    ujDecodeFile(decoder.ctx, filename);
    // The last error is process-wide, so the decoder's result is saved before the copy is deleted
    // and put back for the test below.
    const int error = ujLastError();
    killfile(filename);
    jpeg_set_last_error(error);
  }
  if (ujLastError() == UJ_OK && ujHasImage(decoder.ctx)) {
    // With a null dest the pixels belong to the decoder, which is released when this function
    // returns.
    const uint8_t* image = ujGetImage(decoder.ctx, nullptr);
    if (!image) {
      debug("ujGetImage error " + std::to_string(ujLastError()) + " importing " + filename);
      return nullptr;
    }
    return surface32_from_bytes(image, ujImageWidth(decoder.ctx), ujImageHeight(decoder.ctx),
                                ujHasColour(decoder.ctx) ? 3 : 1);
  }
  debug("ujDecodeFile error " + std::to_string(ujLastError()) + " in " + filename);
  return nullptr;
}

// Fills info from the headers alone. valid means the file was recognised as a JPEG, supported that
// it can be imported, so a JPEG of an unhandled kind gets valid and an error text.
void jpeginfo(const std::string& filename, ImageFileInfo& info) {
  info.imagetype = IMAGE_JPEG;
  DecoderHolder decoder;
  if (!decoder.ctx) {
    info.error = "Error code " + hex_upper(ujLastError());
    return;
  }
  ujHeaderOnly(decoder.ctx);
  record_opened_file(filename);
  ujDecodeFile(decoder.ctx, filename);
  // Read at once, before another decoder call can replace it.
  const int error = ujLastError();
  const bool has_image = ujHasImage(decoder.ctx);
  if (error == UJ_PROGRESSIVE) {
    // A progressive file counts as supported when jpegtran is there to convert it.
    if (get_jpegtran().empty() && !has_image) {
      info.valid = true;
      info.error = "Progressive, jpegtran not installed";
      return;
    }
    info.info = "Progressive";
  } else if (!has_image) {
    if (error == UJ_NO_JPEG) {
      info.error = "Not a JPEG file";
    } else if (error == UJ_IO_ERROR) {
      info.error = "Could not read file, IO error";
    } else {
      info.error = "Error code " + hex_upper(error);
      // Codes from 0xFF00 up name a marker the decoder doesn't handle: the file is still taken for
      // a JPEG, only not an importable one.
      if (error == UJ_UNSUPPORTED || error > 0xFEFF) info.valid = true;
    }
    return;
  }
  info.valid = info.supported = true;
  info.size = XYPair{decoder.ctx->width, decoder.ctx->height};
  info.bitdepth = ujHasColour(decoder.ctx) ? 24 : 8;
}
