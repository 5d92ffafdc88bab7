#include "storage/reload_memory.h"

#include <mutex>
#include <new>
#include <vector>

#include "core/os.h"

namespace Reload {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
size_t mapped_size(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Freed large chunks are kept for the next document rather than unmapped:
// a new mapping costs the system zeroing every page on first touch, which
// for a document of a million nodes is a quarter of its load. The kept
// pages are marked lazily free, so the system may still reclaim them under
// pressure, and at most kRetainLimit bytes are kept.
constexpr size_t kRetainLimit = size_t(256) << 20;

struct Retained {
  void* block;
  size_t size;
};

struct RetainedChunks {
  std::mutex lock;
  std::vector<Retained> blocks;
  size_t total = 0;
};

RetainedChunks& retained() {
  static RetainedChunks* chunks = new RetainedChunks;   // never destroyed: freed at exit
  return *chunks;
}

void* take_retained(size_t size) {
  RetainedChunks& r = retained();
  std::lock_guard<std::mutex> hold(r.lock);
  for (size_t i = r.blocks.size(); i-- > 0;) {
    if (r.blocks[i].size != size) continue;
    void* block = r.blocks[i].block;
    r.blocks[i] = r.blocks.back();
    r.blocks.pop_back();
    r.total -= size;
    return block;
  }
  return nullptr;
}

bool keep_retained(void* block, size_t size) {
  RetainedChunks& r = retained();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.total + size > kRetainLimit) return false;
  r.blocks.reserve(r.blocks.size() + 1);
  r.blocks.push_back({block, size});
  r.total += size;
  return true;
}
}  // namespace

void* ChunkSource::do_allocate(size_t bytes, size_t alignment) {
  if (bytes < kMapFrom) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  // Mappings are page-aligned, which covers any alignment a heap asks for.
  const size_t size = mapped_size(bytes);
  if (void* block = take_retained(size)) return block;
  void* block = os_map_memory(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void ChunkSource::do_deallocate(void* block, size_t bytes, size_t alignment) {
  if (bytes < kMapFrom) return std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  const size_t size = mapped_size(bytes);
  os_release_pages_lazily(block, size);
  if (!keep_retained(block, size)) os_unmap_memory(block, size);
}

ChunkSource* chunk_source() {
  static ChunkSource source;
  return &source;
}

std::pmr::pool_options document_pool_options() {
  std::pmr::pool_options options;
  options.max_blocks_per_chunk = size_t(1) << 20;
  return options;
}

}  // namespace Reload
