// Image files imported as Frames: a 32-bit image kept as it is, or an 8-bit
// one whose pixels are indices into a master palette.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"   // Frame, RGBcolor

// A new single Frame backed by a 32-bit Surface, or null.
Frame* image_import_as_frame_32bit(const std::string& filename);
// A new 8-bit Frame whose pixels index master (256 entries), or null.
// keep_index0 keeps a paletted file's index 0 as the transparent 0;
// transparent_colour (0xRRGGBB, -1 for none) also becomes index 0.
Frame* image_import_as_frame_8bit(const std::string& filename, const RGBcolor* master,
                                  bool keep_index0, int32_t transparent_colour);
