// Image files by type: the type an extension names, and what is known of a
// file without loading it. BMP, PNG and JPEG files can be imported; GIF files
// can only be written.
#pragma once
#include <cstdint>
#include <string>

#include "core/xypair.h"

constexpr int32_t IMAGE_INVALID = 0;
constexpr int32_t IMAGE_BMP = 1;
constexpr int32_t IMAGE_GIF = 2;
constexpr int32_t IMAGE_PNG = 3;
constexpr int32_t IMAGE_JPEG = 4;

// Images wider or taller than this are described as not supported.
constexpr int32_t IMAGE_MAX_SIDE = 4096;

struct ImageFileInfo {
  int32_t imagetype = IMAGE_INVALID;
  std::string imagetype_name;
  bool supported = false;   // the file can be imported
  bool valid = false;       // a well-formed file of its type (maybe unsupported)
  bool paletted = false;
  bool alpha = false;
  std::string info;         // one line for the user
  std::string error;        // why invalid or unsupported; empty when neither
  XYPair size;
  int32_t bitdepth = 0;
};

// By the lower-cased text after the last "."; IMAGE_INVALID for anything else.
int32_t image_file_type(const std::string& filename);
// "Invalid", "BMP", "GIF", "PNG" or "JPEG".
std::string image_type_name(int32_t imagetype);
ImageFileInfo image_read_info(const std::string& filename);

// The readers behind image_read_info, one per type.
void bmpinfo(const std::string& filename, ImageFileInfo& info);
void pnginfo(const std::string& filename, ImageFileInfo& info);
void jpeginfo(const std::string& filename, ImageFileInfo& info);
