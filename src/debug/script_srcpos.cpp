// The source files are found through the srcfiles table; their lumps are
// unpacked from "source.lumped" into the script folder on first use. Both
// the table and the packed file come from the game, so lump names are taken
// only when they are bare names, and every offset is checked against the
// table's numbers and the file's real length.
#include "debug/script_srcpos.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/needs_backends.h"   // bind_key_markup
#include "core/needs_gfx.h"
#include "gfx/colormatch.h"
#include "script/script_data.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"

namespace {

std::string without_folders(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The unpacked file of a lump: the unpacker writes lower-cased names.
std::string lump_path(const std::string& lump) {
  std::string lower = lump;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return script_temp_dir() + lower;
}

bool read_source_lump(const std::string& lump, std::string& text) {
  if (lump.empty() || !lump_name_allowed(lump)) return false;
  const std::string path = lump_path(lump);
  if (!real_isfile(path)) {
    std::string dest = script_temp_dir();
    unlump_lumps(script_temp_dir() + "source.lumped", "", dest, false);
  }
  if (!real_isfile(path)) return false;
  bool ok = false;
  text = read_file_as_string(path, false, ok);
  return ok;
}

int32_t palette_colour(int r, int g, int b) { return nearest_palette_colour(master_palette, r, g, b); }

}  // namespace

bool decode_script_srcpos(ScriptSourcePos& pos, uint32_t word, int32_t base_offset) {
  if (word == 0 || !real_isfile(script_temp_dir() + "source.lumped")) return false;
  pos.length = int32_t(word & 255u);
  pos.is_virtual = (word & 256u) != 0;
  const int64_t offset = int64_t(word >> 9) + base_offset;

  const SourceFileEntry* file = nullptr;
  for (const SourceFileEntry& e : script_source_files) {
    // Computed wide, so a table whose offset + length overflows 32 bits
    // matches nothing rather than everything.
    if (e.offset >= 0 && e.length >= 0 && int64_t(e.offset) <= offset &&
        offset <= int64_t(e.offset) + int64_t(e.length)) {
      file = &e;
      break;
    }
  }
  if (!file) {
    showerror_at("Script debug info is invalid: srcpos " + std::to_string(word) + " not found", false,
                 false);
    return false;
  }
  const int64_t at = offset - file->offset;
  pos.filename = without_folders(file->filename);
  if (at == 0) {
    pos.linetext = "[File " + pos.filename + "]";
    return true;
  }
  std::string text;
  if (!read_source_lump(file->lumpname, text)) {
    showerror_at("Couldn't unlump " + file->lumpname + " from source.lumped", false, false);
    return false;
  }
  if (at > int64_t(text.size())) {
    showerror_at("Script debug info is invalid: offset " + std::to_string(at) + " not found in " +
                     pos.filename,
                 false, false);
    return false;
  }
  // at is the 1-based position of the token's first byte.
  const size_t index = size_t(at - 1);
  size_t start = 0;
  int32_t line = 1;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos || end >= index) {
      const size_t stop = end == std::string::npos ? text.size() : end;
      std::string linetext = text.substr(start, stop - start);
      while (!linetext.empty() && linetext.back() == '\r') linetext.pop_back();
      pos.line = line;
      pos.column = int32_t(index - start) + 1;
      pos.linetext = linetext;
      return true;
    }
    start = end + 1;
    ++line;
  }
}

uint32_t current_node_srcpos(ScriptFrame& frame) { return uint32_t(script_node_srcpos(frame)); }

bool script_srcpos_of_state(ScriptSourcePos& pos, ScriptFrame& frame) {
  const uint32_t word = current_node_srcpos(frame);
  return decode_script_srcpos(pos, word, frame.scr ? frame.scr->srcpos_offset : 0);
}

std::string script_position_text(const ScriptSourcePos& pos, int32_t limit, const ScriptInst* inst) {
  const int32_t colour = pos.is_virtual ? palette_colour(128, 0, 200) : palette_colour(0, 0, 240);
  std::string heading = "On";
  if (pos.is_virtual) {
    heading = inst ? "Virtual " + bind_key_markup(scriptcmdname(inst->curkind, inst->curvalue, inst->scr), colour) +
                         " on"
                   : "Virtual on";
  }
  if (limit < 1) limit = 1;
  // Worked out wide: a position from stale or corrupt debug information can
  // hold any column and length.
  const int64_t room = int64_t(limit) - pos.length;
  const int64_t lead = room < 10 ? 4 : room / 2;
  const int64_t start = std::max<int64_t>(1, int64_t(pos.column) - lead);   // 1-based
  const std::string& line = pos.linetext;
  std::string excerpt =
      uint64_t(start - 1) < line.size() ? line.substr(size_t(start - 1), size_t(limit)) : std::string();
  std::replace(excerpt.begin(), excerpt.end(), '\t', ' ');
  const bool cut_end = uint64_t(start - 1) + excerpt.size() < line.size();
  // A window that starts inside the line shows "..." in place of its first
  // three characters. They are replaced before the token is wrapped in its
  // colour markup, so that the markup stays whole and a "${" in the source
  // text itself is only text.
  if (start > 1) std::fill_n(excerpt.begin(), std::min<size_t>(3, excerpt.size()), '.');
  int32_t token = pos.length < 1 ? 1 : std::min(pos.length, limit);
  // The token within the excerpt; the excerpt may end before it does.
  const int64_t from = std::max<int64_t>(0, int64_t(pos.column) - start);
  std::string shown;
  if (uint64_t(from) <= excerpt.size()) {
    const size_t take = std::min(size_t(token), excerpt.size() - size_t(from));
    shown = excerpt.substr(0, size_t(from)) + bind_key_markup_if(colour, excerpt.substr(size_t(from), take)) +
            excerpt.substr(size_t(from) + take);
  } else {
    shown = excerpt;
  }
  if (cut_end) shown += "...";
  return heading + " line " + std::to_string(pos.line) + " of " + pos.filename + ":\n" + shown;
}
