#include "level/array.h"

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define ARRAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARRAY_ASAN 1
#endif
#endif
#ifdef ARRAY_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Under AddressSanitizer the unused part of a block, and a kept block
// whole, are poisoned, so that a read past a list's end is still caught.
// A block in use is also a root region of LeakSanitizer: mapped memory is
// not scanned for pointers otherwise, and what a list in it holds (a
// room's own lists) would be reported lost when the process ends without
// unwinding, as a fatal error ends it.
void mark_in_use(void* block, size_t bytes, size_t size) {
#ifdef ARRAY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, size - bytes);
    __lsan_register_root_region(block, bytes);
#else
    (void)block, (void)bytes, (void)size;
#endif
}

// A block in use that is kept or unmapped; bytes as it was taken.
void mark_out_of_use(void* block, size_t bytes) {
#ifdef ARRAY_ASAN
    __lsan_unregister_root_region(block, bytes);
#else
    (void)block, (void)bytes;
#endif
}

void mark_kept(void* block, size_t size) {
#ifdef ARRAY_ASAN
    ASAN_POISON_MEMORY_REGION(block, size);
#else
    (void)block, (void)size;
#endif
}

struct kept_block {
    void* block = nullptr;
    size_t size = 0;
};

// Per thread, so that no lock is needed. The cache itself is never
// destroyed, so that a list freed late at exit still finds it; the janitor
// returns the kept blocks when the thread ends, and blocks given back after
// that are unmapped at once.
struct block_cache {
    static constexpr int slots = 8;
    kept_block kept[slots];
    size_t kept_bytes;
    bool closed;
};

thread_local block_cache cache{};

struct cache_janitor {
    void start() {}
    ~cache_janitor() {
        for (kept_block& k : cache.kept) {
            if (!k.block) continue;
#ifdef ARRAY_ASAN
            ASAN_UNPOISON_MEMORY_REGION(k.block, k.size);
#endif
            munmap(k.block, k.size);
            k = kept_block{};
        }
        cache.kept_bytes = 0;
        cache.closed = true;
    }
};

thread_local cache_janitor janitor;

size_t block_size_for(size_t bytes) {
    size_t size = big_block_bytes;
    while (size < bytes && size <= (static_cast<size_t>(-1) >> 1)) size <<= 1;
    return size < bytes ? 0 : size;
}

}  // namespace

void* big_block_take(size_t bytes) {
    janitor.start();
    const size_t size = block_size_for(bytes);
    if (size == 0) return nullptr;
    // The smallest kept block that is large enough.
    kept_block* best = nullptr;
    for (kept_block& k : cache.kept)
        if (k.block && k.size >= size && (!best || k.size < best->size)) best = &k;
    if (best) {
        void* block = best->block;
        mark_in_use(block, bytes, best->size);
        cache.kept_bytes -= best->size;
        *best = kept_block{};
        return block;
    }
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    mark_in_use(block, bytes, size);
    return block;
}

void big_block_give(void* block, size_t bytes) {
    if (!block) return;
    mark_out_of_use(block, bytes);
    const size_t size = block_size_for(bytes);
    if (!cache.closed && cache.kept_bytes + size <= big_block_keep_bytes) {
        janitor.start();
        for (kept_block& k : cache.kept) {
            if (k.block) continue;
            k = kept_block{block, size};
            cache.kept_bytes += size;
            mark_kept(block, size);
            return;
        }
    }
#ifdef ARRAY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
    munmap(block, size);
}
