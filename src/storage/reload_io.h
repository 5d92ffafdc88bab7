// The two places where tree documents touch files: a seekable read stream
// (kept open by lazily loaded documents) and the replacement of a whole file
// by new bytes. Only these functions know how files are opened, so the file
// layer can take them over without the reader or writer changing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Reload::io {

struct InFile;

// Null when the file cannot be opened for reading.
InFile* open_read(const std::string& path);
void close_read(InFile* file);
// Bytes actually read (fewer at the end of the file).
size_t read(InFile* file, void* buffer, size_t count);
// Seeking past the end is allowed; reads there give nothing.
void seek(InFile* file, uint64_t position);
uint64_t tell(const InFile* file);
uint64_t size(const InFile* file);

enum class WriteResult { ok, open_failed, write_failed, rename_failed };

// Writes bytes to temp_path (replacing a stale one), flushes it to the disk
// and renames it over path in one step. The old file at path is never
// removed first; on any failure it stays as it was and temp_path is removed.
WriteResult replace_file(const std::string& path, const std::string& temp_path,
                         std::span<const uint8_t> bytes);

}  // namespace Reload::io
