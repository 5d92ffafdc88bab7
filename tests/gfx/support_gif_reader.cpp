/*
 * Parses a GIF held in memory into plain structs that a test can compare field by field. read_gif
 * walks the blocks with one Reader, whose position all the reading calls share, so the fields must
 * be read in file order. For an image it joins the data sub-blocks and hands them to decode, which
 * fills in the indices and the code list. Block errors end up in GifFile::error, LZW errors in the
 * error of the image concerned.
 */
#include "support_gif_reader.h"

namespace {

struct Reader {
  const std::string& s;
  size_t pos = 0;
  bool ok() const { return pos <= s.size(); }
  // Past the end this returns -1 and still advances pos, so a short read makes ok() false for
  // good. A pos equal to the size is still ok: every byte was read and none was missed.
  int u8() { return pos < s.size() ? uint8_t(s[pos++]) : (pos++, -1); }
  int u16() {
    const int lo = u8();
    const int hi = u8();
    return lo | (hi << 8);
  }
  std::vector<GifRgb> table(int entries) {
    std::vector<GifRgb> t(static_cast<size_t>(entries));
    for (auto& c : t) {
      c.r = uint8_t(u8());
      c.g = uint8_t(u8());
      c.b = uint8_t(u8());
    }
    return t;
  }
  // A zero length ends the chain, and so does the -1 of a read past the end. A block cut short
  // adds what is there and moves pos beyond the end.
  std::string sub_blocks() {
    std::string data;
    for (int len = u8(); len > 0 && ok(); len = u8()) {
      data += s.substr(pos, size_t(len));
      pos += size_t(len);
    }
    return data;
  }
};

// Decoding as giflib does it: an entry is added for every code after the
// first one following a clear, and the code size grows once the codes read
// since the clear pass 2^size - 2^min_code_size - 2. Reading stops at the
// end code; codes after a complete image are only recorded.
void decode(GifImage& img, const std::string& data) {
  const size_t want = size_t(img.width) * size_t(img.height);
  const uint32_t clear = 1u << img.min_code_size, end = clear + 1;
  std::vector<std::vector<uint8_t>> dict;
  auto reset = [&] {
    // The two extra slots stand for the clear and end codes, so the first added entry gets number
    // clear + 2.
    dict.assign(clear + 2, {});
    for (uint32_t i = 0; i < clear; ++i) dict[i] = {uint8_t(i)};
  };
  reset();
  int size = img.min_code_size + 1;
  uint32_t running = clear + 2;
  size_t bitpos = 0;
  int64_t prev = -1;
  while (true) {
    if (bitpos + size_t(size) > data.size() * 8) {
      img.error = "data ends without end code";
      return;
    }
    uint32_t code = 0;
    for (int i = 0; i < size; ++i, ++bitpos)
      if (uint8_t(data[bitpos / 8]) & (1u << (bitpos % 8))) code |= 1u << i;
    img.codes.push_back({code, size});
    if (code == clear) {
      reset();
      size = img.min_code_size + 1;
      running = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) {
      img.ended = true;
      return;
    }
    // With min_code_size 2, running starts at 6 and size at 3; the third code makes running 9,
    // above 8, so the fourth is read with 4 bits.
    if (running < 4097 && ++running > (1u << size) && size < 12) ++size;
    if (img.indices.size() >= want) continue;   // trailing codes after a full image
    std::vector<uint8_t> entry;
    if (prev < 0) {
      if (code >= clear) {
        img.error = "first code not a colour";
        return;
      }
      entry = dict[code];
    } else {
      if (code < dict.size() && code != clear && code != end) {
        entry = dict[code];
        if (dict.size() < 4096) {
          auto added = dict[size_t(prev)];
          added.push_back(entry[0]);
          dict.push_back(added);
        }
      } else if (code == dict.size() && dict.size() < 4096) {
        // The code names the entry about to be added, so it must be the previous string plus that
        // string's own first index: after {5} it means {5, 5}.
        entry = dict[size_t(prev)];
        entry.push_back(entry[0]);
        dict.push_back(entry);
      } else {
        img.error = "bad code " + std::to_string(code);
        return;
      }
    }
    img.indices.insert(img.indices.end(), entry.begin(), entry.end());
    prev = code;
  }
}

}  // namespace

GifFile read_gif(const std::string& bytes) {
  GifFile g;
  Reader r{bytes};
  g.signature = bytes.substr(0, 6);
  r.pos = 6;
  g.width = r.u16();
  g.height = r.u16();
  g.screen_flags = r.u8();
  r.u8();
  r.u8();
  if (g.screen_flags & 0x80) g.global_table = r.table(1 << ((g.screen_flags & 7) + 1));
  GifImage pending;
  while (r.ok()) {
    const int kind = r.u8();
    if (kind == 0x3B) {
      g.trailer = true;
      break;
    }
    if (kind == 0x21) {
      const int label = r.u8();
      if (label == 0xF9) {
        r.u8();   // block size
        g.control_flag_offsets.push_back(r.pos);
        pending.control_flags = r.u8();
        pending.delay = r.u16();
        pending.transparent_index = r.u8();
        r.u8();   // terminator
      } else {
        const std::string data = r.sub_blocks();
        if (label == 0xFF && data.substr(0, 11) == "NETSCAPE2.0") g.loops = true;
      }
      continue;
    }
    // A file that stops right after a complete block also lands here, with kind -1.
    if (kind != 0x2C) {
      g.error = "unexpected block " + std::to_string(kind);
      return g;
    }
    GifImage img = pending;
    // Control values apply to one image only, so the next one starts from the defaults again.
    pending = GifImage{};
    img.left = r.u16();
    img.top = r.u16();
    img.width = r.u16();
    img.height = r.u16();
    const int flags = r.u8();
    img.local_table = flags & 0x80;
    if (img.local_table) {
      img.local_bits = (flags & 7) + 1;
      img.table = r.table(1 << img.local_bits);
    }
    img.min_code_size = r.u8();
    decode(img, r.sub_blocks());
    g.images.push_back(std::move(img));
  }
  if (!r.ok()) g.error = "file ends early";
  return g;
}
