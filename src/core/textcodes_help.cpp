// "{{" name "}}" templates of help files, and the natural order of names.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/debuglog.h"
#include "core/needs_storage.h"
#include "core/textcodes.h"

namespace {

// Expands templates in help texts and orders names with numbers in them, two jobs that share no
// state. The expansion rescans each inserted text, so a template that includes itself would never
// finish; the two limits here end it. The comparison walks both names together and takes a whole
// run of digits as one step where it can.
constexpr int max_template_replacements = 50;
constexpr size_t max_expanded_help_length = 1000000;

// Only plain names may name a template file: no separators or wildcards.
bool template_name_ok(const std::string& name) {
  constexpr std::string_view extra = " -.:_+%;?=&'";
  // The c < 128 test keeps letters that only some locales know out of the name. An empty name
  // passes.
  for (char ch : name) {
    unsigned char c = (unsigned char)ch;
    if (c < 128 && std::isalnum(c)) continue;
    if (extra.find(ch) != std::string_view::npos) continue;
    return false;
  }
  return true;
}

// A run of decimal digits from pos; saturated when it does not fit 64 bits.
uint64_t read_number(const std::string& text, size_t& pos, bool& saturated) {
  uint64_t value = 0;
  saturated = false;
  for (; pos < text.size() && std::isdigit((unsigned char)text[pos]); pos++) {
    unsigned digit = unsigned(text[pos] - '0');
    // The overflow test is rearranged so that it cannot overflow itself. Once saturated, value
    // stays above the bound, so the remaining digits are consumed without changing it.
    if (value > (UINT64_MAX - digit) / 10) {
      value = UINT64_MAX;
      saturated = true;
    } else if (!saturated) {
      value = value * 10 + digit;
    }
  }
  return value;
}

bool nonzero_digit(unsigned char c) { return c >= '1' && c <= '9'; }

}  // namespace

void expand_help_templates(std::string& help_text, const std::string& help_name) {
  int replacements = 0;
  size_t pos = 0;
  while (true) {
    size_t start = help_text.find("{{", pos);
    if (start == std::string::npos) return;
    size_t end = help_text.find("}}", start + 2);
    if (end == std::string::npos) return;
    std::string name = help_text.substr(start + 2, end - start - 2);
    // Set before the checks, so a refused or unknown name stays in the text and the search goes on
    // behind it.
    pos = end + 2;
    if (!template_name_ok(name)) continue;
    bool found = false;
    std::string contents = load_help_file("template_" + name, found);
    if (!found) continue;
    while (!contents.empty() && contents.back() == '\n') contents.pop_back();
    help_text = help_text.substr(0, start) + contents + help_text.substr(end + 2);
    // The inserted text may hold templates of its own.
    pos = start;
    replacements++;
    // Tested after the replacement, so the fiftieth one is kept, and the report appears even if no
    // template is left.
    if (replacements >= max_template_replacements ||
        help_text.size() > max_expanded_help_length) {
      debug("Excessive replacements or length expanding help file " + help_name);
      return;
    }
  }
}

int natural_compare(const std::string& a, const std::string& b, bool ignore_case) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[j];
    // Both runs must start with 1 to 9, so a leading zero is compared as a character: "a01" sorts
    // before "a1".
    if (nonzero_digit(ca) && nonzero_digit(cb)) {
      // Scanning uses copies, so i and j still stand on the first digits if a number saturates and
      // the characters decide.
      size_t end_a = i, end_b = j;
      bool sat_a = false, sat_b = false;
      uint64_t va = read_number(a, end_a, sat_a);
      uint64_t vb = read_number(b, end_b, sat_b);
      if (!sat_a && !sat_b) {
        // Without leading zeros, equal values mean identical digits, so both runs can be skipped
        // whole.
        if (va != vb) return va < vb ? -1 : 1;
        i = end_a;
        j = end_b;
        continue;
      }
      // Too long to read as numbers: fall back to the characters.
    }
    if (ignore_case) {
      ca = (unsigned char)std::tolower(ca);
      cb = (unsigned char)std::tolower(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    i++;
    j++;
  }
  // Here one name is a prefix of the other or both are used up; the shorter sorts first, "file"
  // before "file2".
  bool a_done = i >= a.size(), b_done = j >= b.size();
  if (a_done && b_done) return 0;
  return a_done ? -1 : 1;
}
