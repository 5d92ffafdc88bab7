// Finding song files, their format codes and signatures, and song names.
#include "backends/music_files.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"

namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The old song lumps are named prefix + "." + song number: an extension
// that reads back as the same text after a round trip through an integer.
bool is_decimal_extension(const std::string& ext) {
  int32_t value = 0;
  return parse_int(ext, value) && std::to_string(value) == ext;
}

struct ExtensionFormat {
  std::string_view ext;
  int32_t format;
};
// In the order the extensions are tested.
constexpr std::array<ExtensionFormat, 12> kExtensions = {{
    {"bam", FORMAT_BAM},   {"mid", FORMAT_MIDI}, {"bmd", FORMAT_MIDI},  {"xm", FORMAT_XM},
    {"it", FORMAT_IT},     {"wav", FORMAT_WAV},  {"ogg", FORMAT_OGG},   {"mp3", FORMAT_MP3},
    {"flac", FORMAT_FLAC}, {"opus", FORMAT_OPUS}, {"s3m", FORMAT_S3M}, {"mod", FORMAT_MOD},
}};

// Whether the file begins with the bytes of magic; false when it cannot be
// opened or is shorter.
bool file_starts_with(const std::string& path, std::string_view magic) {
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) return false;
  std::vector<char> head(magic.size());
  int64_t got = file_read(fnum, 1, head.data(), int64_t(head.size()));
  file_close(fnum);
  return got == int64_t(magic.size()) && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

int32_t music_file_format(const std::string& path) {
  if (!real_isfile(path)) return 0;
  std::string ext = lower(justextension(path));
  if (is_decimal_extension(ext)) return FORMAT_BAM;
  for (const ExtensionFormat& entry : kExtensions)
    if (ext == entry.ext) return entry.format;
  debug("unknown format: " + path + " - " + ext);
  return 0;
}

bool valid_music_file(const std::string& path) {
  switch (music_file_format(path)) {
    case FORMAT_BAM: return file_starts_with(path, "CBMF");
    case FORMAT_MIDI: return file_starts_with(path, "MThd");
    case FORMAT_XM: return file_starts_with(path, "Extended Module: ");
    default: return true;
  }
}

std::string find_music_file(int song) {
  std::string number = std::to_string(song);
  std::string base = add_trailing_slash(workingdir) + "song" + number;
  for (const char* ext : {".ogg", ".flac", ".mp3", ".mod", ".xm", ".s3m", ".it", ".mid", ".bam"}) {
    if (real_isfile(base + ext)) return base + ext;
  }
  std::string lump = game_lump_prefix + "." + number;
  if (real_isfile(lump)) return lump;
  return "";
}

std::string getsongname(int song, bool with_number) {
  if (song < 0) return "-none-";
  // Records of 16 words: a packed name of at most 30 characters.
  std::array<int32_t, 16> record{};
  loadrecord(record, add_trailing_slash(workingdir) + "songdata.bin", 16, song);
  std::string name = read_fixed_string(record, 0, 30);
  if (with_number) return std::to_string(song) + " " + name;
  return name;
}
