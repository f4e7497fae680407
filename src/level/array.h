#pragma once
// The checked list type of the level record.
//
// Every list in tr_level is an array: contiguous elements and a 32-bit
// count. Readers size a fresh array once, to a count from the file, with
// array_resize; every index goes through array_at (operator[] is the same
// check), so a bad index in a level file ends in "array[] out of bounds
// (list NAME, index I of N)" instead of touching memory it should not; the
// name is the one the list is declared with. Storage that cannot be obtained
// ends in "array[] not enough memory". array_release frees the storage and
// leaves the array empty; the destructor does the same, so a fatal error
// thrown halfway through a read leaks nothing.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "console/log.h"

// Storage of big_block_bytes or more (texture pages, the level file) comes
// in whole blocks of pages, a power of two in size, that are kept for the
// next one when freed (big_block_keep_bytes of them at most). Memory that a
// level read touched is so touched again: the file's block, freed once the
// file is parsed, holds the 32-bit pages converted next, and reading another
// level faults in no fresh pages. Only their first use costs page faults.
// A kept block larger than an ask is split: the ask gets a head of its own
// size, and the rest is kept on its own.
constexpr size_t big_block_bytes = size_t{256} << 10;
constexpr size_t big_block_keep_bytes = size_t{64} << 20;
// nullptr when no memory is left.
void* big_block_take(size_t bytes);
void big_block_give(void* block, size_t bytes);

// Leaves elements default-initialised when no value is given, so that
// texture pages written whole right after sizing are not zeroed first.
template <typename T>
struct default_init_allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = default_init_allocator<U>;
    };
    default_init_allocator() = default;
    template <typename U>
    default_init_allocator(const default_init_allocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        if (n * sizeof(T) < big_block_bytes) return std::allocator<T>::allocate(n);
        void* block = big_block_take(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < big_block_bytes)
            std::allocator<T>::deallocate(p, n);
        else
            big_block_give(p, n * sizeof(T));
    }
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The fatal error of an index outside a list: "array[] out of bounds (list
// name, index i of count)". The world builder's own index checks use it too.
[[noreturn]] inline void array_out_of_bounds(const char* name, int64_t index, uint64_t count) {
    fatal_error("array[] out of bounds (list %s, index %lld of %llu)", name, static_cast<long long>(index),
                static_cast<unsigned long long>(count));
}

template <typename T>
class array {
public:
    explicit array(const char* name = "unnamed") : name_(name) {}

    const char* name() const { return name_; }
    uint32_t count() const { return static_cast<uint32_t>(items_.size()); }
    bool empty() const { return items_.empty(); }

    // Whole-list access for loops that are bounded by count().
    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + items_.size(); }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + items_.size(); }

    T& operator[](uint32_t i) { return items_[checked(i)]; }
    const T& operator[](uint32_t i) const { return items_[checked(i)]; }

    template <typename U>
    friend void array_resize(array<U>& a, uint32_t n, const U& fill);
    template <typename U>
    friend void array_release(array<U>& a);
    template <typename U>
    friend void array_resize_for_overwrite(array<U>& a, uint32_t n);
    template <typename U>
    friend void array_resize_head_unset(array<U>& a, uint32_t n, uint32_t head);

private:
    uint32_t checked(uint32_t i) const {
        if (i >= items_.size()) array_out_of_bounds(name_, i, count());
        return i;
    }

    const char* name_;
    std::vector<T, default_init_allocator<T>> items_;
};

// Largest storage one list may take. No list of a real level comes near
// it; asking the allocator for more would, with memory overcommit, only
// fail later while the fill touches the pages.
constexpr uint64_t array_max_bytes = 1ull << 30;

// Resizes to n elements: new ones are copies of fill, the first
// min(old, n) elements are kept. n equal to the count does nothing.
template <typename T>
void array_resize(array<T>& a, uint32_t n, const T& fill) {
    if (n == a.items_.size()) return;
    if (static_cast<uint64_t>(n) * sizeof(T) > array_max_bytes) fatal_error("array[] not enough memory");
    try {
        a.items_.resize(n, fill);
    } catch (const std::bad_alloc&) {
        fatal_error("array[] not enough memory");
    } catch (const std::length_error&) {
        fatal_error("array[] not enough memory");
    }
}

template <typename T>
void array_resize(array<T>& a, uint32_t n) {
    array_resize(a, n, T{});
}

// An empty array sized to n elements whose contents are left unset, for
// lists the caller writes whole at once (texture pages).
template <typename T>
void array_resize_for_overwrite(array<T>& a, uint32_t n) {
    if (static_cast<uint64_t>(n) * sizeof(T) > array_max_bytes) fatal_error("array[] not enough memory");
    try {
        std::vector<T, default_init_allocator<T>>().swap(a.items_);
        a.items_.resize(n);
    } catch (const std::bad_alloc&) {
        fatal_error("array[] not enough memory");
    }
}

// array_resize for a list whose first `head` (at most n) elements the
// caller writes whole right away: an empty list leaves them unset instead of
// filling them first. The others are value-initialised, as array_resize
// leaves them.
template <typename T>
void array_resize_head_unset(array<T>& a, uint32_t n, uint32_t head) {
    if (!a.empty() || head == 0) {
        array_resize(a, n);
        return;
    }
    array_resize_for_overwrite(a, n);
    for (uint32_t i = head; i < n; ++i) ::new (static_cast<void*>(&a.items_[i])) T{};
}

template <typename T>
T& array_at(array<T>& a, uint32_t i) {
    return a[i];
}

template <typename T>
const T& array_at(const array<T>& a, uint32_t i) {
    return a[i];
}

template <typename T>
void array_release(array<T>& a) {
    std::vector<T, default_init_allocator<T>>().swap(a.items_);
}
