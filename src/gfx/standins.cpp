// Stand-ins for the graphics layer, until it exists. No Frame can exist
// without it, so the reference functions only ever see null in practice.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gfx.h"

namespace {

void not_available(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(name) + ": not available yet");
}
#define NOT_YET(name)                        \
  do {                                       \
    static std::atomic<bool> said_{false};   \
    not_available(name, said_);              \
  } while (0)

}  // namespace

RGBcolor master_palette[256];

void clear_page(int, int) { NOT_YET("clear_page"); }

Frame* frame_reference(Frame* f) {
  if (f) NOT_YET("frame_reference");
  return f;
}

void frame_unload(Frame** var) {
  if (!var || !*var) return;
  NOT_YET("frame_unload");
  *var = nullptr;   // the reference cannot be dropped; forgetting it beats dangling
}

void find_text_char_position(TextCharPos& pos, const std::string&, int charnum, int, int, bool,
                             int) {
  NOT_YET("find_text_char_position");
  pos = TextCharPos{};
  pos.charnum = charnum;
}
