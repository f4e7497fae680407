// Custom mutator for the fourth-generation targets (codes 6 and 7), linked
// into them by tools/fuzz.sh. Their files keep every record in one zlib
// chunk, where plain byte mutations only break the stream. Half of the
// mutations therefore work on the decompressed geometry and compress it
// again.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The geometry chunk follows the version, three page counts and three page
// chunks (uncompressed size, compressed size, bytes).
bool find_geometry(const uint8_t* data, size_t size, size_t& at) {
    size_t p = 4 + 3 * 2;
    for (int i = 0; i < 3; ++i) {
        if (p + 8 > size) return false;
        p += 8 + size_t(get32(data + p + 4));
    }
    if (p + 8 > size) return false;
    at = p;
    return true;
}

size_t mutate_geometry(uint8_t* data, size_t size, size_t max_size) {
    size_t at;
    if (!find_geometry(data, size, at)) return 0;
    uLongf plain_size = get32(data + at);
    uint32_t packed_size = get32(data + at + 4);
    if (plain_size == 0 || plain_size > (1u << 20) || at + 8 + size_t(packed_size) > size) return 0;
    std::vector<uint8_t> plain(plain_size + 256);
    if (uncompress(plain.data(), &plain_size, data + at + 8, packed_size) != Z_OK) return 0;
    size_t n = LLVMFuzzerMutate(plain.data(), plain_size, plain.size());
    uLongf repacked = compressBound(n);
    std::vector<uint8_t> packed(repacked);
    if (compress2(packed.data(), &repacked, plain.data(), n, 1) != Z_OK) return 0;
    if (at + 8 + repacked > max_size) return 0;
    put32(data + at, static_cast<uint32_t>(n));
    put32(data + at + 4, static_cast<uint32_t>(repacked));
    std::memcpy(data + at + 8, packed.data(), repacked);
    return at + 8 + repacked;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
    if (seed & 1)
        if (size_t n = mutate_geometry(data, size, max_size)) return n;
    return LLVMFuzzerMutate(data, size, max_size);
}
