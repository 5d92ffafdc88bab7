// OPENFILE's open-file table and its lock, shared with the file layer's
// tests. Lock order as in filelayer.cpp: the file-number table's lock first,
// openfiles_mutex inside it.
#pragma once
#include <array>
#include <memory>
#include <mutex>

#include "storage/filelayer.h"

namespace filelayer_state {

struct OpenFilesTable {
  std::array<std::unique_ptr<OpenFileEntry>, 256> slots;  // slot 0 never used
  int lazily_closed = 0;
};

OpenFilesTable& openfiles();
std::mutex& openfiles_mutex();

}  // namespace filelayer_state
