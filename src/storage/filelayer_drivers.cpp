// The drivers of the file-number table: the plain driver (bytes as they are)
// and the encoding text driver (text read and written as UTF-8, UTF-16 or
// UTF-32; the program's own strings are UTF-8 or 8-bit bytes).
#include <cstring>

#include "storage/filelayer.h"
#include "storage/filelayer_filenum.h"

namespace filelayer_detail {

// A C stream that was last written must be flushed or repositioned before it
// is read, and the other way round.
void prepare_read(FileSlot& f) {
  if (f.last == FileSlot::LastOp::Write) std::fseek(f.fp, 0, SEEK_CUR);
  f.last = FileSlot::LastOp::Read;
}

void prepare_write(FileSlot& f) {
  if (f.last == FileSlot::LastOp::Read) std::fseek(f.fp, 0, SEEK_CUR);
  f.last = FileSlot::LastOp::Write;
}

int plain_close(FileSlot& f) {
  int r = std::fclose(f.fp);
  f.fp = nullptr;
  return r == 0 ? FILE_OK : FILE_IO_ERROR;
}

int plain_write(FileSlot& f, const void* src, int64_t n) {
  if (n <= 0) return FILE_OK;
  prepare_write(f);
  size_t done = std::fwrite(src, 1, size_t(n), f.fp);
  return done == size_t(n) ? FILE_OK : FILE_IO_ERROR;
}

namespace {

int64_t plain_tell(FileSlot& f) { return std::ftell(f.fp); }

int plain_seek(FileSlot& f, int64_t offset) {
  f.last = FileSlot::LastOp::None;
  return std::fseek(f.fp, long(offset), SEEK_SET) == 0 ? FILE_OK : FILE_IO_ERROR;
}

bool plain_eof(FileSlot& f) {
  long pos = std::ftell(f.fp);
  if (pos < 0 || std::fseek(f.fp, 0, SEEK_END) != 0) return true;
  long end = std::ftell(f.fp);
  std::fseek(f.fp, pos, SEEK_SET);
  f.last = FileSlot::LastOp::None;
  return pos >= end;
}

int64_t plain_read(FileSlot& f, void* dst, int64_t n) {
  if (n <= 0) return 0;
  prepare_read(f);
  return int64_t(std::fread(dst, 1, size_t(n), f.fp));
}

// Reads code units of `width` bytes (2 or 4, little-endian) up to and
// including a line feed; false when nothing at all was left.
bool read_units(FileSlot& f, int width, std::u32string& units) {
  units.clear();
  prepare_read(f);
  if (width > 1 && std::ftell(f.fp) == 0) {
    // A byte-order mark before the first line is not text.
    unsigned char bom[4];
    size_t got = std::fread(bom, 1, size_t(width), f.fp);
    bool is_bom = got == size_t(width) &&
                  ((width == 2 && bom[0] == 0xFF && bom[1] == 0xFE) ||
                   (width == 4 && bom[0] == 0xFF && bom[1] == 0xFE && bom[2] == 0 && bom[3] == 0));
    if (!is_bom) std::fseek(f.fp, 0, SEEK_SET);
  }
  bool any = false;
  for (;;) {
    unsigned char b[4];
    if (std::fread(b, 1, size_t(width), f.fp) != size_t(width)) break;
    any = true;
    char32_t u = 0;
    for (int i = width - 1; i >= 0; --i) u = (u << 8) | b[i];
    if (u == U'\n') return true;
    units.push_back(u);
  }
  return any;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// UTF-8 text to code points. A byte that does not start a valid sequence is
// taken as the Latin-1 character of that value (8-bit game text).
std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : c < 0xC2 ? -1 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : -1;
    char32_t cp = c;
    bool ok = extra > 0 && i + size_t(extra) < n;
    if (ok) {
      cp = c & (0x3F >> extra);
      for (int k = 1; ok && k <= extra; ++k) {
        unsigned char cc = s[i + size_t(k)];
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
          (cp >= 0xD800 && cp <= 0xDFFF))
        ok = false;
    }
    if (ok) {
      out.push_back(cp);
      i += size_t(extra) + 1;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

bool plain_read_line(FileSlot& f, std::string& line) {
  line.clear();
  prepare_read(f);
  bool any = false;
  for (;;) {
    int c = std::getc(f.fp);
    if (c == EOF) break;
    any = true;
    if (c == '\n') break;
    line += char(c);
  }
  // CR LF is the line end of the program's own text files; a CR that ends
  // the file is the same line end with its LF lost.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool encoding_read_line(FileSlot& f, std::string& line) {
  if (f.encoding == FileEncoding::Utf8) {
    prepare_read(f);
    bool first = std::ftell(f.fp) == 0;
    bool got = plain_read_line(f, line);
    if (got && first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    return got;
  }
  line.clear();
  int width = f.encoding == FileEncoding::Utf16 ? 2 : 4;
  std::u32string units;
  if (!read_units(f, width, units)) return false;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (width == 2 && u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    if ((u >= 0xD800 && u < 0xE000) || u > 0x10FFFF) u = 0xFFFD;
    append_utf8(line, u);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

int encoding_write_text(FileSlot& f, const std::string& text) {
  if (f.encoding == FileEncoding::Utf8) return plain_write(f, text.data(), int64_t(text.size()));
  std::string bytes;
  for (char32_t cp : decode_utf8(text)) {
    if (f.encoding == FileEncoding::Utf32) {
      for (int i = 0; i < 4; ++i) bytes += char((cp >> (8 * i)) & 0xFF);
      continue;
    }
    auto unit = [&bytes](char32_t u) {
      bytes += char(u & 0xFF);
      bytes += char((u >> 8) & 0xFF);
    };
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return plain_write(f, bytes.data(), int64_t(bytes.size()));
}

// Text goes through the file's own write operation, so the write guard of a
// hooked file sees it.
int plain_write_text(FileSlot& f, const std::string& text) {
  return f.ops.write(f, text.data(), int64_t(text.size()));
}

int plain_flush(FileSlot& f) {
  f.last = FileSlot::LastOp::None;
  return std::fflush(f.fp) == 0 ? FILE_OK : FILE_IO_ERROR;
}

}  // namespace

const FileDriver plain_driver = {plain_eof,  plain_close,     plain_seek,       plain_tell,
                                 plain_read, plain_write,     plain_read_line,  plain_write_text,
                                 plain_flush};

const FileDriver encoding_driver = {plain_eof,  plain_close, plain_seek,         plain_tell,
                                    plain_read, plain_write, encoding_read_line, encoding_write_text,
                                    plain_flush};

}  // namespace filelayer_detail
