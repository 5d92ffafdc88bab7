// Small writers of record fields: names packed into record words or written
// into open files, byte grids, writable copies, element damage nodes, enemy
// names and the edit password.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/needs_gamedata.h"  // gen, getfixbit, EnemyDef
#include "core/os.h"              // change_file_attributes
#include "core/random.h"
#include "core/strutil.h"         // str2array
#include "storage/filelayer.h"
#include "storage/records.h"
#include "storage/reload.h"

namespace {

// Stores into buf[at] when it lies inside buf; a field that does not fit is
// a caller's bug, reported once per call.
class FieldWriter {
 public:
  FieldWriter(std::span<int32_t> buf, const char* who) : buf_(buf), who_(who) {}
  void set(int64_t at, int32_t value) {
    if (at >= 0 && at < int64_t(buf_.size())) {
      buf_[size_t(at)] = value;
    } else if (!reported_) {
      reported_ = true;
      debug_at_level(errShowBug, std::string(who_) + ": field does not fit in a " +
                                     std::to_string(buf_.size()) + " element array");
    }
  }

 private:
  std::span<int32_t> buf_;
  const char* who_;
  bool reported_ = false;
};

void write_word(int fnum, int32_t value) {
  uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
  file_write(fnum, 0, bytes, 2);
}

}  // namespace

void string_to_record_chars(const std::string& text, std::span<int32_t> buf, int index, int maxlen,
                            int gap) {
  FieldWriter out(buf, "string_to_record_chars");
  int len = std::min<int>(int(text.size()), std::max(maxlen, 0));
  out.set(index, len);
  for (int i = 0; i < maxlen; i++) {
    int32_t c = i < len ? int32_t((unsigned char)text[size_t(i)]) : 0;
    out.set(int64_t(index) + 1 + gap + i, c);
  }
}

void string_to_record_pairs(const std::string& text, std::span<int32_t> buf, int index, int bytes) {
  FieldWriter out(buf, "string_to_record_pairs");
  int len = std::min<int>(int(text.size()), std::max(bytes, 0));
  out.set(index, len);
  auto byte_at = [&](int i) { return i < len ? uint32_t((unsigned char)text[size_t(i)]) : 0u; };
  for (int w = 0; w < (bytes + 1) / 2; w++) {
    uint32_t word = byte_at(2 * w) | (byte_at(2 * w + 1) << 8);
    // Sign-extended like a word read by loadrecord.
    out.set(int64_t(index) + 1 + w, int16_t(uint16_t(word)));
  }
}

void write_fixed_string(int fnum, int maxlen, const std::string& text) {
  maxlen = std::max(maxlen, 0);
  size_t len = std::min(text.size(), size_t(maxlen));
  write_word(fnum, int32_t(len));
  std::vector<char> bytes(size_t(maxlen), 0);
  std::copy_n(text.begin(), len, bytes.begin());
  file_write(fnum, 0, bytes.data(), int64_t(bytes.size()));
}

void write_fixed_string16(int fnum, int maxlen, const std::string& text) {
  maxlen = std::max(maxlen, 0);
  size_t len = std::min(text.size(), size_t(maxlen));
  write_word(fnum, int32_t(len));
  std::vector<uint8_t> bytes(size_t(maxlen) * 2, 0);
  for (size_t i = 0; i < len; i++) bytes[2 * i] = (unsigned char)text[i];
  file_write(fnum, 0, bytes.data(), int64_t(bytes.size()));
}

void writeblock(uint8_t* cells, int wide, int high, int x, int y, int value) {
  if (!cells || x < 0 || y < 0 || x >= wide || y >= high) {
    report_once(errShowBug, "illegal writeblock call " + std::to_string(x) + " " +
                                std::to_string(y) + " " + std::to_string(value));
    return;
  }
  cells[size_t(x) + size_t(y) * size_t(wide)] = uint8_t(value);
}

bool copy_file_writable(const std::string& source, const std::string& destination) {
  if (!copyfile(source, destination)) return false;
  return change_file_attributes(destination, 1) != 0;
}

Reload::Node* save_element_damage_nodes(Reload::Node* parent, const std::string& name,
                                        std::span<const float> damages) {
  Reload::Node* node = Reload::SetChildNode(parent, name);
  int elements = gen.size() > 89 ? gen[89] : 0;
  for (int e = 0; e < elements && size_t(e) < damages.size(); e++) {
    double multiplier = damages[size_t(e)];
    if (std::floor(multiplier * 10000) == 10000) continue;
    Reload::Node* element = Reload::appendchildnode(node, "element", e);
    Reload::SetChildFloat(element, "damage", multiplier);
  }
  return node;
}

void writeenemyname(int id, const std::string& name, int source) {
  if (!getfixbit(4) || !getfixbit(18)) {
    debug_at_level(errShowBug, "WRITEENEMYNAME: doesn't support obsolete .rpgs");
    return;
  }
  EnemyDef enemy;
  load_enemy_data(enemy, id, source);
  enemy.name = name;
  store_enemy_data(enemy, id, source);
}

namespace {

// Only the editor checks the password; the player just has to keep the
// fields in their current form. 9 bits of a running hash, bit 9 marking
// that a password is set.
int32_t edit_password_check_value(const std::string& password) {
  if (password.empty()) return 0;
  uint32_t hash = 0;
  for (unsigned char c : password) hash = (hash * 3 + uint32_t(c) * 31) & 0xFFFF;
  return int32_t((hash & 0x1FF) | 0x200);
}

}  // namespace

void store_edit_password(const std::string& password) {
  gen[5] = 257;   // the storage version of the password fields
  gen[6] = 0;
  gen[92] = edit_password_check_value(password);
  // The old forms kept the password itself here; overwrite it.
  std::string filler(17, '\0');
  if (!password.empty()) {
    for (char& c : filler) c = char(random_below(254));
  }
  str2array(filler, std::span<int32_t>(gen), 14);
}
