// What the BMP, PNG and JPEG harnesses share: every import path on one file.
#pragma once
#include <string>

#include "core/needs_backends.h"
#include "gfx/frame.h"
#include "gfx/image_import.h"

namespace fuzz {

inline void import_every_way(const std::string& path) {
  if (Surface* s = image_import_as_surface(path)) gfx_surfaceDestroy(&s);
  if (Frame* f = image_import_as_frame_32bit(path)) frame_unload(&f);
  RGBcolor master[256] = {};
  for (int i = 0; i < 256; ++i) master[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
  if (Frame* f = image_import_as_frame_8bit(path, master, true, 0xFF00FF)) frame_unload(&f);
  RGBcolor palette[256] = {};
  if (Frame* f = image_import_as_frame_paletted(path, palette)) frame_unload(&f);
}

}  // namespace fuzz
