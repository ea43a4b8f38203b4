// Memory for whole pictures and screens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

// Memory for pixel buffers. Large ones are mapped with their pages already
// in place: taking a page fault at each first touch instead costs about 3 ms
// a megabyte on some virtual machines, more than unpacking the pixels.
void* pixel_memory(size_t bytes);
void free_pixel_memory(void* p, size_t bytes) noexcept;

// An allocator for pixel buffers that leaves new elements unset: they are
// written whole right after they are made, so clearing them first is wasted.
template <class T>
struct NoInit : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = NoInit<U>;
    };
    NoInit() = default;
    template <class U>
    NoInit(const NoInit<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(pixel_memory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { free_pixel_memory(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// A buffer of 0xAARRGGBB or 0x00RRGGBB pixels.
using Pixels = std::vector<uint32_t, NoInit<uint32_t>>;

}  // namespace plat
