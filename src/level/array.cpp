#include "level/array.h"

#include <sys/mman.h>

#include <cstdint>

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

// Blocks of a huge page or more start at a huge page boundary, and the
// whole huge pages that the bytes asked for fill are marked for huge pages:
// a level's first read then takes one page fault for each 2 MiB of them
// instead of 512. The rest stays in small pages, so that resident memory
// still follows the bytes used.
constexpr size_t huge_page_bytes = size_t{2} << 20;

void* map_block(size_t size) {
    if (size < huge_page_bytes) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    // One huge page more than asked for, cut back to the aligned block.
    const size_t span = size + huge_page_bytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (at + huge_page_bytes - 1) & ~(huge_page_bytes - 1);
    const size_t head = start - at;
    if (head > 0) munmap(raw, head);
    if (span - head > size) munmap(reinterpret_cast<void*>(start + size), span - head - size);
    return reinterpret_cast<void*>(start);
}

void advise_huge_pages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const size_t whole = bytes & ~(huge_page_bytes - 1);
    if (whole > 0) madvise(block, whole, MADV_HUGEPAGE);
#else
    (void)block, (void)bytes;
#endif
}

// The pages of a fresh block that the bytes asked for are faulted in by
// one call rather than one fault each as they are first written: they are
// written whole right after (a file read into them, pages converted).
void populate(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const size_t page = 4096;
    madvise(block, (bytes + page - 1) / page * page, MADV_POPULATE_WRITE);
#else
    (void)block, (void)bytes;
#endif
}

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
        // A larger block is split: the head of the size asked for now,
        // which comes back under that size, and the rest kept on its own.
        // Handed out whole, the rest would stay mapped, unused, for good.
        if (best->size > size) {
            best->block = static_cast<char*>(block) + size;
            best->size -= size;
            cache.kept_bytes -= size;
        } else {
            cache.kept_bytes -= best->size;
            *best = kept_block{};
        }
        mark_in_use(block, bytes, size);
        advise_huge_pages(block, bytes);
        return block;
    }
    void* block = map_block(size);
    if (!block) return nullptr;
    mark_in_use(block, bytes, size);
    advise_huge_pages(block, bytes);
    populate(block, bytes);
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
