// Master palettes: the built-in one, a game's "palettes.bin" (or its old
// ".mas" lump), and the default 16-colour palette numbers of sprites.
#include "gamedata/palettes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "gamedata/working_files.h"
#include "storage/filelayer.h"
#include "storage/folders.h"   // workingdir, finddatadir
#include "storage/records.h"   // bload_array

// Column 0 of each row of 16 is a grey ramp, columns 1 to 15 a ramp of one
// hue from dark to light.
const int32_t builtin_master_palette_rgb[256] = {
    // 0
    0x000000, 0x232222, 0x312F2B, 0x3F3B34, 0x4C483C, 0x5D5747, 0x716A54, 0x857C61,
    0x9A8F6D, 0xAFA277, 0xC4B581, 0xD8C68B, 0xEAD694, 0xFDBC3B, 0xFC9D47, 0xFA7D53,
    // 16
    0x0D0F0D, 0x121111, 0x2A2426, 0x41323B, 0x583D51, 0x6F456D, 0x81577B, 0x916684,
    0xA2778D, 0xB28997, 0xC39CA3, 0xD3B0B0, 0xE3C9C4, 0xEEDCD6, 0xF4E7E4, 0xFAF3F3,
    // 32
    0x1F221E, 0x0C0E1C, 0x1C203E, 0x2A305E, 0x39407D, 0x495198, 0x5962B1, 0x6975C4,
    0x8084D0, 0x9793DD, 0xAEA2EA, 0xC1B8F1, 0xD3CEF7, 0xE2DFFC, 0xECEBFF, 0xF6F6FF,
    // 48
    0x2F342E, 0x15091C, 0x2B1239, 0x411B56, 0x562473, 0x6C2D90, 0x8236AC, 0x9740C9,
    0xAD49E6, 0xC154FF, 0xCB68FF, 0xD57CFF, 0xDF90FF, 0xE9A4FF, 0xF2B8FF, 0xFCCCFF,
    // 64
    0x40463E, 0x060E27, 0x0E2059, 0x153289, 0x1B45AE, 0x1E5DC0, 0x2179D3, 0x2294DD,
    0x24B0E6, 0x25CEF0, 0x27EEF9, 0x3DFFFA, 0x75FFFB, 0xA3FFFC, 0xC4FFFD, 0xE4FFFE,
    // 80
    0x4F595A, 0x170000, 0x340000, 0x500000, 0x6B0000, 0x870000, 0xA30000, 0xBF0000,
    0xDC2D2D, 0xFA5F5F, 0xFF7F7F, 0xFF9D9D, 0xFFB9B9, 0xFFD0D0, 0xFFE1E1, 0xFFF1F1,
    // 96
    0x5F6B75, 0x140F00, 0x2D2200, 0x463400, 0x5E4600, 0x765800, 0x8E6B00, 0xA67D00,
    0xBF8F00, 0xD7A100, 0xEFB300, 0xFFC70D, 0xFFDD30, 0xFFEF4D, 0xFFFC62, 0xFFFFB4,
    // 112
    0x707D8F, 0x140614, 0x2E0F2E, 0x471747, 0x5F1F5F, 0x782878, 0x913091, 0xAB3CA2,
    0xC74AB0, 0xE358BE, 0xFF67CC, 0xFF8AD8, 0xFFACE3, 0xFFC7EC, 0xFFDBF3, 0xFFEFF9,
    // 128
    0x898CA0, 0x1B0904, 0x3D150A, 0x5A2419, 0x76352C, 0x91463F, 0xAC5752, 0xBF6666,
    0xD17579, 0xE4848C, 0xF693A0, 0xFFA8B5, 0xFFC2CB, 0xFFD7DD, 0xFFE7EA, 0xFFF6F7,
    // 144
    0xA19CB0, 0x080B0E, 0x121921, 0x1B2733, 0x363B45, 0x4D484B, 0x61504B, 0x75584B,
    0x89614B, 0x9E694B, 0xB1774F, 0xC38C56, 0xD3A560, 0xDFC171, 0xE8D67D, 0xF1EA89,
    // 160
    0xBAABC1, 0x091207, 0x162911, 0x20411C, 0x285B2A, 0x45692A, 0x647729, 0x7B8639,
    0x90964E, 0xA2A860, 0xAFBE6C, 0xBDD379, 0xC9E784, 0xD3F88E, 0xDFFFA7, 0xF1FFD8,
    // 176
    0xCCBDD0, 0x0F0F0F, 0x232221, 0x363331, 0x494D3C, 0x436443, 0x4F7A54, 0x5A8F67,
    0x64A57D, 0x6DBA96, 0x76CFB1, 0x7DE5D0, 0x84F9F1, 0xA4FFFB, 0xC4FFFC, 0xE5FFFE,
    // 192
    0xDAD0DD, 0x161010, 0x322524, 0x4D3836, 0x6A4C44, 0x836052, 0x9A7360, 0xAF846C,
    0xC29478, 0xD4A484, 0xE1B494, 0xEDC2A2, 0xF6D2B6, 0xF9E2CF, 0xFBECE1, 0xFDF7F2,
    // 208
    0xE6E0E8, 0x0B230B, 0x0E300E, 0x123D12, 0x154C15, 0x196119, 0x1E771E, 0x228B22,
    0x379F37, 0x3CB23A, 0x44C53D, 0x65D95D, 0x6BEB61, 0x98FA90, 0xCCFFCA, 0xE5FFE9,
    // 224
    0xEFEBF0, 0x180B09, 0x371916, 0x52281E, 0x6B3824, 0x84492A, 0x9E5A30, 0xB56E24,
    0xCD8316, 0xDF9814, 0xE6AD33, 0xECC253, 0xF3D773, 0xF7E69A, 0xFAEFBE, 0xFCF7E2,
    // 240
    0xFFFFFF, 0x000000, 0x001D48, 0x002C6F, 0x003B95, 0x004BBC, 0x005AE2, 0x076DFF,
    0x258BFF, 0x43A9FF, 0x61C7FF, 0x85D6FF, 0xA8E2FF, 0xC5EBFF, 0xDAF2FF, 0xEEF9FF,
};

namespace {

// Offsets count from 0 while file_read counts from 1, hence the + 1. The buffer starts as zeros,
// so a negative offset gives 0, as do bytes the file doesn't have. The low byte comes first and
// the result is signed: bytes FF FF give -1, bytes 05 00 give 5.
int32_t read_int16_at(int fh, int64_t offset) {
  uint8_t b[2] = {0, 0};
  if (offset >= 0) file_read(fh, offset + 1, b, 2);
  return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

}  // namespace

// RGBcolor is filled in the order blue, green, red, alpha, so the lowest byte of the table entry
// goes first. Entry 13, 0xFDBC3B, becomes blue 0x3B, green 0xBC, red 0xFD. Alpha is 0 here,
// whereas loadpalette and convert_vga_palette give 255.
void default_master_palette(RGBcolor pal[256]) {
  for (int i = 0; i < 256; ++i) {
    const int32_t rgb = builtin_master_palette_rgb[i];
    pal[i] = RGBcolor{uint8_t(rgb & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t((rgb >> 16) & 0xFF),
                      0};
  }
}

// Entry i takes its red, green and blue from words 3i, 3i + 1 and 3i + 2. The source may be
// shorter than 768 words; what it lacks reads as 0.
void convert_vga_palette(std::span<const int32_t> source, RGBcolor pal[256]) {
  auto level = [&](size_t i) -> uint8_t {
    const int32_t v = i < source.size() ? source[i] : 0;
    // Zero is kept apart so that black stays black; the formula alone would make it 3. Otherwise 1
    // becomes 7 and 63 becomes 255, and the clamp holds values outside that range within a byte.
    return v == 0 ? 0 : uint8_t(std::clamp(v * 4 + 3, 0, 255));
  };
  for (size_t i = 0; i < 256; ++i) {
    pal[i] = RGBcolor{level(i * 3 + 2), level(i * 3 + 1), level(i * 3), 255};
  }
}

// Fills all 256 entries on either path: from record palnum of "palettes.bin" when that file opens,
// else from the single old palette, where palnum no longer matters.
void loadpalette(RGBcolor pal[256], int palnum) {
  if (palnum < 0) {
    debug("loadpalette: invalid palnum " + std::to_string(palnum));
    palnum = 0;
  }
  int fh = 0;
  if (OPENFILE(working_file("palettes.bin"), FOR_BINARY | ACCESS_READ, fh) == FILE_OK) {
    // The file describes its own layout: the first two words are the length of the header and of
    // one record, so neither is fixed here.
    const int32_t header_length = read_int16_at(fh, 0);
    const int32_t record_length = read_int16_at(fh, 2);
    uint8_t rgb[768] = {};
    // Worked in 64 bits so that a large palnum cannot overflow. With a header of 4 and records of
    // 768 bytes, palette 2 starts at 4 + 2 * 768 = 1540.
    const int64_t offset = int64_t(header_length) + int64_t(palnum) * record_length;
    // A record past the end of the file (or before its start) reads as black.
    if (offset >= 0) file_read(fh, offset + 1, rgb, sizeof rgb);
    // Stored triples run red, green, blue, the reverse of the RGBcolor order, so the indexes count
    // down.
    for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3], 255};
    lazyclose(fh);
    return;
  }
  // Games older than "palettes.bin" have one palette, in the ".mas" lump.
  const std::string mas = game_lump_prefix + ".mas";
  // Starts as 768 zeros, which convert to black.
  std::vector<int32_t> words(768, 0);
  bload_array(mas, words, "master palette missing from " + mas);
  convert_vga_palette(words, pal);
}

// The answer -1 covers a bad type, a negative record, a missing folder and a file that does not
// open, but a stored word of -1 looks the same, so callers cannot tell these apart. Only a bad
// type is logged.
int getdefaultpal(int sprite_type, int record) {
  if (sprite_type < 0 || sprite_type > 8) {
    debug_at_level(errBug, "getdefaultpal: bad fileset " + std::to_string(sprite_type));
    return -1;
  }
  if (record < 0) return -1;
  const std::string name = "defpal" + std::to_string(sprite_type) + ".bin";
  std::string path;
  // An empty prefix means there are no game lumps to read from, so the file of the same name in
  // the "defaultgfx" data folder is used instead.
  if (!game_lump_prefix.empty()) {
    path = working_file(name);
  } else {
    const std::string folder = finddatadir("defaultgfx", false);
    if (folder.empty()) return -1;
    path = path_in_folder(folder, name);
  }
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return -1;
  // A record beyond the end of the file reads as palette 0.
  const int32_t pal = read_int16_at(fh, 2 * int64_t(record));
  lazyclose(fh);
  return pal;
}
