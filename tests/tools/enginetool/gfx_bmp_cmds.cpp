// BMP subcommands: import a BMP of any accepted kind as a 32-bit Surface and
// write it back as a 24-bit BMP.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/bmp.h"
#include "gfx/surface.h"
#include "storage/filelayer.h"
#include "tools/enginetool/enginetool.h"

namespace {

int bmp_import(const EngineArgs& args) {
  const std::string& in = args[0];
  const std::string& out = args[1];
  // The header check first, for its text and code; the import repeats it.
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(in, header, info, errmsg);
  if (fnum < 0) return engine_fail(in + ": " + errmsg + " (" + std::to_string(fnum) + ")");
  file_close(fnum);

  Surface* surf = surface_import_bmp(in);
  if (!surf) return engine_fail(in + ": could not be imported");
  const int32_t width = surf->width, height = surf->height;
  std::error_code ec;
  std::filesystem::remove(out, ec);
  surface_export_bmp24(out, surf);
  gfx_surfaceDestroy(&surf);

  const uintmax_t expected = 54 + static_cast<uintmax_t>((width * 3 + 3) / 4 * 4) * height;
  if (std::filesystem::file_size(out, ec) != expected || ec)
    return engine_fail("cannot write " + out);
  return 0;
}

const EngineCommand bmp_import_command(
    "bmp-import", "IN.bmp OUT.bmp  (IN as a 32-bit image, written back as a 24-bit BMP)", 2,
    bmp_import);

}  // namespace
