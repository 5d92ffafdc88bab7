// Sprite conversion and the old password forms.
#include "gamedata/upgrade_steps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/array_convert.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"  // gen
#include "core/strutil.h"         // rotate_ascii
#include "core/timers.h"
#include "gamedata/palettes.h"  // load_default_palettes
#include "gfx/frame.h"
#include "gfx/palette.h"  // graphics_file
#include "gfx/rgfx.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// Records a count word can describe (the words are 16-bit in the file).
constexpr int32_t kMaxRecords = 32768;

// Builds the root every converter here starts from: a version child of 1 and an empty spritesets
// child. The caller owns the document and must release it with FreeDocument once it is written.
Reload::Doc* new_rgfx_document() {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rgfx");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode_int(root, "version", 1);
  Reload::appendchildnode(root, "spritesets");
  return doc;
}

// A file that cannot be opened gives 0, the same as an empty one, so callers cannot tell the two
// apart.
int64_t file_size(const std::string& path) {
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return 0;
  const int64_t length = file_length(fh);
  file_close(fh);
  return std::max<int64_t>(length, 0);
}

std::string ms_since(double start) {
  return std::to_string(std::lround((timer_seconds() - start) * 1000));
}

// Writes doc (through a temporary file) and logs how long both halves took.
void write_converted(Reload::Doc* doc, const std::string& destination, const std::string& what,
                     double read_start) {
  // Taken before write_start, so the time spent writing is not counted as reading.
  const std::string reading = ms_since(read_start);
  const double write_start = timer_seconds();
  // A failed write is only logged; the timing line still follows and the caller still frees doc.
  if (!Reload::SerializeBin(destination, doc))
    debugerror("Could not write " + destination);
  debugline("Read and converted " + what + " in " + reading + "ms, wrote in " +
            ms_since(write_start) + "ms");
}

// gen(index) within 0..max, for counts and indices read from the game.
int gen_clamped(int index, int max) { return std::clamp(gen[size_t(index)], 0, max); }

}  // namespace

void convert_mxs_to_rgfx(const std::string& source, const std::string& destination,
                         int32_t sprite_type) {
  const double start = timer_seconds();
  const int64_t length = file_size(source);
  // Adding half a page before dividing rounds to the nearest page: 160000 bytes give 192000 /
  // 64000 = 3 records, 159999 give 2. The lower limit of 1 means that even an empty or missing
  // lump yields one record.
  const int64_t records = std::clamp<int64_t>(
      (length + MXS_PAGE_BYTES / 2) / MXS_PAGE_BYTES, 1, kMaxRecords);
  Reload::Doc* doc = new_rgfx_document();
  for (int32_t record = 0; record < records; ++record) {
    Frame* page = frame_load_mxs(source, record);
    // A blank page stands in so that the document still has a set under this record number and
    // later backdrops keep theirs.
    if (!page) page = frame_new(320, 200, 1, true);
    if (!page) continue;
    spriteset_for_frame(page);
    rgfx_save_spriteset(doc, page, sprite_type, record, -2);  // -2: no default palette
    frame_unload(&page);
  }
  write_converted(doc, destination, source, start);
  Reload::FreeDocument(doc);
}

void convert_pt_to_rgfx(int32_t sprite_type) {
  if (!valid_sprite_type(sprite_type) || sprite_type < sprTypeHero) {
    debug_at_level(errShowBug, "convert_pt_to_rgfx: bad sprite type " + std::to_string(sprite_type));
    return;
  }
  const double start = timer_seconds();
  int32_t first = sprite_type, last = sprite_type;
  if (sprite_type == sprTypeEnemy) {
    first = sprTypeSmallEnemy;
    last = sprTypeLargeEnemy;
  }
  // Every source is checked before the document is made or gen(220) touched, so a refused call
  // leaves both the files and the general data as they were.
  for (int32_t source = first; source <= last; ++source) {
    if (isfile(graphics_file(rgfx_filename(source)))) {
      showbug("Can't convert PT" + std::to_string(source) + ": already done");
      return;
    }
  }
  Reload::Doc* doc = new_rgfx_document();
  if (sprite_type == sprTypeEnemy) gen[220] = -1;
  for (int32_t source = first; source <= last; ++source) {
    const SpriteTypeInfo& info = sprite_type_info(source);
    // A negative result means the type has no records, and the loop moves on to the next source.
    const int32_t highest = std::min(sprite_type_max_record(info), kMaxRecords - 1);
    if (highest < 0) continue;
    // Records for which no default palette is loaded keep -1.
    std::vector<int32_t> palettes(size_t(highest) + 1, -1);
    load_default_palettes(source, palettes);
    for (int32_t record = 0; record <= highest; ++record) {
      Frame* frames = frame_load_uncached(source, record);
      if (!frames) continue;
      rgfx_save_spriteset(doc, frames, source, record, palettes[size_t(record)]);
      frame_unload(&frames);
    }
  }
  write_converted(doc, graphics_file(rgfx_filename(sprite_type)),
                  ".pt" + std::to_string(first) + "-.pt" + std::to_string(last), start);
  Reload::FreeDocument(doc);
}

// Each character is one word with the shift added, wrapped at 256. With a shift of 3, the word 70
// gives 67 ('C') and the word 1 gives 254.
std::string read_password_v1() {
  std::string password;
  // Characters are words 5 up; the length cannot reach past the general data.
  const int length = gen_clamped(99, int(gen.size()) - 5);
  // Masking to 0..255 keeps word - shift + 256 above zero, so the remainder is never negative.
  const int shift = gen[98] & 0xFF;
  for (int i = 1; i <= length; ++i) {
    const int32_t word = gen[size_t(4 + i)];
    // Words that cannot be a byte are dropped, so the result can be shorter than the stored
    // length.
    if (word < 0 || word > 255) continue;
    password += char((word - shift + 256) % 256);
  }
  return password;
}

// The password's bits are scattered: bit i lies at the position named by gen(200 + i), counted
// from the start of gen(199). They are gathered in order, packed into bytes and rotated back.
std::string read_password_v2() {
  // Bit positions are words 200 up, so at most 300 bits.
  const int last_bit = gen_clamped(94, int(gen.size()) - 201);
  // One element for each 16 bits: a last bit of 15 needs one, 16 needs two.
  std::vector<int32_t> scratch(size_t(last_bit / 16 + 1), 0);
  for (int i = 0; i <= last_bit; ++i)
    setbit(scratch, 0, i, readbit(gen, 199, gen[size_t(200 + i)]));
  std::string bytes(size_t((last_bit + 1) / 8), '\0');
  // scratch packs 16 bits per element, two characters each, low byte first.
  array2str(scratch, 0, bytes);
  return rotate_ascii(bytes, -gen[93]);
}

// Bytes 14 to 30 of the general data, which are words 7 to 15, hold 17 rotated characters.
std::string read_password_v3() {
  std::string stored(17, '\0');
  array2str(gen, 14, stored);
  std::string password;
  // Control characters are filtered after the rotation is undone, since only then do they show as
  // such. The unsigned cast keeps characters above 127, which are negative where char is signed.
  for (char c : rotate_ascii(stored, -gen[6]))
    if ((unsigned char)c > 31) password += c;
  return password;
}
