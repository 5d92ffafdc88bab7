#include "storage/reload_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/os.h"
#include "storage/folders.h"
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

// Inside this run's temporary folder: files that nothing reads after the run.
bool in_run_tmpdir(const std::string& path) {
  if (tmpdir.empty()) return false;
  std::string folder = tmpdir;
  if (folder.back() != '/') folder += '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path.find("/../") == std::string::npos;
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

namespace {
// Started towards the disk in runs of at least this many bytes: fewer
// requests, and each still lets the disk work while the next run is made.
constexpr uint64_t kWritebackRun = uint64_t(1) << 20;
}  // namespace

StreamedReplace::~StreamedReplace() { discard(); }

void StreamedReplace::discard() {
  if (!fh_) return;
  std::fclose(fh_);
  fh_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(temp_path_, ec);
}

bool StreamedReplace::open(const std::string& temp_path) {
  discard();
  temp_path_ = temp_path;
  written_ = writeback_from_ = 0;
  ok_ = true;
  durable_ = !in_run_tmpdir(temp_path);
  std::error_code ec;
  std::filesystem::remove(temp_path, ec);
  fh_ = std::fopen(temp_path.c_str(), "wb");
  if (!fh_) return false;
  // Pieces are large: each goes to the system in one write, with no copy
  // through the stream's buffer.
  std::setvbuf(fh_, nullptr, _IONBF, 0);
  return true;
}

void StreamedReplace::append(std::span<const uint8_t> bytes) {
  if (!fh_ || !ok_ || bytes.empty()) return;
  ok_ = std::fwrite(bytes.data(), 1, bytes.size(), fh_) == bytes.size();
  written_ += bytes.size();
  if (ok_ && durable_ && written_ - writeback_from_ >= kWritebackRun) {
    // Only a head start: the sync in finish covers the whole file anyway.
    os_start_writeback(fh_, writeback_from_, written_ - writeback_from_);
    writeback_from_ = written_;
  }
}

void StreamedReplace::patch(uint64_t at, std::span<const uint8_t> bytes) {
  if (!fh_ || !ok_) return;
  if (at + bytes.size() > written_) {
    ok_ = false;
    return;
  }
  ok_ = std::fseek(fh_, static_cast<long>(at), SEEK_SET) == 0 &&
        std::fwrite(bytes.data(), 1, bytes.size(), fh_) == bytes.size() &&
        std::fseek(fh_, 0, SEEK_END) == 0;
}

void StreamedReplace::partly_written() {
  if (!fh_ || !replace_file_stage_hook) return;
  std::fflush(fh_);
  replace_file_stage_hook(1);
}

WriteResult StreamedReplace::finish(const std::string& path) {
  if (!fh_) return WriteResult::open_failed;
  // Synced before the rename, so a crash leaves either the old document or
  // the whole new one under the name, never a torn file.
  bool ok = ok_ && !std::ferror(fh_);
  if (ok && (durable_ || !in_run_tmpdir(path))) ok = os_fsync_file(fh_);
  else if (ok) ok = std::fflush(fh_) == 0;
  ok = (std::fclose(fh_) == 0) && ok;
  fh_ = nullptr;
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(temp_path_, ec);
    return WriteResult::write_failed;
  }
  if (replace_file_stage_hook) replace_file_stage_hook(2);
  // The rename replaces whatever is at the path, a link included, without
  // following it.
  std::filesystem::rename(temp_path_, path, ec);
  if (ec) {
    std::filesystem::remove(temp_path_, ec);
    return WriteResult::rename_failed;
  }
  return WriteResult::ok;
}

WriteResult replace_file(const std::string& path, const std::string& temp_path,
                         std::span<const uint8_t> bytes) {
  StreamedReplace out;
  if (!out.open(temp_path)) return WriteResult::open_failed;
  const size_t half = bytes.size() / 2;
  out.append(bytes.first(half));
  out.partly_written();
  out.append(bytes.subspan(half));
  return out.finish(path);
}

}  // namespace Reload::io
