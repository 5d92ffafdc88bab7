// The "RELD" binary format: reading documents (whole or lazily) and writing
// them. Layout: "RELD", version byte 1, u32 header size 13, u32 offset of the
// string table, the root node, then the string table. A node is a u32 size
// of what follows, a varint name index, a type byte and value, a varint
// child count and the children. All integers are little-endian.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intern.h"
#include "core/timers.h"
#include "storage/reload_internal.h"

namespace Reload {

namespace {
// The reader's reports: the error screen, neither fatal nor a bug.
constexpr int kReadErrorLevel = 6;
constexpr int kHeaderSize = 13;
// What readers may build from a file's nodes (DrawFromAllowance in reload.h):
// room for three extra-data vectors of the largest size, and more for a
// larger file.
constexpr int64_t kAllowanceBase = int64_t(64) << 20;
constexpr int64_t kAllowancePerByte = 16;
// 6 bits in the first byte and 7 in each further one cover 64 bits in 10.
constexpr int kMaxVarintBytes = 10;

void read_error(const std::string& message) { report_error_popup(message, kReadErrorLevel); }

// What the reader knows while it walks a file.
struct Reader {
  io::InFile* vf;
  Doc* doc;
  bool corrupt = false;  // a report was made; the load fails

  void fail(const std::string& what) {
    if (!corrupt) read_error(doc->name + " corrupt: " + what);
    corrupt = true;
  }

  // A short read leaves the missing bytes 0.
  uint64_t read_le(int bytes) {
    if (const uint8_t* p = io::peek(vf, static_cast<size_t>(bytes))) {
      uint64_t v = 0;
      for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
      vf->position += static_cast<uint64_t>(bytes);
      return v;
    }
    uint8_t buf[8] = {};
    io::read(vf, buf, bytes);
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | buf[i];
    return v;
  }

  // End of file anywhere in a varint gives 0.
  int64_t varint() {
    // One- and two-byte varints (names, counts, short strings) are nearly
    // all of them: read those straight from the window.
    if (const uint8_t* p = io::peek(vf, 2)) {
      const uint8_t b = p[0];
      if (!(b & 0x80)) {
        vf->position += 1;
        const uint64_t magnitude = b & 0x3F;
        return static_cast<int64_t>(b & 0x40 ? ~magnitude : magnitude);
      }
      if (!(p[1] & 0x80)) {
        vf->position += 2;
        const uint64_t magnitude = (b & 0x3F) | uint64_t(p[1]) << 6;
        return static_cast<int64_t>(b & 0x40 ? ~magnitude : magnitude);
      }
    }
    return varint_long();
  }

  __attribute__((noinline)) int64_t varint_long() {
    // From the window when the longest varint fits there; the same steps.
    if (const uint8_t* p = io::peek(vf, kMaxVarintBytes)) {
      uint8_t b = p[0];
      bool negative = b & 0x40;
      uint64_t magnitude = b & 0x3F;
      int shift = 6;
      int count = 1;
      for (; b & 0x80; count++) {
        if (count == kMaxVarintBytes) {
          vf->position += static_cast<uint64_t>(count);
          fail("varint longer than 10 bytes");
          return 0;
        }
        b = p[count];
        if (shift < 64) magnitude |= static_cast<uint64_t>(b & 0x7F) << shift;
        shift += 7;
      }
      vf->position += static_cast<uint64_t>(count);
      return static_cast<int64_t>(negative ? ~magnitude : magnitude);
    }
    uint8_t b;
    if (io::read(vf, &b, 1) != 1) return 0;
    bool negative = b & 0x40;
    uint64_t magnitude = b & 0x3F;
    int shift = 6;
    for (int count = 1; b & 0x80; count++) {
      if (count == kMaxVarintBytes) {
        fail("varint longer than 10 bytes");
        return 0;
      }
      if (io::read(vf, &b, 1) != 1) return 0;
      if (shift < 64) magnitude |= static_cast<uint64_t>(b & 0x7F) << shift;
      shift += 7;
    }
    return static_cast<int64_t>(negative ? ~magnitude : magnitude);
  }

  // Bytes from the current position to limit, but never past the file's end.
  int64_t left_before(uint64_t limit) const {
    uint64_t end = std::min(limit, io::size(vf));
    uint64_t pos = io::tell(vf);
    return end > pos ? static_cast<int64_t>(end - pos) : 0;
  }
};

std::string file_error(const std::string& filename, const std::string& what) {
  return "Couldn't load " + filename + ": " + what;
}

// The node is fresh from read_node_fields, so there is no old value to free.
inline void fresh_integer(Node* node, int64_t value) {
  node->nodeType = rltInt;
  node->num = value;
}

// Reads the fresh node's value; false when the type code is unknown.
bool load_value(Reader& r, Node* node, uint64_t node_end) {
  uint8_t code;
  // End of file reads as 255, an unknown type, so a truncated file never
  // yields phantom nodes.
  if (io::read(r.vf, &code, 1) != 1) code = 255;
  switch (code) {
    case 0: return true;
    case 1: fresh_integer(node, static_cast<int8_t>(r.read_le(1))); return true;
    case 2: fresh_integer(node, static_cast<int16_t>(r.read_le(2))); return true;
    case 3: fresh_integer(node, static_cast<int32_t>(r.read_le(4))); return true;
    case 4: fresh_integer(node, static_cast<int64_t>(r.read_le(8))); return true;
    case 5: {
      uint64_t bits = r.read_le(8);
      double v;
      std::memcpy(&v, &bits, sizeof v);
      node->nodeType = rltFloat;
      node->flo = v;
      return true;
    }
    case 6: {
      int64_t length = r.varint();
      if (r.corrupt) return false;
      if (length < 0 || length > r.left_before(node_end)) {
        r.fail("string length " + std::to_string(length) + " beyond the end of its node");
        return false;
      }
      char* bytes = new_string_value(node, static_cast<size_t>(length));
      io::read(r.vf, bytes, static_cast<size_t>(length));
      return true;
    }
    default:
      r.fail("unknown node type " + std::to_string(code));
      return false;
  }
}

// A node whose own fields are read and whose children are still to come.
struct Pending {
  Node* node;
  uint64_t start;      // position after the size field
  uint64_t size;       // bytes that follow the size field
  int64_t children;    // still to read
};

// The most a node's fields take before a string's bytes: size, name,
// type, an eight-byte value or a string's length, and the child count.
constexpr size_t kLongestFields = 4 + kMaxVarintBytes + 1 + 8 + kMaxVarintBytes;

// A varint from bytes known to be there; false for one longer than ten bytes.
inline bool take_varint(const uint8_t*& p, int64_t& value) {
  uint8_t b = *p++;
  const bool negative = b & 0x40;
  uint64_t magnitude = b & 0x3F;
  if (b & 0x80) {
    int shift = 6;
    int count = 1;
    do {
      if (count++ == kMaxVarintBytes) return false;
      b = *p++;
      if (shift < 64) magnitude |= static_cast<uint64_t>(b & 0x7F) << shift;
      shift += 7;
    } while (b & 0x80);
  }
  value = static_cast<int64_t>(negative ? ~magnitude : magnitude);
  return true;
}

inline uint64_t take_le(const uint8_t*& p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
  p += bytes;
  return v;
}

// The common case of read_node_fields: all of the node's fields are in the
// window and sound. Nothing is touched unless it is, and the slow path then
// reads the node again and reports what is wrong.
Node* read_node_fields_fast(Reader& r, Pending& out) {
  io::InFile* vf = r.vf;
  const uint8_t* const start = io::peek(vf, kLongestFields);
  if (!start) return nullptr;
  Doc* doc = r.doc;
  const uint8_t* const window_end = vf->window.data() + vf->window.size();
  const uint8_t* p = start;
  const uint64_t size = take_le(p, 4);
  const uint64_t fields_at = io::tell(vf) + 4;
  const uint64_t limit = std::min(fields_at + size, io::size(vf));
  int64_t name;
  if (!take_varint(p, name)) return nullptr;
  const int16_t index = static_cast<int16_t>(name);
  if (index < 0 || index >= static_cast<int>(doc->names.size())) return nullptr;
  const uint8_t code = *p++;
  int64_t num = 0;
  const uint8_t* text = nullptr;
  int64_t length = 0;
  switch (code) {
    case 0: break;
    case 1: num = static_cast<int8_t>(take_le(p, 1)); break;
    case 2: num = static_cast<int16_t>(take_le(p, 2)); break;
    case 3: num = static_cast<int32_t>(take_le(p, 4)); break;
    case 4: num = static_cast<int64_t>(take_le(p, 8)); break;
    case 5: num = static_cast<int64_t>(take_le(p, 8)); break;
    case 6: {
      if (!take_varint(p, length)) return nullptr;
      const uint64_t at = fields_at + static_cast<uint64_t>(p - start - 4);
      if (length < 0 || at > limit || static_cast<uint64_t>(length) > limit - at) return nullptr;
      if (static_cast<size_t>(window_end - p) < static_cast<size_t>(length) + kMaxVarintBytes) return nullptr;
      text = p;
      p += length;
      break;
    }
    default: return nullptr;
  }
  int64_t count;
  if (!take_varint(p, count)) return nullptr;
  const uint64_t end = fields_at + static_cast<uint64_t>(p - start - 4);
  if (count < 0 || (end < limit ? static_cast<uint64_t>(count) > limit - end : count > 0)) return nullptr;

  Node* node = new_node(doc, index);
  if (code == 5) {
    double v;
    std::memcpy(&v, &num, sizeof v);
    node->nodeType = rltFloat;
    node->flo = v;
  } else if (code == 6) {
    char* bytes = static_cast<char*>(doc->heap.allocate(static_cast<size_t>(length) + 1, 1));
    std::memcpy(bytes, text, static_cast<size_t>(length));
    bytes[length] = 0;
    node->nodeType = rltString;
    node->str = bytes;
    node->strSize = static_cast<uint32_t>(length);
  } else if (code != 0) {
    node->nodeType = rltInt;
    node->num = num;
  }
  io::seek(vf, end);
  out.node = node;
  out.start = fields_at;
  out.size = size;
  out.children = count;
  return node;
}

// Reads a node's size, name, value and child count; null when corrupt.
Node* read_node_fields(Reader& r, Pending& out) {
  if (Node* node = read_node_fields_fast(r, out)) return node;
  Doc* doc = r.doc;
  out.size = r.read_le(4);
  out.start = io::tell(r.vf);
  uint64_t node_end = out.start + out.size;
  Node* node = new_node(doc, 0);

  int16_t index = static_cast<int16_t>(r.varint());
  if (r.corrupt) {
    destroy_subtree(node);
    return nullptr;
  }
  if (index < 0 || index >= static_cast<int>(doc->names.size())) {
    // Reported, but the node only loses its name: loading goes on.
    read_error(doc->name + " corrupt: node has invalid name #" + std::to_string(index));
  } else {
    node->namenum = index;
    node->name = doc->names[index];
  }

  if (!load_value(r, node, node_end)) {
    destroy_subtree(node);
    return nullptr;
  }
  int64_t count = r.varint();
  // Every child takes bytes of this node, so a larger count is corrupt; this
  // also bounds what a lazy load may later allocate for it.
  if (!r.corrupt && (count < 0 || count > r.left_before(node_end))) {
    r.fail("child count " + std::to_string(count) + " beyond the end of its node");
  }
  if (r.corrupt) {
    destroy_subtree(node);
    return nullptr;
  }
  out.node = node;
  out.children = count;
  return node;
}

// Reads a node and, unless the document is lazy and full is false, all of its
// subtree. The walk keeps its own stack rather than recursing, so the depth
// a file may nest to is bounded by kMaxDepth and not by the thread's stack.
Node* load_node(Reader& r, bool full, int depth) {
  Doc* doc = r.doc;
  if (depth > kMaxDepth) {
    r.fail("nodes nested deeper than " + std::to_string(kMaxDepth));
    return nullptr;
  }
  Pending top;
  if (!read_node_fields(r, top)) return nullptr;
  if (doc->lazy && !full) {
    top.node->numChildren = static_cast<int32_t>(top.children);
    top.node->flags |= nfNotLoaded;
    top.node->fileLoc = static_cast<uint32_t>(io::tell(r.vf));
    io::seek(r.vf, top.start + top.size);
    return top.node;
  }
  // A node is complete when its last child is: what it took must be its size.
  auto size_is_right = [&](const Pending& done) {
    const uint64_t consumed = io::tell(r.vf) - done.start;
    if (consumed == done.size) return true;
    r.corrupt = true;
    read_error(doc->name + " corrupt? GOSH-diddly-DARN-it! Why did we read " +
               std::to_string(consumed) + " bytes instead of " + std::to_string(done.size));
    return false;
  };
  std::vector<Pending> stack{top};
  while (!stack.empty()) {
    Pending& at = stack.back();
    if (at.children == 0) {
      if (!size_is_right(at)) break;
      stack.pop_back();
      continue;
    }
    at.children--;
    if (depth + static_cast<int>(stack.size()) > kMaxDepth) {
      r.fail("nodes nested deeper than " + std::to_string(kMaxDepth));
      break;
    }
    Node* parent = at.node;
    Pending child;
    if (!read_node_fields(r, child)) break;
    // Linked at once, so freeing the top node frees everything read so far.
    link_last(parent, child.node);
    // A leaf is complete at once (most nodes are leaves).
    if (child.children == 0) {
      if (!size_is_right(child)) break;
      continue;
    }
    stack.push_back(child);
  }
  if (!stack.empty()) {
    destroy_subtree(top.node);
    return nullptr;
  }
  return top.node;
}

// ---------------------------------------------------------------------------
// Writer

// The file is built in one buffer that grows by doubling. Its blocks come
// from the chunks documents use, so saving one document after another writes
// into pages that are already there rather than faulting in new ones. A large
// document streams: once the buffer holds kDrainAt bytes, the finished part
// of it (everything before the earliest node still open, but the first size
// fields) goes to the temporary file and the buffer starts again, so the
// disk writes while the rest is made and the buffer stays small.
struct Writer {
  static constexpr size_t kDrainAt = size_t(1) << 20;

  uint8_t* out = nullptr;
  size_t capacity = 0;
  size_t used = 0;
  uint64_t base = 0;     // file offset of out[0]
  bool failed = false;   // no memory: the save fails rather than the program

  // Where a streamed save goes; tried once, when the buffer first fills.
  std::string stream_path;
  bool stream_tried = false;
  io::StreamedReplace stream;
  struct LatePatch {
    uint64_t at;
    uint32_t value;
  };
  std::vector<LatePatch> late;   // size fields already in the file

  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    if (out) chunk_source()->deallocate(out, capacity, 1);
  }

  uint64_t size() const { return base + used; }
  uint8_t* room(size_t n) {
    if (used + n > capacity && !failed) grow(n);
    if (failed) {
      // No memory: the rest goes nowhere and the save reports failure.
      spill.resize(n);
      return spill.data();
    }
    uint8_t* p = out + used;
    used += n;
    return p;
  }
  void grow(size_t n) {
    const size_t want = std::max<size_t>(capacity * 2, used + n + 65536);
    uint8_t* grown = nullptr;
    try {
      grown = static_cast<uint8_t*>(chunk_source()->allocate(want, 1));
    } catch (const std::bad_alloc&) {
      failed = true;
      return;
    }
    if (used) std::memcpy(grown, out, used);
    if (out) chunk_source()->deallocate(out, capacity, 1);
    out = grown;
    capacity = want;
  }
  // Gives back the end of the last room taken.
  void unreserve(size_t n) {
    if (!failed) used -= n;
  }
  std::vector<uint8_t> spill;
  void le(uint64_t v, int bytes) {
    uint8_t* p = room(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void patch_le32(uint64_t at, uint32_t v) {
    if (failed) return;
    if (at < base) {
      late.push_back({at, v});
      return;
    }
    const size_t i = static_cast<size_t>(at - base);
    if (i + 4 > used) return;   // only after a failed growth
    for (int k = 0; k < 4; k++) out[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  // Called with the file offset before which nothing changes any more but
  // the late patches.
  void maybe_drain(uint64_t final_end) {
    if (used < kDrainAt || failed) return;
    if (!stream_tried) {
      stream_tried = true;
      if (!stream_path.empty()) stream.open(stream_path);
    }
    // Without the stream (it could not be made) everything stays here and
    // the whole buffer is written at the end, which reports the failure.
    if (!stream.is_open() || final_end - base < kDrainAt / 2) return;
    const size_t n = static_cast<size_t>(final_end - base);
    const bool first = base == 0;
    stream.append({out, n});
    std::memmove(out, out + n, used - n);
    used -= n;
    base += n;
    if (first) stream.partly_written();
  }
  void varint(int64_t value) {
    bool negative = value < 0;
    uint64_t magnitude = negative ? ~static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint8_t buf[kMaxVarintBytes];
    int n = 0;
    uint8_t b = (magnitude & 0x3F) | (negative ? 0x40 : 0);
    magnitude >>= 6;
    while (true) {
      if (magnitude) b |= 0x80;
      buf[n++] = b;
      if (!magnitude) break;
      b = magnitude & 0x7F;
      magnitude >>= 7;
    }
    std::memcpy(room(static_cast<size_t>(n)), buf, static_cast<size_t>(n));
  }
  void bytes(const void* data, size_t n) {
    if (n) std::memcpy(room(n), data, n);
  }
  std::span<const uint8_t> contents() const { return {out, used}; }

  // Writes the file: the rest of the stream and its late patches when it
  // streamed, else the whole buffer at once.
  io::WriteResult replace(const std::string& path, const std::string& temp) {
    if (!stream.is_open()) return io::replace_file(path, temp, contents());
    stream.append(contents());
    for (const LatePatch& p : late) {
      uint8_t field[4];
      for (int k = 0; k < 4; k++) field[k] = static_cast<uint8_t>(p.value >> (8 * k));
      stream.patch(p.at, field);
    }
    return stream.finish(path);
  }
};

// Field writers into room already reserved.
inline void put_le(uint8_t*& p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
  p += bytes;
}
inline void put_varint(uint8_t*& p, int64_t value) {
  const bool negative = value < 0;
  uint64_t magnitude = negative ? ~static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint8_t b = (magnitude & 0x3F) | (negative ? 0x40 : 0);
  magnitude >>= 6;
  while (magnitude) {
    *p++ = b | 0x80;
    b = magnitude & 0x7F;
    magnitude >>= 7;
  }
  *p++ = b;
}

// Why a node cannot be written (the save then stops); false when it can.
__attribute__((noinline)) bool unwritable(Node* node) {
  if (!node) {
    debug_at_level(errShowBug, "RELOAD.SERIALIZEBIN: null node ptr");
    return true;
  }
  // A subtree that cannot be read from the lazy file stops the save, so the
  // old file is kept rather than replaced by a document without it.
  if ((node->flags & nfNotLoaded) && !LoadChildren(node, true)) return true;
  if (node->namenum < 0) {
    debug_at_level(errShowBug, "RELOAD.SERIALIZEBIN: node without valid name index");
    return true;
  }
  return false;
}

// Writes a node's size field, name, value and child count and sets size_at
// to the file offset of its size field. A node without children is complete
// then and its size is written at once; for the others the caller patches
// it. False when the node cannot be written.
inline bool write_node_fields(Writer& w, Node* node, uint64_t& size_at) {
  if ((!node || (node->flags & nfNotLoaded) || node->namenum < 0) && unwritable(node)) return false;
  // Room for the longest form of every field at once, then the fields go
  // straight into it and what was not needed is handed back.
  const bool is_string = node->nodeType == rltString;
  const size_t reserved = kLongestFields + (is_string ? kMaxVarintBytes + size_t(node->strSize) : 0);
  uint8_t* const base = w.room(reserved);
  uint8_t* p = base + 4;
  size_at = w.failed ? 0 : w.size() - reserved;   // failed: nothing is patched
  put_varint(p, node->namenum);
  switch (node->nodeType) {
    case rltInt: {
      // Always the smallest code that holds the value, so that rewriting a
      // document gives the same bytes.
      int64_t v = node->num;
      int code = 4, width = 8;
      if (v >= -128 && v <= 127) code = 1, width = 1;
      else if (v >= -32768 && v <= 32767) code = 2, width = 2;
      else if (v >= INT32_MIN && v <= INT32_MAX) code = 3, width = 4;
      *p++ = static_cast<uint8_t>(code);
      put_le(p, static_cast<uint64_t>(v), width);
      break;
    }
    case rltFloat: {
      uint64_t bits;
      std::memcpy(&bits, &node->flo, sizeof bits);
      *p++ = 5;
      put_le(p, bits, 8);
      break;
    }
    case rltString:
      *p++ = 6;
      put_varint(p, node->strSize);
      if (node->strSize) std::memcpy(p, node->str, node->strSize);
      p += node->strSize;
      break;
    default: *p++ = 0; break;
  }
  put_varint(p, node->numChildren);
  const size_t length = static_cast<size_t>(p - base);
  // Children follow and the size is patched when they are out.
  uint64_t own = node->children ? 0 : length - 4;
  uint8_t* size_field = base;
  put_le(size_field, own, 4);
  w.unreserve(reserved - length);
  return true;
}

// The node writer, over the subtree without recursion (trees built in memory
// have no depth bound); each size field of a node with children is patched
// once they are out.
bool write_node(Writer& w, Node* top) {
  struct Open {
    Node* next_child;
    uint64_t size_at;
  };
  std::vector<Open> stack;
  uint64_t top_at = 0;
  if (!write_node_fields(w, top, top_at)) return false;
  if (!top->children) return true;
  stack.push_back({top->children, top_at});
  while (!stack.empty()) {
    Open& at = stack.back();
    if (!at.next_child) {
      w.patch_le32(at.size_at, static_cast<uint32_t>(w.size() - at.size_at - 4));
      stack.pop_back();
      continue;
    }
    Node* child = at.next_child;
    at.next_child = child->nextSib;
    uint64_t child_at = 0;
    if (!write_node_fields(w, child, child_at)) return false;
    if (child->children) stack.push_back({child->children, child_at});
    // Everything before the earliest node still open below the top is
    // final; the top's own size field is patched late.
    if (w.used >= Writer::kDrainAt) w.maybe_drain(stack.size() >= 2 ? stack[1].size_at : w.size());
  }
  return true;
}

void log_if_slow(const char* what, const std::string& filename, double started) {
  double seconds = timer_seconds() - started;
  if (seconds > 0.1) {
    debugline(std::string(what) + "(" + filename + ") took " +
              std::to_string(std::lround(seconds * 1000)) + "ms");
  }
}
}  // namespace

bool ReadStringTable(io::InFile* vf, Doc* doc) {
  Reader r{vf, doc};
  uint64_t file_end = io::size(vf);
  if (io::tell(vf) >= file_end) return true;  // end of file: the table stays
  int64_t count = r.varint();
  if (r.corrupt) return false;
  if (count == 0) return true;
  // Each name takes at least its length byte.
  if (count < 0 || count > r.left_before(file_end)) {
    r.fail("string table of " + std::to_string(count) + " names");
    return false;
  }
  const char* empty = doc->names[0];
  doc->names.assign(static_cast<size_t>(count) + 1, empty);
  doc->namehash.clear();
  std::string text;
  for (int64_t i = 1; i <= count; i++) {
    int64_t length = r.varint();
    if (r.corrupt) return false;
    if (length < 0 || length > r.left_before(file_end)) {
      r.fail("string table entry of " + std::to_string(length) + " bytes");
      return false;
    }
    text.assign(static_cast<size_t>(length), '\0');
    io::read(vf, text.data(), text.size());
    const char* name = intern_string(text.c_str());
    doc->names[i] = name;
    doc->namehash.emplace(name, static_cast<int>(i));
  }
  return true;
}

Node* LoadNode(io::InFile* vf, Doc* doc, bool full, int depth) {
  Reader r{vf, doc};
  return load_node(r, full, depth);
}

Doc* loaddocument(const std::string& filename, int options) {
  if (filename.empty()) {
    debug_at_level(errShowError, "RELOAD.LOADDOCUMENT: empty filename");
    return nullptr;
  }
  double started = timer_seconds();
  // Named in a crash report, as every file the layer opens is.
  record_opened_file(filename);
  io::InFile* vf = io::open_read(filename);
  if (!vf) {
    if (!(options & optQuietIfMissing)) read_error("Couldn't open " + filename + " (probably missing)");
    return nullptr;
  }
  char magic[4] = {};
  io::read(vf, magic, 4);
  if (std::memcmp(magic, "RELD", 4) != 0) {
    bool empty = io::tell(vf) == 0;
    io::close_read(vf);
    read_error(file_error(filename, "Not a RELOAD file") + (empty ? " (zero length)" : ""));
    return nullptr;
  }
  uint8_t version = 255;
  io::read(vf, &version, 1);
  if (version != 1) {
    io::close_read(vf);
    read_error(file_error(filename, "RELOAD version " + std::to_string(version) + " not supported"));
    return nullptr;
  }
  uint8_t field[4] = {};
  io::read(vf, field, 4);
  uint32_t header_size = field[0] | field[1] << 8 | field[2] << 16 | uint32_t(field[3]) << 24;
  if (header_size != kHeaderSize) {
    io::close_read(vf);
    read_error(filename + " corrupt: wrong header size " + std::to_string(header_size));
    return nullptr;
  }
  std::memset(field, 0, sizeof field);
  io::read(vf, field, 4);
  uint32_t table_at = field[0] | field[1] << 8 | field[2] << 16 | uint32_t(field[3]) << 24;

  // A whole load reads from one buffer holding the file.
  if (options & optLoadWhole) io::read_whole(vf);

  Doc* doc = CreateDocument();
  doc->version = 1;
  doc->name = filename;
  doc->allowance = kAllowanceBase + kAllowancePerByte * int64_t(io::size(vf));
  doc->lazy = !(options & optLoadWhole);
  if (doc->lazy) doc->lazyfile = vf;

  io::seek(vf, table_at);
  Node* root = nullptr;
  if (ReadStringTable(vf, doc)) {
    io::seek(vf, kHeaderSize);
    root = LoadNode(vf, doc, false, 1);
  }
  if (!root) {
    doc->lazyfile = nullptr;
    io::close_read(vf);
    FreeDocument(doc);
    return nullptr;
  }
  doc->root = root;
  if (!doc->lazy) io::close_read(vf);
  log_if_slow("RELOAD.LOADDOCUMENT", filename, started);
  return doc;
}

bool SerializeBin(const std::string& filename, Doc* doc) {
  double started = timer_seconds();
  if (!doc) {
    debug_at_level(errShowBug, "RELOAD.SERIALIZEBIN: null doc");
    return false;
  }
  if (!doc->root) {
    debug_at_level(errShowBug, "RELOAD.SERIALIZEBIN: null root");
    return false;
  }
  Node* root = doc->root;
  if (root->flags & nfProvisional) {
    if (root->numChildren == 0) destroy_subtree(root);
    else root->flags &= ~nfProvisional;
  }
  if (doc->root && doc->provisional_marks) {
    for (Node* ch = doc->root->children; ch;) {
      Node* next = ch->nextSib;
      DropEmptyProvisional(ch);
      ch = next;
    }
  }

  const std::string temp = filename + ".tmp";
  Writer w;
  w.stream_path = temp;
  w.bytes("RELD", 4);
  w.le(1, 1);
  w.le(kHeaderSize, 4);
  w.le(0, 4);
  if (!write_node(w, doc->root)) return false;
  w.patch_le32(9, static_cast<uint32_t>(w.size()));
  w.varint(static_cast<int64_t>(doc->names.size()) - 1);
  for (size_t i = 1; i < doc->names.size(); i++) {
    size_t length = std::strlen(doc->names[i]);
    w.varint(static_cast<int64_t>(length));
    w.bytes(doc->names[i], length);
  }
  if (w.failed) {
    debug_at_level(errShowError, "RELOAD.SERIALIZEBIN: out of memory writing " + filename);
    return false;
  }
  // Every node is in memory now; the file may even be the one being replaced.
  if (doc->lazyfile) {
    io::close_read(doc->lazyfile);
    doc->lazyfile = nullptr;
    doc->lazy = false;
  }

  switch (w.replace(filename, temp)) {
    case io::WriteResult::ok:
      log_if_slow("RELOAD.SERIALIZEBIN", filename, started);
      return true;
    case io::WriteResult::open_failed:
      debug_at_level(errShowError, "RELOAD.SERIALIZEBIN: Unable to open " + temp);
      return false;
    case io::WriteResult::write_failed:
      debug_at_level(errShowError, "RELOAD.SERIALIZEBIN: Unable to write " + temp);
      return false;
    case io::WriteResult::rename_failed:
      showerror_at("SerializeBin: could not rename " + temp + " to " + filename, false, false);
      return false;
  }
  return false;
}

}  // namespace Reload
