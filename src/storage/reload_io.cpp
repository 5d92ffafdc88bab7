#include "storage/reload_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/os.h"
#include "storage/vfile.h"

namespace Reload::io {

namespace {
constexpr size_t kWindowBytes = 64 * 1024;

bool refill(InFile* f) {
  f->window.resize(kWindowBytes);
  if (vfseek(f->vf, static_cast<long>(f->position), 0) != 0) {
    f->window.clear();
    return false;
  }
  size_t got = vfread(f->window.data(), 1, kWindowBytes, f->vf);
  f->window.resize(got);
  f->window_start = f->position;
  return got > 0;
}
}  // namespace

InFile* open_read(const std::string& path) {
  const bool embedded = path.compare(0, std::strlen(EMBED_PREFIX), EMBED_PREFIX) == 0;
  std::error_code ec;
  // A folder opens as a stream on some systems but reads nothing.
  if (!embedded && !std::filesystem::is_regular_file(path, ec)) return nullptr;
  VFile* vf = vfopen(path, "rb");
  if (!vf) return nullptr;
  auto* f = new InFile;
  f->vf = vf;
  const long end = vflength(vf);
  if (end > 0) f->file_size = static_cast<uint64_t>(end);
  return f;
}

void close_read(InFile* file) {
  if (!file) return;
  vfclose(file->vf);
  delete file;
}

bool read_whole(InFile* f) {
  if (f->file_size == 0 || vfseek(f->vf, 0, 0) != 0) return false;
  f->window.resize(static_cast<size_t>(f->file_size));
  const size_t got = vfread(f->window.data(), 1, f->window.size(), f->vf);
  f->window.resize(got);
  f->window_start = 0;
  return got == f->file_size;
}

size_t read_slow(InFile* f, void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (f->position >= f->file_size) break;
    uint64_t window_end = f->window_start + f->window.size();
    if (f->position < f->window_start || f->position >= window_end) {
      if (!refill(f)) break;
      window_end = f->window_start + f->window.size();
    }
    size_t offset = static_cast<size_t>(f->position - f->window_start);
    size_t take = std::min<size_t>(count - done, static_cast<size_t>(window_end - f->position));
    std::memcpy(out + done, f->window.data() + offset, take);
    done += take;
    f->position += take;
  }
  return done;
}


void (*replace_file_stage_hook)(int stage) = nullptr;

WriteResult replace_file(const std::string& path, const std::string& temp_path,
                         std::span<const uint8_t> bytes) {
  std::error_code ec;
  std::filesystem::remove(temp_path, ec);
  std::FILE* fh = std::fopen(temp_path.c_str(), "wb");
  if (!fh) return WriteResult::open_failed;
  const size_t half = bytes.size() / 2;
  bool ok = std::fwrite(bytes.data(), 1, half, fh) == half;
  if (replace_file_stage_hook) {
    std::fflush(fh);
    replace_file_stage_hook(1);
  }
  ok = ok && std::fwrite(bytes.data() + half, 1, bytes.size() - half, fh) == bytes.size() - half;
  // Synced before the rename, so a crash leaves either the old document or
  // the whole new one under the name, never a torn file.
  ok = os_fsync_file(fh) && ok;
  ok = (std::fclose(fh) == 0) && ok;
  if (!ok) {
    std::filesystem::remove(temp_path, ec);
    return WriteResult::write_failed;
  }
  if (replace_file_stage_hook) replace_file_stage_hook(2);
  // The rename replaces whatever is at the path, a link included, without
  // following it.
  std::filesystem::rename(temp_path, path, ec);
  if (ec) {
    std::filesystem::remove(temp_path, ec);
    return WriteResult::rename_failed;
  }
  return WriteResult::ok;
}

}  // namespace Reload::io
