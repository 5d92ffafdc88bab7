// Stand-ins for the parts of the graphics layer not built yet.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_gfx.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"

// No export by file type yet: the editor's screen forwarder gets no file.
void frame_export_image(Frame*, const std::string&, const RGBcolor*, Palette16*) {
  NOT_YET("frame_export_image");
}
