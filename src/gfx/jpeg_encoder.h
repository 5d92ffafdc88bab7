// A small baseline JPEG encoder: fixed example tables scaled by a quality,
// three components without chroma subsampling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Receives each piece of the encoded stream in order.
using JpegWriteFn = void (*)(void* context, const uint8_t* bytes, size_t count);

// Encodes width x height packed pixels (rows top first, components bytes per
// pixel: 1 grey, 3 R G B, 4 R G B and an ignored byte). quality 1..100, 0 for
// 90. False, with nothing written, for a null callback, context or pixels, a
// size outside 1..65535 or another component count.
bool jpeg_write(JpegWriteFn write, void* context, const uint8_t* pixels, int width, int height,
                int components, int quality);

// jpeg_write into a new file (created directly, not through the file layer).
// False when the file name is empty, the file cannot be created or written.
bool jpeg_write_file(const std::string& filename, const uint8_t* pixels, int width, int height,
                     int components, int quality);

// The scale applied to the example quantisation tables for quality (after
// 0 becomes 90 and the range is clamped to 1..100), in percent.
int jpeg_quality_scale(int quality);
