// Unlumping: the walk over a lumped file, the copy of one lump into its own
// file, and the copies that treat a lumped file and a game folder alike.
#include "storage/lumpfile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/paths.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/folders_internal.h"

namespace fs = std::filesystem;
using folders_detail::join_path;
using folders_detail::lowercase_ascii;

namespace {

constexpr size_t kMaxNameLength = 50;
// Name bytes gathered before giving up on finding the terminator.
constexpr size_t kNameGatherLimit = 64;
// Lumps are copied in large blocks through one buffer kept for the run (main
// thread only), so a game of many lumps costs no allocation per lump.
constexpr int64_t kChunk = 1 << 20;

char* copy_buffer() {
  static const std::unique_ptr<char[]> buffer(new char[kChunk]);
  return buffer.get();
}

const char* const kCorruptHint =
    "\nIt might be possible to ignore this error, or to fix this file by running the 'unlump' "
    "tool with the --recover argument. Otherwise, email the developers for help. "
    "The unlump tool is described at https://quendaro.example.org/wiki/unlump";

bool has_wildcard(const std::string& mask) { return mask.find_first_of("*?") != std::string::npos; }

// The lumped file read front to back. The walk counts the bytes it has
// consumed itself rather than asking the file layer for its end at every
// byte (which would discard the stream's read buffer each time).
struct LumpReader {
  int fh = 0;
  int64_t total = 0;
  int64_t pos = 0;  // bytes consumed; the next unread byte is pos + 1

  bool at_end() const { return pos >= total; }
  int read_byte() {
    unsigned char b = 0;
    if (file_read(fh, 0, &b, 1) != 1) {
      pos = total;
      return -1;
    }
    ++pos;
    return b;
  }
  void seek_to(int64_t consumed) {
    pos = std::min(consumed, total);
    file_seek(fh, pos + 1);
  }
};

// A link planted under a lump's name would carry the write outside the
// destination folder: it is removed, and the lump becomes a plain file.
void remove_planted_link(const std::string& destpath) {
  std::error_code ec;
  fs::path p(folders_detail::native(destpath));
  if (fs::is_symlink(fs::symlink_status(p, ec))) fs::remove(p, ec);
}

}  // namespace

bool lump_name_allowed(const std::string& name) {
  // "." and ".." would name the destination folder or its parent.
  if (name == "." || name == "..") return false;
  for (char ch : name) {
    if (ch == '/' || ch == '\\') return false;
    if ((unsigned char)ch < 32) return false;
  }
  return true;
}

bool mask_match(const std::string& name, const std::string& mask) {
  if (mask.empty()) return true;
  size_t i = 0, j = 0;
  while (i < mask.size() && j < name.size() && mask[i] != '*') {
    if (mask[i] != '?' && mask[i] != name[j]) return false;
    ++i;
    ++j;
  }
  if (i >= mask.size() && j < name.size()) return false;
  size_t restart_i = std::string::npos, restart_j = 0;
  while (j < name.size()) {
    if (i < mask.size() && mask[i] == '*') {
      ++i;
      if (i >= mask.size()) return true;
      // The star takes this character: before more mask text it matches
      // one or more characters, never none.
      ++j;
      restart_i = i;
      restart_j = j;
    } else if (i < mask.size() && (mask[i] == '?' || mask[i] == name[j])) {
      ++i;
      ++j;
    } else {
      if (restart_i == std::string::npos) return false;
      j = ++restart_j;
      i = restart_i;
    }
  }
  while (i < mask.size() && mask[i] == '*') ++i;
  return i >= mask.size();
}

bool extract_lump(int source, const std::string& sourcename, const std::string& destpath,
                  uint32_t length, bool showerrors) {
  remove_planted_link(destpath);
  int out = 0;
  if (OPENFILE(destpath, FOR_BINARY | ACCESS_WRITE, out) != FILE_OK) {
    if (showerrors)
      showerror_at("Could not unlump " + destpath + " (file not writeable) from " + sourcename +
                       ". Some game data will be missing.",
                   false, false);
    else
      debug("unlumpfile(" + sourcename + "): " + destpath + " not writable, skipping");
    if (get_file_type(destpath) == fileTypeFile) debug("(file already exists)");
    return false;
  }
  char* const buffer = copy_buffer();
  int64_t left = length;
  bool written = true;
  while (left > 0) {
    int64_t n = std::min(left, kChunk);
    int64_t got = file_read(source, 0, buffer, n);
    // The walk has checked that the data is there; should the source still
    // come up short, the rest is zeros rather than stale buffer bytes.
    if (got < n) std::fill(buffer + std::max<int64_t>(got, 0), buffer + n, 0);
    if (written && file_write(out, 0, buffer, n) != FILE_OK) {
      debug("unlumpfile(" + sourcename + "): could not write " + destpath);
      written = false;
    }
    left -= n;
  }
  if (file_close(out) != FILE_OK) written = false;
  return written;
}

std::string unlump_lumps(const std::string& lumpfile, const std::string& mask, std::string& destdir,
                         bool showerrors) {
  destdir = add_trailing_slash(destdir);
  LumpReader in;
  if (OPENFILE(lumpfile, FOR_BINARY | ACCESS_READ, in.fh) != FILE_OK) return "Can't open file";
  in.total = std::max<int64_t>(file_length(in.fh), 0);
  const bool single = !mask.empty() && !has_wildcard(mask);
  const std::string lmask = lowercase_ascii(mask);

  auto finish = [&](const std::string& message) {
    file_close(in.fh);
    return message;
  };

  int last = in.read_byte();
  while (true) {
    if (in.at_end()) return finish("");
    std::string name;
    while (!in.at_end() && last != 0 && name.size() < kNameGatherLimit) {
      name += char(last);
      last = in.read_byte();
    }
    if (name.empty() || name.size() > kMaxNameLength)
      return finish("lump name length not in range 1--50: '" + name + "' @ " +
                    std::to_string(in.pos + 1));
    std::string lname = lowercase_ascii(name);
    if (!lump_name_allowed(lname)) return finish("unallowable lump name '" + lname + "'");
    if (in.at_end()) continue;  // cut off before its length: the walk ends quietly

    unsigned char b[4] = {0, 0, 0, 0};
    int64_t got = file_read(in.fh, 0, b, 4);
    in.pos += std::max<int64_t>(got, 0);
    if (got < 4) return finish("");  // cut off inside its length: ends quietly too
    uint32_t length =
        (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 24) | uint32_t(b[2]) | (uint32_t(b[3]) << 8);
    if (int64_t(length) > in.total)
      return finish("bad lump size " + std::to_string(length) + " exceeds source size " +
                    std::to_string(in.total) + " (maybe the file is cut short)");
    // Fits the file but not what is left of it: a cut-off file that would
    // otherwise yield a lump padded with bytes that were never in it.
    if (int64_t(length) > in.total - in.pos)
      return finish("lump " + lname + " runs past end of file");

    const int64_t data_end = in.pos + length;
    if (!mask_match(lname, lmask)) {
      in.seek_to(data_end);
    } else {
      bool ok = extract_lump(in.fh, lumpfile, destdir + lname, length, showerrors);
      if (single) return finish("");
      // After a failed or partial write the source may stand anywhere in
      // the data; the next record starts at its end in either case.
      if (!ok)
        in.seek_to(data_end);
      else
        in.pos = data_end;
    }
    if (!in.at_end()) last = in.read_byte();
  }
}

void unlumpfile(const std::string& lumpfile, const std::string& mask, const std::string& destdir,
                bool showerrors) {
  std::string dest = destdir;
  std::string message = unlump_lumps(lumpfile, mask, dest, showerrors);
  if (message.empty()) return;
  std::string report = lumpfile + " appears to be corrupt: " + message;
  if (showerrors)
    showerror_at(report + kCorruptHint, false, false);
  else
    debug(report);
}

bool unlump(const std::string& lumpfile, const std::string& destdir, bool showerrors) {
  unlumpfile(lumpfile, "", destdir, showerrors);
  return true;
}

void copylump(const std::string& game, const std::string& lumpname, std::string& destdir,
              bool ignore_missing) {
  destdir = add_trailing_slash(destdir);
  if (!isdir(game)) {
    unlumpfile(game, lumpname, destdir, !ignore_missing);
    return;
  }
  std::string path = find_path_anycase(join_path(game, lumpname), findKindFiles);
  if (ignore_missing && !isfile(path)) return;
  std::string dest = destdir + lowercase_ascii(trimpath(path));
  if (copyfile(path, dest)) change_file_attributes(dest, 1);
}

void copyfiles(const std::string& srcdir, const std::string& destdir, bool findhidden,
               bool lowercase) {
  std::vector<std::string> names;
  findfiles(srcdir, "*.*", findKindFiles, findhidden, names);
  for (const std::string& name : names) {
    // The listing counts a link as what it points at; copying one would
    // bring a file from outside the folder into the copy.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(folders_detail::native(join_path(srcdir, name)), ec))) {
      debugline("Not copying " + name + ": not a plain file");
      continue;
    }
    std::string target = lowercase ? lowercase_ascii(name) : name;
    std::string dest = join_path(destdir, target);
    if (copyfile(join_path(srcdir, name), dest)) change_file_attributes(dest, 1);
  }
}
