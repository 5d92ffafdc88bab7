#include "storage/reload_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/os.h"
#include "storage/filelayer.h"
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
  if (!fnum_) return;
  file_close(fnum_);
  fnum_ = 0;
  safe_unlink(temp_path_);
}

bool StreamedReplace::open(const std::string& temp_path) {
  discard();
  temp_path_ = temp_path;
  written_ = writeback_from_ = 0;
  ok_ = true;
  durable_ = !in_run_tmpdir(temp_path);
  safe_unlink(temp_path);
  // Through the file layer, so that its open filter judges the file like
  // any other write (the editor's folder is read-only during a test play).
  if (OPENFILE(temp_path, FOR_OUTPUT, fnum_) != FILE_OK) fnum_ = 0;
  return fnum_ != 0;
}

void StreamedReplace::append(std::span<const uint8_t> bytes) {
  if (!fnum_ || !ok_ || bytes.empty()) return;
  ok_ = file_write(fnum_, int64_t(written_) + 1, bytes.data(), int64_t(bytes.size())) == FILE_OK;
  written_ += bytes.size();
  if (ok_ && durable_ && written_ - writeback_from_ >= kWritebackRun) {
    // Only a head start: the sync in finish covers the whole file anyway.
    file_start_writeback(fnum_, writeback_from_, written_ - writeback_from_);
    writeback_from_ = written_;
  }
}

void StreamedReplace::patch(uint64_t at, std::span<const uint8_t> bytes) {
  if (!fnum_ || !ok_) return;
  if (at + bytes.size() > written_) {
    ok_ = false;
    return;
  }
  ok_ = file_write(fnum_, int64_t(at) + 1, bytes.data(), int64_t(bytes.size())) == FILE_OK;
}

void StreamedReplace::partly_written() {
  if (!fnum_ || !replace_file_stage_hook) return;
  file_flush(fnum_);
  replace_file_stage_hook(1);
}

WriteResult StreamedReplace::finish(const std::string& path) {
  if (!fnum_) return WriteResult::open_failed;
  // Synced before the rename, so a crash leaves either the old document or
  // the whole new one under the name, never a torn file.
  bool ok = ok_;
  if (ok && (durable_ || !in_run_tmpdir(path))) ok = file_sync(fnum_) == FILE_OK;
  else if (ok) ok = file_flush(fnum_) == FILE_OK;
  ok = (file_close(fnum_) == FILE_OK) && ok;
  fnum_ = 0;
  if (!ok) {
    safe_unlink(temp_path_);
    return WriteResult::write_failed;
  }
  if (replace_file_stage_hook) replace_file_stage_hook(2);
  // The rename asks the open filter about both names and replaces whatever
  // is at the path, a link included, in one step.
  if (!renamefile(temp_path_, path)) {
    safe_unlink(temp_path_);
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
