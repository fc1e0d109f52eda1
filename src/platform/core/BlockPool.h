#pragma once
// Where components and scene objects live: each class keeps its instances in a pool of its
// own.
//
// A pool hands out blocks of one size from chunks that never move, in order from the newest
// chunk, and takes freed blocks back for reuse. Instances of one type made together lie
// together in memory, so a frame that calls every component of a step walks each type's
// components in order instead of chasing them across the heap; an address never changes,
// so references and handles stay valid for an instance's whole life.
//
// `SF_COMPONENT` gives each component class the allocation functions that use its pool. A
// class derived from one without `SF_COMPONENT` of its own, being larger, is allocated on
// the global heap as before.

#include <cstddef>

namespace sf {

class BlockPool {
 public:
  BlockPool(std::size_t size, std::size_t alignment);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  /// A block for an object of `size` bytes (from the global heap unless it is the pool's size).
  void* allocate(std::size_t size);
  void release(void* block, std::size_t size) noexcept;

  /// The pool of type T. It lives as long as the program: an instance may be freed by a
  /// static's destructor at exit.
  template <class T>
  static BlockPool& of() {
    static BlockPool* pool = new BlockPool(sizeof(T), alignof(T));
    return *pool;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* next;
  };
  void grow();

  std::size_t size_;            // the objects' own size
  std::size_t block_;           // their size rounded up to the alignment
  std::size_t alignment_;       // of the blocks; chunks start on a cache line
  std::size_t header_;          // a chunk's link, rounded up to a cache line
  std::size_t nextBlocks_ = 8;  // blocks in the next chunk: doubling up to a ceiling
  FreeBlock* free_ = nullptr;
  char* bump_ = nullptr;
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;  // every chunk, kept for good
};

}  // namespace sf
