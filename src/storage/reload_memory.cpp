#include "storage/reload_memory.h"

#include <new>

#include "core/os.h"

namespace Reload {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
size_t mapped_size(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace

void* ChunkSource::do_allocate(size_t bytes, size_t alignment) {
  if (bytes < kMapFrom) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  // Mappings are page-aligned, which covers any alignment a heap asks for.
  void* block = os_map_memory(mapped_size(bytes));
  if (!block) throw std::bad_alloc();
  return block;
}

void ChunkSource::do_deallocate(void* block, size_t bytes, size_t alignment) {
  if (bytes < kMapFrom) return std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  os_unmap_memory(block, mapped_size(bytes));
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
