// Reading compiled scripts: the archive and its header lump, one script's
// header and code, and its string table. Everything read from these files
// is checked against the file's and the code's own size first.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "core/strutil.h"
#include "script/script_data.h"
#include "script/straight_code.h"
#include "script/script_errors.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "storage/records.h"

bool plotscr_3u_or_later = false;

namespace {

// Little-endian fields of a byte string; bytes past its end read as 0.
int32_t le16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8);
}
int32_t le32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
  return int32_t(v);
}

bool read_whole_file(int fnum, std::string& bytes) {
  const int64_t length = file_length(fnum);
  if (length < 0) return false;
  bytes.assign(size_t(length), '\0');
  if (length == 0) return true;
  return file_read(fnum, 1, bytes.data(), length) == length;
}

void corrupt(const std::string& message) { scripterr_filtered(message, serrCorrupt); }

std::string trim_field(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
  return text.substr(a, b - a);
}

// Every node reachable from the root lies inside the code, its arguments
// are node indices of the code, and its local and nonlocal variables exist.
// Without this a corrupt file could make the interpreter read outside the
// code or the script heap.
bool check_code_tree(const ScriptData& s) {
  const std::vector<int32_t>& code = s.code;
  const int32_t size = int32_t(code.size());
  std::vector<bool> seen(size_t(size), false);
  std::vector<int32_t> todo{0};
  seen[0] = true;
  auto bad = [&](int32_t node, const std::string& why) {
    corrupt("Script " + std::to_string(s.id) + " corrupt; " + why + " at node " +
            std::to_string(node));
    return false;
  };
  while (!todo.empty()) {
    const int32_t node = todo.back();
    todo.pop_back();
    // Indices are widened: a node or argument near INT32_MAX must compare,
    // not overflow.
    if (node < 0 || int64_t(node) + 1 >= size) return bad(node, "node outside the code");
    const int32_t kind = code[size_t(node)];
    const int32_t id = code[size_t(node) + 1];
    if (kind == tyNumber || kind == tyGlobal || kind <= 0) continue;
    if (kind == tyLocal) {
      if (id < 0 || id >= s.locals) return bad(node, "local variable " + std::to_string(id));
      continue;
    }
    if (kind == tyNonlocal) {
      if (id < 256 || id / 256 > s.nesting_depth)
        return bad(node, "nonlocal variable " + std::to_string(id));
      continue;
    }
    if (int64_t(node) + 2 >= size) return bad(node, "node outside the code");
    const int64_t n = code[size_t(node) + 2];
    const int64_t end = int64_t(node) + 3 + n + (s.has_srcpos ? 1 : 0);
    if (n < 0 || end > size) return bad(node, "argument count " + std::to_string(n));
    for (int64_t i = 0; i < n; ++i) {
      const int32_t arg = code[size_t(node + 3 + i)];
      if (arg < 0 || int64_t(arg) + 1 >= size) return bad(node, "argument node " + std::to_string(arg));
      if (!seen[size_t(arg)]) {
        seen[size_t(arg)] = true;
        todo.push_back(arg);
      }
    }
  }
  return true;
}

// Marks the nodes whose subtree can be evaluated straight through: only
// operators and blocks that can never report (a divisor or a variable
// reference is a constant known good), leaves that need no check, no cycle,
// and a height that keeps the evaluator's recursion short.
constexpr int32_t max_straight_height = 32;
constexpr int32_t max_straight_call_args = 16;

bool straight_leaf(const ScriptData& s, int32_t kind, int32_t id) {
  if (kind == tyNumber) return true;
  if (kind == tyLocal) return id >= 0 && id < s.locals;
  return kind == tyGlobal && uint32_t(id) <= 50000u;
}

bool is_leaf_kind(int32_t kind) {
  return kind == tyNumber || kind == tyGlobal || kind == tyLocal || kind == tyNonlocal || kind <= 0;
}

// Whether node's own operation qualifies (its arguments are checked apart).
bool straight_operation(const ScriptData& s, int32_t node) {
  const std::vector<int32_t>& c = s.code;
  const int32_t kind = c[size_t(node)], id = c[size_t(node) + 1], argc = c[size_t(node) + 2];
  auto constant_arg = [&](int32_t i, int32_t& value) {
    if (i >= argc) return false;
    const int32_t arg = c[size_t(node + 3 + i)];
    if (c[size_t(arg)] != tyNumber) return false;
    value = c[size_t(arg) + 1];
    return true;
  };
  int32_t v = 0;
  if (kind == tyFlow) return id == flowdo || id == flowbegin || id == flowend || id == flowthen ||
                             id == flowelse || (id == flowif && argc == 3);
  // The checked readers whose check the evaluator makes itself (giving up
  // on the subtree when it fails, so that the command runs and reports).
  if (kind == tyFunction) return (id == 114 || id == 216) && argc >= 1 && argc <= 4;
  // A call of a script: whether the callee may run in one go is known only
  // when the subtree starts.
  if (kind == tyScript) return id > 0 && argc <= max_straight_call_args;
  if (kind != tyMath) return false;
  switch (id) {
    case 2: case 3: return constant_arg(1, v) && v != 0;
    case 16: case 17: case 18:
      return constant_arg(0, v) &&
             (uint32_t(v) <= 50000u || (v < 0 && v >= -256 && -1 - v < s.locals));
    case 20: case 21: return argc == 2;
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 14: case 15: case 19: case 22: case 23: case 24:
      return true;
    default:
      return false;
  }
}

// A root do whose statements are straight nodes without checked readers,
// leaves that need no check, or return of such a value: the whole script
// can neither report, wait, loop nor call out.
void mark_straight_body(ScriptData& s) {
  const std::vector<int32_t>& c = s.code;
  const std::vector<uint8_t>& h = s.straight_height;
  // At depth, a node entered as deep as its height would not nest deeper
  // than the code is long.
  auto plain_value = [&](int32_t node, int32_t depth) {
    const int32_t kind = c[size_t(node)];
    if (is_leaf_kind(kind)) return straight_leaf(s, kind, c[size_t(node) + 1]);
    const uint8_t height = h[size_t(node)];
    return height != 0 && !(height & (straight_checked | straight_calls)) &&
           depth + (height & straight_height_mask) <= s.code_size;
  };
  s.straight_body = false;
  if (c[0] != tyFlow || c[1] != flowdo) return;
  for (int32_t i = 0; i < c[2]; ++i) {
    const int32_t statement = c[size_t(3 + i)];
    if (statement == 0) return;
    const bool is_return = c[size_t(statement)] == tyFlow && c[size_t(statement) + 1] == flowreturn;
    if (is_return ? c[size_t(statement) + 2] != 1 || !plain_value(c[size_t(statement) + 3], 1)
                  : !plain_value(statement, 0))
      return;
  }
  s.straight_body = true;
}

// The tree is already checked (every reachable argument lies in the code).
void mark_straight_nodes(ScriptData& s) {
  const std::vector<int32_t>& c = s.code;
  std::vector<uint8_t> height(c.size(), 0);
  std::vector<uint8_t> checked(c.size(), 0);   // the subtree holds a checked reader
  std::vector<uint8_t> calls(c.size(), 0);     // the subtree holds a script call
  // 0 unseen, 1 on the walk, 2 done.
  std::vector<uint8_t> mark(c.size(), 0);
  struct Step { int32_t node; int32_t next; };
  std::vector<Step> walk{{0, 0}};
  mark[0] = 1;
  constexpr uint8_t not_straight = 255;
  while (!walk.empty()) {
    Step& top = walk.back();
    const int32_t node = top.node;
    const int32_t argc = c[size_t(node) + 2];
    if (top.next < argc) {
      const int32_t arg = c[size_t(node + 3 + top.next)];
      top.next++;
      if (is_leaf_kind(c[size_t(arg)])) continue;
      if (mark[size_t(arg)] == 1) {
        height[size_t(arg)] = not_straight;   // a cycle
        continue;
      }
      if (mark[size_t(arg)] == 0) {
        mark[size_t(arg)] = 1;
        walk.push_back({arg, 0});
      }
      continue;
    }
    walk.pop_back();
    mark[size_t(node)] = 2;
    bool straight = height[size_t(node)] != not_straight && straight_operation(s, node);
    int32_t h = 1;
    checked[size_t(node)] = c[size_t(node)] == tyFunction;
    calls[size_t(node)] = c[size_t(node)] == tyScript;
    for (int32_t i = 0; straight && i < argc; ++i) {
      const int32_t arg = c[size_t(node + 3 + i)];
      const int32_t kind = c[size_t(arg)];
      if (is_leaf_kind(kind)) {
        straight = straight_leaf(s, kind, c[size_t(arg) + 1]);
      } else {
        const uint8_t ah = height[size_t(arg)];
        // An argument still on the walk (0) is part of a cycle.
        straight = ah != 0 && ah != not_straight && mark[size_t(arg)] == 2;
        h = std::max(h, ah + 1);
        checked[size_t(node)] |= checked[size_t(arg)];
        calls[size_t(node)] |= calls[size_t(arg)];
      }
    }
    // A checked reader gives up after the writes before it, which are put
    // back; a call's effects cannot be: the two never share a subtree.
    if (checked[size_t(node)] && calls[size_t(node)]) straight = false;
    height[size_t(node)] = straight && h <= max_straight_height ? uint8_t(h) : not_straight;
  }
  for (size_t i = 0; i < height.size(); ++i) {
    if (height[i] == not_straight) height[i] = 0;
    else if (height[i] != 0 && checked[i]) height[i] |= straight_checked;
    else if (height[i] != 0 && calls[i]) height[i] |= straight_calls;
  }
  s.straight_height = std::move(height);
  mark_straight_body(s);
}

}  // namespace

std::string script_temp_dir() { return tmpdir + "scripts/"; }

void load_qlp_header(const std::string& path, QLPHeader& header) {
  header = QLPHeader{};
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) {
    debugline("load_qlp_header: Could not open " + path);
    return;
  }
  std::string text;
  read_whole_file(fnum, text);
  file_close(fnum);
  const size_t eol = text.find_first_of("\r\n");
  const std::string line = text.substr(0, eol);
  if (line.compare(0, 12, "Quillcrafter") != 0 || line.size() < 12) {
    debugline("load_qlp_header: bad header '" + line + "'");
    return;
  }
  header.valid = -1;
  if (line == "Quillcrafter") {
    std::vector<std::string> fields;
    std::string field;
    bool in_field = false;
    for (size_t i = eol == std::string::npos ? text.size() : eol; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ',' || c == '\n' || c == '\r') {
        if (c == ',' || in_field) fields.push_back(trim_field(field));
        field.clear();
        in_field = false;
        // CR LF ends one field.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        field += c;
        in_field = true;
      }
    }
    if (in_field) fields.push_back(trim_field(field));
    fields.resize(std::max<size_t>(fields.size(), 5));
    header.compiler_version = fields[0];
    header.archive_format = str2int(fields[1], 0);
    header.scripts_version = fields[2];
    header.qlz_format = str2int(fields[3], 0);
    header.max_function = str2int(fields[4], 0);
  } else {
    header.compiler_version = std::to_string(uint8_t(line[12]));
    if (line.size() > 14) header.compiler_version += line.substr(14);
  }
}

void load_qlp() {
  QLPHeader header;
  const std::string archive = game_lump_prefix + ".qlp";
  if (!game_lump_prefix.empty() && !tmpdir.empty() && isfile(archive)) {
    // A folder of its own, emptied first: no lump of the archive can
    // replace one of the run's files, and none is left from another game.
    const std::string dir = script_temp_dir();
    if (isdir(dir)) killdir(dir, true);
    makedir(dir);
    unlump(archive, dir, false);
    load_qlp_header(dir + "ql", header);
  }
  debugline("plotscr.qld version: " + header.scripts_version);
  unsigned char version[4] = {};
  std::memcpy(version, header.scripts_version.data(),
              std::min<size_t>(4, header.scripts_version.size()));
  static const unsigned char threshold[4] = {'3', 'U', ' ', 0};
  plotscr_3u_or_later =
      !header.scripts_version.empty() && std::memcmp(version, threshold, 4) >= 0;
}

ScriptData* read_script_data_bytes(const std::string& b, int32_t id) {
  const std::string sid = std::to_string(id);
  const int64_t length = int64_t(b.size());
  if (length <= 9) {
    corrupt("script " + sid + " corrupt (too short: " + std::to_string(length) + " bytes)");
    return nullptr;
  }
  const int32_t H = le16(b, 0);
  if (H <= 3) {
    corrupt("script " + sid + " is corrupt (header length " + std::to_string(H) + ")");
    return nullptr;
  }
  auto s = std::make_unique<ScriptData>();
  s->id = id;
  s->header_length = H;
  s->locals = std::clamp(le16(b, 2), 0, max_script_locals);
  s->args = H >= 6 ? std::clamp(le16(b, 4), 0, s->locals) : unknown_arg_count;
  s->format_version = H >= 8 ? le16(b, 6) : 0;
  int32_t strtable_offset = 0;
  if (H >= 12)
    strtable_offset = le32(b, 8);
  else if (H == 10)
    strtable_offset = le16(b, 8);
  s->parent = H >= 14 ? le16(b, 12) : 0;
  s->nesting_depth = H >= 16 ? le16(b, 14) : 0;
  s->nonlocals = H >= 18 ? le16(b, 16) : 0;
  s->has_srcpos = H >= 24 && (le16(b, 22) & 1) ? -1 : 0;
  s->varnames_table = H >= 28 ? le32(b, 24) : 0;
  s->srcpos_offset = H >= 32 ? le32(b, 28) : 0;

  const int32_t v = s->format_version;
  if (v < 0 || (v == 0 && H > 8)) {
    corrupt("script " + sid + " seems to be corrupt; invalid version " + std::to_string(v) +
            " with header size " + std::to_string(H));
    return nullptr;
  }
  if (v > 3) {
    corrupt("script " + sid +
            " is in an unsupported format. Try using an up-to-date QUENDARO version.");
    return nullptr;
  }
  const int64_t width = v == 0 ? 2 : 4;
  s->code_size = int32_t(std::max<int64_t>(0, (length - H + width - 1) / width));
  if (strtable_offset != 0) {
    if ((int64_t(strtable_offset) - H) % 4 != 0) {
      corrupt("script " + sid + " corrupt: unaligned string table");
      return nullptr;
    }
    s->strtable = int32_t((int64_t(strtable_offset) - H) / 4);
  }
  if (H >= 22)
    s->strtable_len = le32(b, 18);
  else
    s->strtable_len = strtable_offset != 0 ? s->code_size - s->strtable : 0;
  // Frames keep the bases of four enclosing scripts: a deeper script cannot run.
  if (s->nesting_depth > max_nesting_depth || s->nesting_depth < 0) {
    corrupt("Corrupt or unsupported script data with nestdepth=" +
            std::to_string(s->nesting_depth) + "; should be impossible");
    return nullptr;
  }
  if (s->strtable < 0 || s->strtable_len < 0 ||
      int64_t(s->strtable) + s->strtable_len > s->code_size) {
    corrupt("Script " + sid + " corrupt; bad string table offset/size");
    return nullptr;
  }
  if (s->varnames_table < 0 || s->varnames_table >= s->code_size) {
    corrupt("Script " + sid + " corrupt; bad variable-name table offset");
    return nullptr;
  }
  return s.release();
}

ScriptData* read_script_data(int fnum, int32_t id) {
  std::string bytes;
  if (!read_whole_file(fnum, bytes)) bytes.clear();
  return read_script_data_bytes(bytes, id);
}

bool load_script_code_bytes(ScriptData& s, const std::string& b) {
  const int32_t H = s.header_length;
  std::vector<int32_t> code;
  try {
    code.assign(size_t(std::max(0, s.code_size)), 0);
  } catch (const std::bad_alloc&) {
    corrupt("Could not allocate memory to load script");
    return false;
  }
  for (size_t w = 0; w < code.size(); ++w) {
    if (s.format_version == 0) {
      const size_t at = size_t(H) + w * 2;
      code[w] = at + 2 <= b.size() ? le16(b, at) : 0;
    } else {
      const size_t at = size_t(H) + w * 4;
      if (at + 4 <= b.size()) {
        code[w] = le32(b, at);
      } else {
        uint32_t v = 0;
        for (size_t i = 0; at + i < b.size(); ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
        code[w] = int32_t(v);
      }
    }
  }
  if (code.size() <= 2 || code[0] != tyFlow || code[1] != flowdo || code[2] < 0) {
    corrupt("Script " + std::to_string(s.id) + " corrupt; does not start with do()");
    return false;
  }
  s.code = std::move(code);
  if (!check_code_tree(s)) {
    s.code.clear();
    return false;
  }
  mark_straight_nodes(s);
  compile_straight_code(s);
  s.code_loaded = true;
  return true;
}

bool load_script_code(ScriptData& s, int fnum) {
  s.file_hash = file_hash_of_open(fnum);
  std::string bytes;
  if (!read_whole_file(fnum, bytes)) bytes.clear();
  return load_script_code_bytes(s, bytes);
}

std::string read_string32(const int32_t* words, int32_t available_words) {
  if (available_words < 1) return "";
  const int32_t length = words[0];
  if (length < 0) {
    report_error_popup("Corrupt data: read invalid 32b string with negative length", errShowError);
    return "";
  }
  if ((int64_t(length) + 3) / 4 > available_words - 1) return "";
  std::string text(size_t(length), '\0');
  for (int32_t i = 0; i < length; ++i)
    text[size_t(i)] = char(uint32_t(words[1 + i / 4]) >> (8 * (i % 4)) & 0xFF);
  return text;
}

std::string read_script_string(const ScriptData& s, int32_t offset) {
  const int32_t size = s.strtable_len;
  if (s.code_loaded && offset >= 0 && offset < size) {
    const int32_t* at = s.code.data() + s.strtable + offset;
    const int64_t length = at[0];
    if (length >= 0 && offset + (length + 3) / 4 < size)
      return read_string32(at, size - offset);
  }
  scripterr_filtered("script corrupt: illegal string offset", serrCorrupt);
  return "";
}
