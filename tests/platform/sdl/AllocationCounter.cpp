/*
 * Replaces the global operator new and delete with versions that go through Allocate and Release
 * to malloc and free. Constructing an AllocationCounter zeroes one process-wide tally and raises a
 * flag, Allocate adds to the tally while the flag is up, and the destructor lowers it. Flag and
 * tally are shared by all threads and instances, so a second live counter would reset the first.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Never inlined into a caller: the compiler must not match these mallocs and frees against the new
// and delete expressions that call them.
[[gnu::noinline]] void* Allocate(std::size_t n) {
    // Counted before malloc runs, so a failed request counts too. Frees are not counted.
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for failure and throw.
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void Release(void* p) noexcept {
    std::free(p);
}
}  // namespace

namespace numerge::platform::sdl::testing {

AllocationCounter::AllocationCounter() {
    g_allocations = 0;
    g_counting = true;
}
AllocationCounter::~AllocationCounter() {
    g_counting = false;
}
long AllocationCounter::Count() const {
    return g_allocations.load();
}

}  // namespace numerge::platform::sdl::testing

[[gnu::noinline]] void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    Release(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    Release(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
