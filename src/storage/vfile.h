// VFile: a read stream over a disk file or over a file embedded in the
// program ("res://" + its embedded path), so a default document that ships
// inside the program loads like any file. The names and argument order follow
// the standard stream functions they stand for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum VFileKind : int32_t {
  vfDisk = 0,    // a standard stream
  vfMemory = 1,  // read-only bytes
};

struct VFile {
  VFileKind kind = vfDisk;
  std::FILE* stream = nullptr;          // vfDisk
  uint32_t position = 0;                // vfMemory: read position, 0-based
  const unsigned char* data = nullptr;  // vfMemory
  uint32_t length = 0;                  // vfMemory
};

constexpr const char* EMBED_PREFIX = "res://";

// "res://" paths open the embedded file (mode "r" or "rb" only); other paths
// open the disk file with the mode of fopen. Null on failure.
VFile* vfopen(const std::string& path, const char* mode);
// Closes a disk file's stream and frees vf. 0, or EOF when the close failed.
int vfclose(VFile* vf);
// The number of whole items read.
size_t vfread(void* dst, size_t size, size_t count, VFile* vf);
// The number of items written; disk files only.
size_t vfwrite(const void* src, size_t size, size_t count, VFile* vf);
// The next byte (0 to 255), or -1 at the end.
int vfgetc(VFile* vf);
// whence 0: from the start, 1: from the current position, 2: from the end.
// 0 on success.
int vfseek(VFile* vf, long offset, int whence);
long vftell(VFile* vf);
// The length of the file in bytes.
long vflength(VFile* vf);
