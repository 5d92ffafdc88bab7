// Image files imported by type (BMP, PNG, JPEG; chosen by the extension, see
// gfx/image_info.h): as 32-bit Surfaces, as Frames backed by one, as 8-bit
// Frames in a master palette, or as Frames of the file's own indices.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"   // Frame, RGBcolor, Surface

// A new 32-bit Surface (the caller holds its one reference), or null. Other
// types (GIF included) are logged as unrecognised.
Surface* image_import_as_surface(const std::string& filename);
// A new single Frame backed by a 32-bit Surface, or null.
Frame* image_import_as_frame_32bit(const std::string& filename);
// A new 8-bit Frame whose pixels index master (256 entries, index 0 never
// chosen for a colour), or null; so is a file not supported (over 4096
// pixels a side). keep_index0 keeps a paletted file's index 0 as the
// transparent 0; in truecolour files, pixels of transparent_colour (0xRRGGBB,
// -1 for none) or of alpha 0 become index 0.
Frame* image_import_as_frame_8bit(const std::string& filename, const RGBcolor* master,
                                  bool keep_index0, int32_t transparent_colour);
// A new 8-bit Frame of a BMP's or PNG's own palette indices, with the file's
// palette in palette (256 entries), or null.
Frame* image_import_as_frame_paletted(const std::string& filename, RGBcolor* palette);
