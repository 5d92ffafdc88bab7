// Describing image files: the type from the extension and the summary line.
#include "gfx/image_info.h"

#include <cctype>

#include "gfx/bmp.h"
#include "storage/filelayer.h"

// Describes an image file from its extension and header. The extension alone picks the reader,
// which fills an ImageFileInfo; image_read_info then applies the side limit and joins the fields
// into one summary line. Any detail the reader left in info ends that line.
int32_t image_file_type(const std::string& filename) {
  const size_t dot = filename.rfind('.');
  // A dot in a folder name does no harm: "art.v2/title" gives "v2/title", which matches no type.
  if (dot == std::string::npos) return IMAGE_INVALID;
  std::string ext = filename.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
  // cast.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "bmp") return IMAGE_BMP;
  if (ext == "png") return IMAGE_PNG;
  if (ext == "gif") return IMAGE_GIF;
  if (ext == "jpg" || ext == "jpeg") return IMAGE_JPEG;
  return IMAGE_INVALID;
}

std::string image_type_name(int32_t imagetype) {
  switch (imagetype) {
    case IMAGE_BMP: return "BMP";
    case IMAGE_GIF: return "GIF";
    case IMAGE_PNG: return "PNG";
    case IMAGE_JPEG: return "JPEG";
    default: return "Invalid";
  }
}

void bmpinfo(const std::string& filename, ImageFileInfo& info) {
  BMPFileHeader header;
  BMPInfoHeader bmp;
  // The result is either one of the two failure codes or the open file's handle, which only the
  // last branch has to close.
  const int result = open_bmp_and_read_header(filename, header, bmp, info.error);
  if (result == BMP_INVALID) {
    info.valid = info.supported = false;
  } else if (result == BMP_UNSUPPORTED) {
    info.valid = true;
    info.supported = false;
  } else {
    info.valid = info.supported = true;
    file_close(result);
  }
  info.size = XYPair{bmp.width, bmp.height};
  info.bitdepth = bmp.bits;
  info.paletted = bmp.bits <= 8;
  info.alpha = bmp.bits == 32;
}

ImageFileInfo image_read_info(const std::string& filename) {
  ImageFileInfo info;
  info.imagetype = image_file_type(filename);
  switch (info.imagetype) {
    case IMAGE_BMP: bmpinfo(filename, info); break;
    case IMAGE_PNG: pnginfo(filename, info); break;
    case IMAGE_JPEG: jpeginfo(filename, info); break;
    default: info.error = "Unsupported file extension";
  }
  info.imagetype_name = image_type_name(info.imagetype);

  // Copied first, since info.info is overwritten with the finished line below.
  const std::string detail = info.info;
  std::string text;
  if (!info.valid)
    text = "Invalid ";
  else if (!info.supported)
    text = "Unsupported ";
  text += info.imagetype_name;
  if (info.supported || info.size.w > 0) {
    text += ", " + xypair_size_str(info.size) + " pixels, " + std::to_string(info.bitdepth) +
            "-bit color";
    // A side of exactly 4096 passes; 4097 by 10 clears supported, and image_import_as_frame_8bit
    // then returns null. An error the reader already gave is kept.
    if (info.size.w > IMAGE_MAX_SIDE || info.size.h > IMAGE_MAX_SIDE) {
      info.supported = false;
      if (info.error.empty()) info.error = "Too large!";
    }
  }
  if (info.valid) {
    if (info.alpha) text += ", alpha";
    if (info.paletted) text += ", paletted";
  }
  if (!detail.empty()) text += ", " + detail;
  info.info = text;
  return info;
}
