// VFile: one read interface over disk streams and embedded files.
#include "storage/vfile.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "storage/embed.h"

// Picks the source once, from the path's prefix, and records it in the VFile's kind, on which the
// other functions then branch. Disk files pass through to C stdio; embedded ones are read in place
// from their data, with position as the cursor. Reads and seeks keep position between 0 and
// length. A VFile from here is released with vfclose.
VFile* vfopen(const std::string& path, const char* mode) {
  if (path.compare(0, 6, EMBED_PREFIX) == 0) {
    std::string m = mode ? mode : "";
    if (m != "r" && m != "rb") {
      debug_at_level(errShowBug, "vfopen: unsupported mode " + m);
      return nullptr;
    }
    // The comparison above matches only a prefix of exactly six characters, so this leaves the
    // bare embedded name.
    const EmbeddedFile* embed = embedded_file_lookup(path.substr(6));
    if (!embed) {
      debug_at_level(errError, "vfopen: " + path + " not found");
      return nullptr;
    }
    auto* vf = new VFile;
    vf->kind = vfMemory;
    vf->data = embed->data;
    vf->length = embed->length;
    return vf;
  }
  std::string disk = path;
  std::replace(disk.begin(), disk.end(), '\\', '/');
  std::FILE* fp = std::fopen(disk.c_str(), mode);
  if (!fp) return nullptr;
  auto* vf = new VFile;
  vf->stream = fp;
  return vf;
}

int vfclose(VFile* vf) {
  if (!vf) return 0;
  int result = 0;
  if (vf->kind == vfDisk && vf->stream) result = std::fclose(vf->stream);
  // Embedded data is only pointed to, so it outlives the VFile and is not freed here.
  delete vf;
  return result;
}

size_t vfread(void* dst, size_t size, size_t count, VFile* vf) {
  if (vf->kind == vfDisk) return std::fread(dst, size, count, vf->stream);
  if (size == 0) return 0;
  size_t want = size * count;
  // Both are unsigned: this cannot wrap because position never passes length.
  size_t left = vf->length - vf->position;
  size_t got = std::min(want, left);
  std::memcpy(dst, vf->data + vf->position, got);
  vf->position += uint32_t(got);
  // Whole items only, though position moves by bytes: size 4, count 3 with 10 bytes left copies 10
  // and returns 2.
  return got / size;
}

size_t vfwrite(const void* src, size_t size, size_t count, VFile* vf) {
  if (vf->kind == vfDisk) return std::fwrite(src, size, count, vf->stream);
  showbug("Can't use vfwrite on memory buffers");
  return 0;
}

int vfgetc(VFile* vf) {
  if (vf->kind == vfDisk) {
    int c = std::fgetc(vf->stream);
    return c == EOF ? -1 : c;
  }
  if (vf->position >= vf->length) return -1;
  return vf->data[vf->position++];
}

int vfseek(VFile* vf, long offset, int whence) {
  if (vf->kind == vfDisk) {
    int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return std::fseek(vf->stream, offset, how);
  }
  long long target = vf->position;
  if (whence == 0) target = offset;
  else if (whence == 1) target = (long long)vf->position + offset;
  else if (whence == 2) target = (long long)vf->length + offset;
  // Out-of-range targets stop at the nearest end instead of failing: with length 10, whence 2 and
  // offset -4 gives 6, while offset 5 gives 10. The sum is signed and wide so that a negative
  // target reaches the clamp as negative.
  vf->position = uint32_t(std::clamp<long long>(target, 0, vf->length));
  return 0;
}

long vftell(VFile* vf) {
  if (vf->kind == vfDisk) return std::ftell(vf->stream);
  return long(vf->position);
}

long vflength(VFile* vf) {
  if (vf->kind == vfMemory) return long(vf->length);
  long at = std::ftell(vf->stream);
  std::fseek(vf->stream, 0, SEEK_END);
  long end = std::ftell(vf->stream);
  // Measuring moved the stream to its end; this restores the caller's place.
  std::fseek(vf->stream, at, SEEK_SET);
  return end;
}
