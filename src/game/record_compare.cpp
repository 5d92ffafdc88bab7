/*
 * Compares two files as rows of fixed-size records and gives each row a code, reading both files
 * whole into memory first.
 */
#include "game/record_compare.h"

#include <algorithm>

#include "storage/folders.h"

bool compare_record_files(std::vector<int32_t>& result, const std::string& file_a, const std::string& file_b,
                          int32_t words_per_record, const std::vector<int32_t>* mask) {
  // This is the result that stays when the check below fails, including for a record size of 0 or
  // less, which must not reach the divisions.
  result.assign(1, 0);
  bool ok_a = false, ok_b = false;
  const std::string a = read_file_as_string(file_a, false, ok_a);
  const std::string b = read_file_as_string(file_b, false, ok_b);
  if (!ok_a || !ok_b || words_per_record <= 0) return false;
  const size_t record_bytes = size_t(words_per_record) * 2;
  // Rounds up so that a cut-off last record still counts: with 2 words, or 4 bytes, per record, a
  // 10-byte file has (10 + 3) / 4 = 3 records.
  const size_t records_a = (a.size() + record_bytes - 1) / record_bytes;
  const size_t records_b = (b.size() + record_bytes - 1) / record_bytes;
  // Bytes past the end read as zero, so a cut-off record equals a full one whose remaining bytes
  // are zero.
  auto byte_at = [](const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; };
  result.assign(std::max(records_a, records_b), 0);
  for (size_t r = 0; r < result.size(); ++r) {
    if (r >= records_a) {
      result[r] = -2;
      continue;
    }
    if (r >= records_b) {
      result[r] = 2;
      continue;
    }
    for (size_t w = 0; w < size_t(words_per_record); ++w) {
      // Words beyond the end of a short mask are skipped as if their element were 0.
      if (mask && (w >= mask->size() || (*mask)[w] == 0)) continue;
      const size_t at = r * record_bytes + w * 2;
      if (byte_at(a, at) != byte_at(b, at) || byte_at(a, at + 1) != byte_at(b, at + 1)) {
        result[r] = 1;
        break;
      }
    }
  }
  return true;
}
