// Fuzz harness of the script source-position reader: srcfiles.txt, the
// packed sources and the position words all come from the game. The input
// is up to five parts: srcfiles.txt, the sources of lumps "a.qls" and
// "b.qls", a list of little-endian (word, base, limit) triples, and, when
// not empty, the bytes of source.lumped in place of the packed two.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "debug/script_srcpos.h"
#include "fixtures/lumps.h"
#include "fuzz/fuzz_harness.h"
#include "script/script_data.h"
#include "script/script_names.h"
#include "storage/folders.h"

namespace {

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
  return v;
}

std::string words(std::initializer_list<uint32_t> values) {
  std::string b;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  return b;
}

uint32_t word(uint32_t offset, uint32_t length, bool is_virtual = false) {
  return (offset << 9) | (is_virtual ? 256u : 0u) | (length & 255u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  const std::vector<std::string> p = fuzz::parts(data, size, 5);
  tmpdir = fuzz::scratch_dir() + "/";
  fuzz::fresh_folder("scripts");
  fuzz::scratch_file("scripts/srcfiles.txt", p[0]);
  const std::string packed =
      p[4].empty() ? fixtures::lumped_bytes({{"a.qls", p[1]}, {"b.qls", p[2]}}) : p[4];
  fuzz::scratch_file("scripts/source.lumped", packed);
  read_srcfiles_txt();
  for (size_t at = 0; at + 12 <= p[3].size() && at < 12 * 64; at += 12) {
    ScriptSourcePos pos;
    if (decode_script_srcpos(pos, le32(p[3], at), int32_t(le32(p[3], at + 4))))
      script_position_text(pos, int32_t(le32(p[3], at + 8) % 4096), nullptr);
  }
  script_source_files.clear();
  fuzz::trim_log();
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  const std::string a = "# demo\nplotscript, main, begin\n\tshowvalue(\tcount)\nend";
  const std::string b = "define constant, begin\n  total := first + second\nend\n";
  const std::string srcfiles = "file=src/a.qls,lump=a.qls,offset=0,length=" + std::to_string(a.size()) +
                               "\nfile=b.qls,lump=b.qls,offset=" + std::to_string(a.size()) +
                               ",length=" + std::to_string(b.size()) + "\n";
  const std::string triples = words({word(10, 4), 0, 40, word(0, 3), 0, 20, word(50, 5, true), 3, 8,
                                     word(uint32_t(a.size()), 1), 0, 1, word(70, 200), 0, 0});
  return {fuzz::join({srcfiles, a, b, triples, ""}),
          fuzz::join({"file=x,lump=../x,offset=0,length=5\nfile=y,lump=a.qls,offset=2147483600,length=99\n", a,
                      b, triples, ""}),
          fuzz::join({srcfiles, "", "", triples, fixtures::lumped_bytes({{"A.QLS", a}})}),
          // A CRLF source whose long line holds markup with no end, and a
          // word at that line's line feed (column 150, past its text).
          fuzz::join({"file=c.qls,lump=a.qls,offset=0,length=400\n",
                      std::string(90, 'x') + "${abc" + std::string(53, 'y') + "\r\nend\r\n", "",
                      words({word(150, 1), 0, 120, word(100, 1), 0, 20}), ""})};
}
