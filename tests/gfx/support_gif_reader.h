// A small GIF reader for tests: the blocks the writer puts in a file, the
// images' LZW data decoded back to indices, and the codes as they were read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GifRgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const GifRgb&) const = default;
};

struct GifCode {
  uint32_t code = 0;
  int bits = 0;
};

struct GifImage {
  int control_flags = -1;   // -1: no graphic control extension before it
  int delay = 0;
  int transparent_index = -1;
  int left = 0, top = 0, width = 0, height = 0;
  bool local_table = false;
  int local_bits = 0;
  std::vector<GifRgb> table;   // the local table, else empty
  int min_code_size = 0;
  std::vector<uint8_t> indices;
  std::vector<GifCode> codes;
  bool ended = false;          // the end code was read
  std::string error;           // a bad code or short data; "" when decoded
};

struct GifFile {
  std::string error;   // "" when the blocks parsed
  std::string signature;
  int width = 0, height = 0;
  int screen_flags = 0;
  std::vector<GifRgb> global_table;
  bool loops = false;   // the NETSCAPE2.0 block
  std::vector<GifImage> images;
  bool trailer = false;
  // Offsets of the control-extension flags byte of each image, in order.
  std::vector<size_t> control_flag_offsets;
};

GifFile read_gif(const std::string& bytes);
