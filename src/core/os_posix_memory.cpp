// Large anonymous mappings for the allocators of big documents.
#include <sys/mman.h>

#include "core/os.h"

void* os_map_memory(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // Only advice: where huge pages are off the block works the same.
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void os_unmap_memory(void* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

void os_release_pages_lazily(void* block, size_t bytes) {
  if (!block || bytes == 0) return;
#ifdef MADV_FREE
  if (madvise(block, bytes, MADV_FREE) == 0) return;
#endif
  // Without lazy freeing, keeping the pages is still correct; only the
  // memory stays counted to the process until the block is reused.
}
