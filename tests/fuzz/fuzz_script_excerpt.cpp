// Fuzz harness of the source excerpt that the script error dialog and the
// script debugger show: a decoded source position whose line text, column,
// token length and window width are all as a game's stale or corrupt debug
// information can leave them. The input is 13 bytes of little-endian column,
// token length and width plus a flag byte (bit 0: virtual position), then
// the line's text, markup and all. The excerpt must come back at once and
// no longer than its window with the markup and the "..." around it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "debug/script_srcpos.h"
#include "fuzz/fuzz_harness.h"

namespace {

constexpr size_t kHeader = 13;

int32_t le32(const uint8_t* b) {
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

std::string input(int32_t column, int32_t length, int32_t width, bool is_virtual, const std::string& line) {
  std::string b;
  for (int32_t v : {column, length, width})
    for (int i = 0; i < 4; ++i) b += char((uint32_t(v) >> (8 * i)) & 0xFF);
  b += char(is_virtual ? 1 : 0);
  return b + line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  if (size < kHeader) return 0;
  ScriptSourcePos pos;
  pos.column = le32(data);
  pos.length = le32(data + 4);
  // Widths beyond a few thousand only make the excerpt longer to copy.
  const int32_t width = le32(data + 8) % 4096;
  pos.is_virtual = (data[12] & 1) != 0;
  pos.line = 7;
  pos.filename = "a.qls";
  pos.linetext.assign(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  const std::string text = script_position_text(pos, width, nullptr);
  // The window, "..." at both ends, the token's two colour codes and the
  // heading: anything longer means the excerpt grew on its own.
  const size_t most = size_t(width < 1 ? 1 : width) + 6 + 2 * 16 + 40;
  if (text.size() > most) std::abort();
  fuzz::trim_log();
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  const std::string marked = std::string(90, 'x') + "${abc" + std::string(53, 'y');
  return {
      // Markup in the source text at the start of a window that does not
      // start at the line's first character, and no "}" after it: the
      // position is the line feed of a CRLF line, past the line's text.
      input(150, 1, 120, false, marked),
      input(100, 1, 20, false, marked),
      // A position at the line feed of a CRLF line: past the end of its text.
      input(102, 1, 40, false, std::string(100, 'q')),
      input(5, 4, 40, true, "\tshowvalue(\tcount)"),
      input(2, 60, 20, false, "  total := first + " + std::string(60, 'q') + " + last"),
      input(40, 3, 20, false, std::string(30, 'a') + "${K3}" + std::string(30, 'b') + "${"),
      input(-2147483647, 255, 1, false, "end"),
  };
}
