// Values of nodes, and the getters and setters of named children.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/errors.h"
#include "core/timers.h"
#include "storage/reload_internal.h"

namespace Reload {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The 99 for anything else is above every base used here, so a digit loop testing for a value
// below its base stops there too.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The text of a string value read as a 32-bit integer: blanks skipped, then
// "&H", "&O" or "&B" and digits of that base, or decimal digits with an
// optional sign; reading stops at the first character that does not fit.
// Digits accumulate with 32-bit wrap-around, so a long number never overflows.
// Sets *prefixed when a base prefix was read.
int32_t text_to_int32(const char* s, size_t len, bool* prefixed = nullptr) {
  size_t i = 0;
  while (i < len && is_blank(s[i])) i++;
  uint32_t value = 0;
  if (prefixed) *prefixed = false;
  if (i + 1 < len && s[i] == '&') {
    // Stays 0 for an unknown letter after "&"; the decimal branch then finds no digit at the "&"
    // and the result is 0.
    int base = 0;
    switch (s[i + 1]) {
      case 'H': case 'h': base = 16; break;
      case 'O': case 'o': base = 8; break;
      case 'B': case 'b': base = 2; break;
    }
    if (base) {
      if (prefixed) *prefixed = true;
      // "&H1F" goes 1, then 1 * 16 + 15 = 31. "&HFFFFFFFF" fills all 32 bits and comes back as -1.
      for (i += 2; i < len && digit_value(s[i]) < base; i++) value = value * base + digit_value(s[i]);
      return static_cast<int32_t>(value);
    }
  }
  bool negative = false;
  if (i < len && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  for (; i < len && s[i] >= '0' && s[i] <= '9'; i++) value = value * 10u + (s[i] - '0');
  // Negated while still unsigned, so "-2147483648" gives the smallest 32-bit integer without
  // signed overflow.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Prefixed numbers take the 32-bit integer route, so "&HFFFFFFFF" reads as -1.0. Otherwise the
// longest decimal number at the start is measured first and only then converted.
double text_to_double(const char* s, size_t len) {
  bool prefixed;
  int32_t as_int = text_to_int32(s, len, &prefixed);
  if (prefixed) return as_int;
  size_t i = 0;
  while (i < len && is_blank(s[i])) i++;
  size_t start = i;
  if (i < len && (s[i] == '-' || s[i] == '+')) i++;
  size_t digits = 0;
  for (; i < len && s[i] >= '0' && s[i] <= '9'; i++) digits++;
  if (i < len && s[i] == '.') {
    for (i++; i < len && s[i] >= '0' && s[i] <= '9'; i++) digits++;
  }
  // Digits on either side of the point count, so ".5" and "5." are numbers, while "-" or "." alone
  // gives 0.
  if (digits == 0) return 0.0;
  if (i < len && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is looked at through a second index and taken only if a digit follows: "2e+"
    // leaves i at the "e" and reads as 2.
    size_t j = i + 1;
    if (j < len && (s[j] == '-' || s[j] == '+')) j++;
    if (j < len && s[j] >= '0' && s[j] <= '9') {
      for (i = j; i < len && s[i] >= '0' && s[i] <= '9'; i++) {
      }
    }
  }
  // Only the matched number goes to strtod, so "inf", "nan" and hex floats
  // are never read; LC_NUMERIC stays "C", so "." is the decimal point.
  std::string number(s + start, i - start);
  return std::strtod(number.c_str(), nullptr);
}

// Nearest integer, halves to even; out of range saturates and NaN gives 0
// (a plain conversion of those would be undefined).
int64_t round_to_int64(double v) {
  if (std::isnan(v)) return 0;
  double r = std::nearbyint(v);
  // The largest 64-bit integer has no exact double; this constant is 2^63, one past the range, so
  // equality must saturate as well.
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// The buffer has one byte more than the text for a closing zero, which strSize does not count. The
// text itself may contain zero bytes.
void set_string(Node* node, const void* bytes, size_t length) {
  // Copied before the old value is freed: bytes may be the node's own.
  char* buf = static_cast<char*>(node->doc->heap.allocate(length + 1, 1));
  if (length) std::memcpy(buf, bytes, length);
  buf[length] = 0;
  SetContentNull(node);
  node->nodeType = rltString;
  node->str = buf;
  node->strSize = static_cast<uint32_t>(length);
}
}  // namespace

// The old value is freed before the new buffer is made, so pointers into it are dead on return.
// The node owns the returned buffer; the caller may fill its length bytes but must leave the
// closing zero.
char* new_string_value(Node* node, size_t length) {
  SetContentNull(node);
  char* buf = static_cast<char*>(node->doc->heap.allocate(length + 1, 1));
  std::memset(buf, 0, length + 1);
  node->nodeType = rltString;
  node->str = buf;
  node->strSize = static_cast<uint32_t>(length);
  return buf;
}

// Sixteen significant digits print 0.1 as "0.1", but some doubles need seventeen, so reading the
// text back can give a slightly different number.
std::string float_text(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16g", value);
  size_t n = std::strlen(buf);
  if (n && buf[n - 1] == '.') buf[--n] = 0;
  return buf;
}

NodeType GetNodeType(Node* node) {
  return node ? static_cast<NodeType>(node->nodeType) : rltNull;
}

std::string NodeName(Node* node) { return node && node->name ? node->name : ""; }

// Text and float values differ in rounding and range: a float 2.7 gives 3, while the text "2.7"
// stops at the point and gives 2. Text also wraps at 32 bits, so "4294967296" gives 0.
int64_t GetInteger(Node* node) {
  if (!node) return 0;
  switch (node->nodeType) {
    case rltInt: return node->num;
    case rltFloat: return round_to_int64(node->flo);
    case rltString: return text_to_int32(node->str, node->strSize);
    default: return 0;
  }
}

double GetFloat(Node* node) {
  if (!node) return 0.0;
  switch (node->nodeType) {
    case rltInt: return static_cast<double>(node->num);
    case rltFloat: return node->flo;
    case rltString: return text_to_double(node->str, node->strSize);
    default: return 0.0;
  }
}

std::string GetString(Node* node) {
  if (!node) return "";
  switch (node->nodeType) {
    case rltNull: return "";
    case rltInt: return std::to_string(node->num);
    case rltFloat: return float_text(node->flo);
    case rltString: return std::string(node->str, node->strSize);
    default: return "Unknown value: " + std::to_string(node->nodeType);
  }
}

// Points into the node's own buffer, not a copy: it is valid only until the value is set, cleared
// or resized. Null for a node that holds no string.
char* GetZString(Node* node) {
  return node && node->nodeType == rltString ? node->str : nullptr;
}

int GetZStringSize(Node* node) {
  return node && node->nodeType == rltString ? static_cast<int>(node->strSize) : 0;
}

void SetContentNull(Node* node) {
  if (!node) return;
  if (node->nodeType == rltString && node->str) {
    // The heap must be given the size it was asked for, so strSize has to match the buffer's
    // length, less the closing zero, whenever str is replaced.
    node->doc->heap.deallocate(node->str, node->strSize + 1u, 1);
  }
  node->nodeType = rltNull;
  node->num = 0;
  node->strSize = 0;
}

void SetContentInteger(Node* node, int64_t value) {
  if (!node) return;
  // Clearing first gives a string's buffer back to the heap; overwriting the type alone would keep
  // those bytes in use until the document goes.
  SetContentNull(node);
  node->nodeType = rltInt;
  node->num = value;
}

void SetContentFloat(Node* node, double value) {
  if (!node) return;
  SetContentNull(node);
  node->nodeType = rltFloat;
  node->flo = value;
}

void SetContentBool(Node* node, bool value) { SetContentInteger(node, value ? 1 : 0); }

void SetContentString(Node* node, std::string_view value) {
  if (node) set_string(node, value.data(), value.size());
}

void SetContentBytes(Node* node, const void* bytes, int length) {
  if (!node) return;
  // A negative length or null bytes gives an empty string value, not a null node.
  if (length < 0 || !bytes) length = 0;
  set_string(node, bytes, static_cast<size_t>(length));
}

// Keeps what fits of the old text and zeroes the rest: "abcd" cut to 2 is "ab", and grown to 6 it
// is followed by two zero bytes and the closing one. The text moves to a new buffer, so earlier
// pointers from GetZString become invalid.
char* ResizeZstring(Node* node, int length) {
  if (!node) return nullptr;
  if (node->nodeType != rltString) {
    showbug("ResizeZstring on non-string");
    return nullptr;
  }
  if (length < 0) length = 0;
  size_t want = static_cast<size_t>(length);
  char* buf = static_cast<char*>(node->doc->heap.allocate(want + 1, 1));
  size_t keep = std::min<size_t>(want, node->strSize);
  if (keep) std::memcpy(buf, node->str, keep);
  std::memset(buf + keep, 0, want + 1 - keep);
  // Freed after the copy and before strSize changes, since the old size is needed here.
  node->doc->heap.deallocate(node->str, node->strSize + 1u, 1);
  node->str = buf;
  node->strSize = static_cast<uint32_t>(want);
  return buf;
}

// The default stands in only for a missing child; a child that exists with a null value gives 0.
int64_t GetChildInteger(Node* node, std::string_view name, int64_t default_value) {
  Node* child = GetChildByName(node, name);
  return child ? GetInteger(child) : default_value;
}

double GetChildFloat(Node* node, std::string_view name, double default_value) {
  Node* child = GetChildByName(node, name);
  return child ? GetFloat(child) : default_value;
}

std::string GetChildString(Node* node, std::string_view name, const std::string& default_value) {
  Node* child = GetChildByName(node, name);
  return child ? GetString(child) : default_value;
}

// Numbers decide the result, not words: the text "true" has no digits and is false. Floats are
// rounded first, so 0.5 goes to 0 and is false, while 0.6 is true.
bool GetChildBool(Node* node, std::string_view name, bool default_value) {
  Node* child = GetChildByName(node, name);
  if (!child) return default_value;
  switch (child->nodeType) {
    case rltInt: return child->num != 0;
    case rltFloat: return round_to_int64(child->flo) != 0;
    case rltString: return text_to_int32(child->str, child->strSize) != 0;
    default: return false;
  }
}

Node* SetChildNode(Node* node, std::string_view name) {
  Node* child = getorcreatechild(node, name);
  // Clears only the value; children below the node stay.
  SetContentNull(child);
  return child;
}

Node* SetChildInteger(Node* node, std::string_view name, int64_t value) {
  Node* child = getorcreatechild(node, name);
  SetContentInteger(child, value);
  return child;
}

Node* SetChildFloat(Node* node, std::string_view name, double value) {
  Node* child = getorcreatechild(node, name);
  SetContentFloat(child, value);
  return child;
}

Node* SetChildString(Node* node, std::string_view name, std::string_view value) {
  Node* child = getorcreatechild(node, name);
  SetContentString(child, value);
  return child;
}

Node* SetChildBool(Node* node, std::string_view name, bool value) {
  Node* child = getorcreatechild(node, name);
  SetContentBool(child, value);
  return child;
}

// The number is the child's value, and its readable form goes in a child of its own named "str",
// so both must be rewritten together when the date changes.
Node* SetChildDateTime(Node* node, std::string_view name, double datetime) {
  Node* child = getorcreatechild(node, name);
  SetContentFloat(child, datetime);
  SetChildString(child, "str", format_date(datetime));
  return child;
}

}  // namespace Reload
