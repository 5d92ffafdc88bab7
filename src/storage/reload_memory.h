// Where a document's heap takes its memory from: small chunks from the usual
// allocator, large ones as whole mappings that the system may back with huge
// pages. A big document is 100 MB of nodes; page by page, the faults cost
// more than reading the file.
#pragma once
#include <cstddef>
#include <memory_resource>

namespace Reload {

class ChunkSource final : public std::pmr::memory_resource {
 public:
  // Requests from this size on are mapped.
  static constexpr size_t kMapFrom = size_t(1) << 20;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* block, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// The one source every document heap draws on; it keeps a bounded number of
// freed large chunks for the next document.
ChunkSource* chunk_source();

// How a document heap groups its blocks: chunks grow until they hold this
// many, so a document of a million nodes takes a few dozen chunks.
std::pmr::pool_options document_pool_options();

}  // namespace Reload
