// The readers' own memory streams (views) read as SDL's memory stream does,
// the primitives and record blocks decode the same from both, and large
// lists reuse the blocks of pages freed before them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "level/array.h"
#include "level/memory_stream.h"
#include "level/primitives.h"
#include "level_bytes.h"
#include "support/fatal_catcher.h"

namespace {

// The generator is passed by reference and moves on with each call, so every call gets fresh
// bytes, while the fixed seeds in the tests make a failing round repeat exactly.
std::vector<uint8_t> random_bytes(std::mt19937& random, size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Both streams over the same bytes, closed at the end.
struct stream_pair {
    // Both streams point into this vector, so it must not be resized while they are open. The
    // destructor closes them in its body, before the members are destroyed.
    std::vector<uint8_t> bytes;
    // Null when there are no bytes, so a test that may produce an empty vector has to check it
    // before comparing.
    SDL_RWops* sdl;
    SDL_RWops* view;
    explicit stream_pair(std::vector<uint8_t> b) : bytes(std::move(b)) {
        // SDL makes no stream of size 0 everywhere; one byte read to its end stands in.
        sdl = bytes.empty() ? nullptr : SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
        view = view_stream_open(bytes.data(), bytes.size(), "test");
    }
    ~stream_pair() {
        if (sdl) SDL_RWclose(sdl);
        SDL_RWclose(view);
    }
};

}  // namespace

TEST(ViewStream, SeeksAndReadsAsSdlsMemoryStream) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // At least one byte, so that the SDL stream exists in every round, and at most 300.
        stream_pair s(random_bytes(random, 1 + random() % 300));
        const int size = static_cast<int>(s.bytes.size());
        for (int op = 0; op < 60; ++op) {
            if (random() % 2) {
                const int whence = static_cast<int>(random() % 3);
                // The offset reaches one and a half sizes either way: for 100 bytes it runs from
                // -150 to 150. Seeks thus land before the start and past the end for each whence,
                // where both streams must clamp alike.
                const int offset = static_cast<int>(random() % (3 * size + 1)) - size - size / 2;
                ASSERT_EQ(SDL_RWseek(s.view, offset, whence), SDL_RWseek(s.sdl, offset, whence))
                    << "round " << round << " op " << op;
            } else {
                // Item size runs from -1 to 7 and count from -1 to 38. Zero tests the empty
                // request, and -1 becomes a huge number once it is converted to an unsigned size.
                const int item = static_cast<int>(random() % 9) - 1;
                const int count = static_cast<int>(random() % 40) - 1;
                // The stream holds no more than 300 bytes, so 400 leave room for a read to its
                // end. The 0xAA filling lets the comparison also show bytes written beyond what
                // was read.
                std::vector<uint8_t> a(400, 0xAA), b(400, 0xAA);
                ASSERT_EQ(SDL_RWread(s.view, a.data(), item, count), SDL_RWread(s.sdl, b.data(), item, count))
                    << "round " << round << " op " << op;
                ASSERT_EQ(a, b) << "round " << round << " op " << op;
            }
            // The position is compared after every step, so a drift is reported at the operation
            // that caused it and not at some later read.
            ASSERT_EQ(SDL_RWseek(s.view, 0, RW_SEEK_CUR), SDL_RWseek(s.sdl, 0, RW_SEEK_CUR));
        }
    }
}

TEST(ViewStream, AnEmptyViewReadsNothing) {
    SDL_RWops* view = view_stream_open(nullptr, 0, "test");
    uint8_t byte = 7;
    EXPECT_EQ(SDL_RWread(view, &byte, 1, 1), 0);
    EXPECT_EQ(byte, 7);
    // With a size of 0 the start is also the end, so seeks in both directions are held at 0.
    EXPECT_EQ(SDL_RWseek(view, 5, RW_SEEK_SET), 0);
    EXPECT_EQ(SDL_RWseek(view, -5, RW_SEEK_END), 0);
    EXPECT_EQ(fatal_message_of([&] { read_bitu16(view); }), "read_bitu16");
    SDL_RWclose(view);
}

TEST(ViewStream, PrimitivesAndRecordBlocksDecodeAsFromAnyStream) {
    std::mt19937 random(5);
    const char* const layouts[] = {"b", "B", "h", "H", "i", "I", "f", "hhhh", "HHBbBb", "iiiHI", "IBBHHhHh", "Hhhhhhhh"};
    for (int round = 0; round < 400; ++round) {
        const char* layout = layouts[random() % (sizeof layouts / sizeof layouts[0])];
        const uint32_t count = random() % 6;
        const size_t record = layout_size(layout);
        // Often exactly enough, else short by a few bytes or with some to spare.
        size_t n = count * record;
        // About one round in three loses 0 to 4 bytes, and the rest gain 0 to 2. Two records of
        // "hhhh" need 16 bytes, so they get 12 to 18. The min keeps the unsigned size from
        // wrapping below zero.
        n = random() % 3 == 0 ? n - std::min<size_t>(n, random() % 5) : n + random() % 3;
        stream_pair s(random_bytes(random, n));
        if (!s.sdl) continue;
        // Writes all that a reader can observe into one string: completeness, each value, any
        // fatal message and the positions. Comparing two strings then compares the whole course of
        // the decoding.
        auto decode = [&](SDL_RWops* src) {
            std::string out;
            out += fatal_message_of([&] {
                record_block block(src, count, layout, record_block::up_to_end);
                out += block.complete() ? "complete " : "short ";
                // The fields are read even from a short block, so what happens past its end has to
                // be the same for both streams too.
                for (uint32_t i = 0; i < count; ++i)
                    for (const char* c = layout; *c; ++c) {
                        switch (*c) {
                            case 'b': out += std::to_string(block.i8()); break;
                            case 'B': out += std::to_string(block.u8()); break;
                            case 'h': out += std::to_string(block.i16()); break;
                            case 'H': out += std::to_string(block.u16()); break;
                            case 'i': out += std::to_string(block.i32()); break;
                            case 'I': out += std::to_string(block.u32()); break;
                            default: {
                                float f = block.f32();
                                // Floats are compared by their bits: random bytes can form a NaN,
                                // and printing the value in decimal would make different tiny
                                // numbers look equal.
                                uint32_t bits;
                                std::memcpy(&bits, &f, 4);
                                out += std::to_string(bits);
                            }
                        }
                        out += ' ';
                    }
            });
            out += " at " + std::to_string(SDL_RWseek(src, 0, RW_SEEK_CUR));
            // The primitives from there on.
            out += " " + fatal_message_of([&] {
                       // Each pass needs 2 + 1 + 4 bytes. After a complete block at most two are
                       // left, so the primitives run off the end, and the message of the one that
                       // failed closes the string.
                       for (int k = 0; k < 3; ++k) {
                           out += std::to_string(read_bitu16(src)) + " ";
                           out += std::to_string(read_bit8(src)) + " ";
                           out += std::to_string(read_bit32(src)) + " ";
                       }
                   });
            return out;
        };
        EXPECT_EQ(decode(s.view), decode(s.sdl)) << "round " << round << " layout " << layout;
    }
}

TEST(ViewStream, Textile32PagesSwapBlueAndRedAsFromAnyStream) {
    std::mt19937 random(11);
    struct page_case {
        const char* name;
        size_t bytes;
        const char* fatal;
    };
    // A page is 256 * 256 pixels of 4 bytes, or 262144 bytes. One byte less must end in a fatal
    // error that carries the reader's name.
    const page_case cases[] = {
        {"whole page", 262144, ""},
        {"page and more", 262144 + 7, ""},
        {"short by one", 262143, "read_tr4_textile32"},
    };
    for (const page_case& c : cases) {
        SCOPED_TRACE(c.name);
        stream_pair s(random_bytes(random, c.bytes));
        auto from_view = std::make_unique<tr4_textile32>();
        auto from_sdl = std::make_unique<tr4_textile32>();
        EXPECT_EQ(fatal_message_of([&] { read_tr4_textile32(s.view, *from_view); }), c.fatal);
        EXPECT_EQ(fatal_message_of([&] { read_tr4_textile32(s.sdl, *from_sdl); }), c.fatal);
        EXPECT_EQ(SDL_RWseek(s.view, 0, RW_SEEK_CUR), SDL_RWseek(s.sdl, 0, RW_SEEK_CUR));
        if (*c.fatal) continue;
        int wrong = 0;
        for (size_t i = 0; i < 262144; ++i) {
            // Bytes 0 and 2 of each pixel change places, and 1 and 3 stay: output byte 4 comes
            // from input byte 6, and output byte 6 from input byte 4.
            const uint8_t want = s.bytes[i % 4 == 0 ? i + 2 : i % 4 == 2 ? i - 2 : i];
            // Mismatches are counted so that a wrong swap gives one failure instead of hundreds of
            // thousands.
            wrong += (&from_view->pixels[0][0][0])[i] != want;
            wrong += (&from_sdl->pixels[0][0][0])[i] != want;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ViewStream, BlocksOfAViewAreViewsOfTheSameBytes) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    SDL_RWops* view = view_stream_open(bytes.data(), bytes.size(), "test");
    SDL_RWseek(view, 2, RW_SEEK_SET);
    {
        // The block covers the bytes 3, 4, 5, 6, which read as 0x06050403 with the lowest byte
        // first. Reading on must fail at the block's end, although the outer view still holds 7
        // and 8.
        block_stream block(view, 4, "test", "short");
        view_bytes inner;
        ASSERT_TRUE(view_of(block.stream(), inner));
        EXPECT_EQ(inner.here, bytes.data() + 2);  // no copy
        EXPECT_EQ(inner.left, 4u);
        EXPECT_EQ(read_bitu32(block.stream()), 0x06050403u);
        EXPECT_EQ(fatal_message_of([&] { read_bit8(block.stream()); }), "read_bit8");
    }
    // The outer view stands after the block, at 2 + 4 = 6. Only two bytes remain, so a block of
    // three fails with the message given as its last argument.
    EXPECT_EQ(SDL_RWseek(view, 0, RW_SEEK_CUR), 6);
    EXPECT_EQ(fatal_message_of([&] { block_stream block(view, 3, "test", "short"); }), "short");
    SDL_RWclose(view);

    // From any other stream the block is read out into memory of its own.
    byte_stream sdl(bytes);
    SDL_RWseek(sdl.get(), 2, RW_SEEK_SET);
    block_stream copied(sdl.get(), 4, "test", "short");
    view_bytes inner;
    ASSERT_TRUE(view_of(copied.stream(), inner));
    EXPECT_NE(inner.here, bytes.data() + 2);
    EXPECT_EQ(read_bitu32(copied.stream()), 0x06050403u);
}

TEST(BigBlocks, AFreedBlockIsTakenAgainByTheNextListThatFits) {
    // On a thread of its own, whose kept blocks are its own too.
    std::thread([] {
        using bytes_list = std::vector<uint8_t, default_init_allocator<uint8_t>>;
        // Kept after its list is gone, but only compared as an address and never read through.
        const uint8_t* first;
        {
            bytes_list a(3u << 20);  // the level file, say
            first = a.data();
            a[0] = 1;
        }
        // The first list must be freed by now for its block to be available. The size is 100 bytes
        // smaller, so this also shows that a block is reused without an exact match.
        bytes_list b((3u << 20) - 100);  // the pages converted after it
        EXPECT_EQ(b.data(), first);
        bytes_list c(300u << 10);  // held while b is: a block of its own
        EXPECT_NE(c.data(), first);
        bytes_list small(100);  // below the block size: the ordinary heap
        EXPECT_NE(small.data(), first);
    }).join();
}
