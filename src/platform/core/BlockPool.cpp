/*
 * Serves blocks of one size from the free list first, then from the newest chunk, and sends other
 * sizes to the global heap, so release must get the size allocate was given.
 */
#include "platform/core/BlockPool.h"

#include <algorithm>
#include <new>

namespace sf {

namespace {
constexpr std::size_t kMaxChunkBytes = 64 * 1024;
constexpr std::size_t kMaxChunkBlocks = 1024;
constexpr std::size_t kLine = 64;  // a block of 64 bytes fills one cache line exactly

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

BlockPool::BlockPool(std::size_t size, std::size_t alignment)
    : size_(size),
      alignment_(std::max(alignment, alignof(FreeBlock))),
      header_(roundUp(sizeof(Chunk), std::max(alignment_, kLine))) {
  // A freed block keeps the free-list link in its own memory, so even a tiny object gets room for
  // one.
  block_ = roundUp(std::max(size, sizeof(FreeBlock)), alignment_);
}

void BlockPool::grow() {
  const std::size_t bytes = header_ + nextBlocks_ * block_;
  void* memory = ::operator new (bytes, std::align_val_t{std::max(alignment_, kLine)});
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->next = chunks_;
  chunks_ = chunk;
  bump_ = static_cast<char*>(memory) + header_;
  end_ = static_cast<char*>(memory) + bytes;
  // Doubling stops at whichever ceiling comes first: 64-byte blocks reach 1024 per chunk, 96-byte
  // ones stay at 512, since 1024 would take 98304 bytes.
  if (nextBlocks_ < kMaxChunkBlocks && (2 * nextBlocks_) * block_ <= kMaxChunkBytes)
    nextBlocks_ *= 2;
}

void* BlockPool::allocate(std::size_t size) {
  if (size != size_) return ::operator new(size);
  if (FreeBlock* b = free_) {
    free_ = b->next;
    return b;
  }
  // Both are null before the first chunk, so the first call grows too.
  if (bump_ == end_) grow();
  void* block = bump_;
  bump_ += block_;
  return block;
}

void BlockPool::release(void* block, std::size_t size) noexcept {
  if (size != size_) {
    ::operator delete(block);
    return;
  }
  auto* b = static_cast<FreeBlock*>(block);
  b->next = free_;
  free_ = b;
}

}  // namespace sf
