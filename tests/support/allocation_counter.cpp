// Global operator new and delete replaced by counting versions over malloc.
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts requests in one atomic shared by all threads; each operator new here adds to it before
// calling malloc, so a failed request counts too. Relaxed order is enough because the number
// guards no other data.
std::atomic<std::uint64_t> allocations{0};

// A size of 0 asks for one byte, as malloc(0) may return null and that would be mistaken for
// running out of memory.
void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace testing_support {
std::uint64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}
}  // namespace testing_support

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Does not go through allocate, whose bad_alloc would end the program on leaving a noexcept
// function; failure comes back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
