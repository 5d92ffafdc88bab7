// JPEG files for the image layer: import as a Surface, progressive files
// converted to baseline by the outside program jpegtran when it is there.
// jpeginfo is declared in gfx/image_info.h; the codec is gfx/jpeg_decoder.h
// and gfx/jpeg_encoder.h.
#pragma once
#include <string>

#include "core/needs_gfx.h"

// A new 32-bit Surface, or null (logged).
Surface* surface_import_jpeg(const std::string& filename);
// The path of a baseline copy of a progressive file in tmpdir, or "".
std::string jpeg_convert_to_baseline(const std::string& filename);
// The path of jpegtran, or "". Looked for once per run (asking whether to
// download it when it is missing); the answer is kept.
std::string get_jpegtran();
