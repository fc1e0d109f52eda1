/*
 * Replaces the global operator new and delete so that each request for memory raises one shared
 * counter. The new forms go through two helpers, one for ordinary and one for over-aligned
 * requests, which count first and then take memory from the C library. Throwing forms pass the
 * result through a null check, while nothrow forms return it as it is. Both helpers return memory
 * that free accepts, so every delete form ends there and leaves the counter alone.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Kept in its own file: seen inline beside standard containers, g++ 12 mistakes the
// malloc/free pairing for a mismatched new/delete.

namespace {

// Constant-initialised, so it is ready even for allocations made while other files' globals are
// being constructed.
std::atomic<std::uint64_t> allocations{0};

void* allocate(std::size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which orThrow would take for exhausted memory, so an empty request
  // asks for one byte.
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t align) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  // Size 3 with alignment 16 rounds to 16. Size 0 rounds to 0, so one whole alignment unit is
  // requested instead.
  return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

// Kept apart from the helpers because they are noexcept and also serve the nothrow forms, which
// must report failure as null.
void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

std::uint64_t sf::test::allocationCount() { return allocations.load(std::memory_order_relaxed); }

// Plain, array and nothrow forms.
void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// Over-aligned forms.
void* operator new(std::size_t size, std::align_val_t a) {
  return orThrow(allocateAligned(size, a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return orThrow(allocateAligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
