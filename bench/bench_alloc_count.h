// Counting replacements of the global allocation functions, for the benchmarks that check a frame
// allocates nothing (the library's own allocations are counted too, so a count of 0 means none at
// all). They are definitions: include this header in one source file of a benchmark program only.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kvbench {
inline std::atomic<uint64_t> gAllocations{0};
}  // namespace kvbench

// The counting allocator hands out malloc's memory, so its delete frees it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t n) {
  kvbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
