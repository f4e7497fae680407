#pragma once
// Reading primitives over SDL 1.2 streams, shared by every generation.
//
// All values in level files are little-endian. Every failure is fatal:
// a null stream is "<reader>: src == NULL", a stream that ends inside a
// value is the bare reader name ("read_bitu32"). A count that promises more
// bytes than the stream still holds is that same short read, reported before
// anything is allocated for it.
//
// record_block takes a run of fixed-size records at once and decodes them
// from memory: straight from the bytes of a view stream (the readers' own,
// level/memory_stream.h), from a copy read out of any other stream; the
// primitives read views directly too. A record's file layout is a string of field
// codes, which gives its size and tells which primitive a short read ran
// out in:
//   b int8  B uint8  h int16  H uint16  i int32  I uint32  f float32
// A list the stream cannot hold is decoded as far as its bytes go, checks
// included, and fails with the message a field-by-field read would have
// stopped with; no storage is sized from its count.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "console/log.h"
#include "level/level.h"
#include "math/vector.h"

int8_t read_bit8(SDL_RWops* src);
uint8_t read_bitu8(SDL_RWops* src);
int16_t read_bit16(SDL_RWops* src);
uint16_t read_bitu16(SDL_RWops* src);
int32_t read_bit32(SDL_RWops* src);
uint32_t read_bitu32(SDL_RWops* src);
float read_float(SDL_RWops* src);

// Positions as (x, -y, -z); integers are negated before conversion.
vector3 read_vertex16(SDL_RWops* src);
vector3 read_vertex32(SDL_RWops* src);
vector3 read_vector_float(SDL_RWops* src);

// Three 6-bit components times 4 (kept to 8 bits) and a zero byte.
tr_colour read_colour(SDL_RWops* src);
// Four bytes, each times 4 kept to 8 bits.
tr_colour4 read_colour4(SDL_RWops* src);
void read_palette(SDL_RWops* src, tr_colour palette[256]);
void read_palette16(SDL_RWops* src, tr_colour4 palette16[256]);
void read_lightmap(SDL_RWops* src, uint8_t lightmap[8192]);

// Faces without effects (TR1-TR3 rooms and meshes, TR4 rooms) and with
// effects (TR4/TR5 meshes, TR5 rooms).
void read_tr_face4(SDL_RWops* src, tr_face4& face);
void read_tr_face3(SDL_RWops* src, tr_face3& face);
void read_tr4_face4(SDL_RWops* src, tr_face4& face);
void read_tr4_face3(SDL_RWops* src, tr_face3& face);

// One texture page each; a short read is fatal with the reader's name.
// read_tr4_textile32 turns the file's blue, green, red, alpha into RGBA.
void read_tr_textile8(SDL_RWops* src, tr_textile8& page);
void read_tr2_textile16(SDL_RWops* src, tr2_textile16& page);
void read_tr4_textile32(SDL_RWops* src, tr4_textile32& page);

// Sizes level.textiles8 / textiles16 to count pages and reads them all;
// a count the stream cannot hold fails as the page reader's short read.
void read_tr_textiles8(tr_level& level, SDL_RWops* src, uint32_t count);
void read_tr2_textiles16(tr_level& level, SDL_RWops* src, uint32_t count);

// Bytes from the stream's position to its end; the position is kept.
uint64_t stream_bytes_left(SDL_RWops* src);

// Fatal `message` unless at least `bytes` remain in the stream.
void require_bytes(SDL_RWops* src, uint64_t bytes, const char* message);

// Seeks to an absolute position; beyond the end it stops at the end, as a
// memory stream does, without overflowing the stream's int offsets.
void seek_within(SDL_RWops* src, uint64_t position);

// Passes over count elements of element_size bytes with a relative seek.
// A skip beyond the end stops at the end (the next read then fails there).
void skip_elements(SDL_RWops* src, uint64_t count, uint32_t element_size);

// Count-only blocks: read the count (uint32 / uint16), keep it, skip the
// elements.
void read_count_only32(SDL_RWops* src, tr_count_only& list, uint32_t element_size);
void read_count_only16(SDL_RWops* src, tr_count_only& list, uint32_t element_size);

// Size in bytes of a record layout string; inline so that a literal layout
// folds to a constant.
constexpr int layout_field_width(char code) {
    return code == 'b' || code == 'B' ? 1 : code == 'h' || code == 'H' ? 2 : code == 'i' || code == 'I' || code == 'f' ? 4 : 0;
}
constexpr uint32_t layout_size(const char* layout) {
    uint32_t size = 0;
    for (const char* c = layout; *c; ++c) size += static_cast<uint32_t>(layout_field_width(*c));
    return size;
}

// The primitive whose field a read of `layout` records runs out in when only
// `bytes_available` bytes are left.
const char* layout_short_read_message(const char* layout, uint64_t bytes_available);

// Little-endian values at p, as the files store them.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Records are decoded from the stream's own bytes when it is a view stream
// (memory_stream.h), else from a copy read out of it.
class record_block {
public:
    // Reads count records of `layout`; a stream that cannot hold them all is
    // fatal at once with the short-read message.
    record_block(SDL_RWops* src, uint32_t count, const char* layout);

    // Reads count records of `layout`, or every byte left when the stream
    // ends sooner (complete() is then false): decoding runs out at the field
    // where a field-by-field read would have stopped, after the checks of
    // the fields before it.
    struct up_to_end_t {};
    static constexpr up_to_end_t up_to_end{};
    record_block(SDL_RWops* src, uint32_t count, const char* layout, up_to_end_t);
    record_block(const record_block&) = delete;
    record_block& operator=(const record_block&) = delete;
    bool complete() const { return complete_; }

    int8_t i8() { return static_cast<int8_t>(*take(1, "read_bit8")); }
    uint8_t u8() { return *take(1, "read_bitu8"); }
    int16_t i16() { return static_cast<int16_t>(le16(take(2, "read_bit16"))); }
    uint16_t u16() { return le16(take(2, "read_bitu16")); }
    int32_t i32() { return static_cast<int32_t>(le32(take(4, "read_bit32"))); }
    uint32_t u32() { return le32(take(4, "read_bitu32")); }
    // A 32-bit value read as two 16-bit halves, the low (unsigned) one first.
    int32_t i32_halves() {
        uint32_t low = u16();
        uint32_t high = static_cast<uint16_t>(i16());
        return static_cast<int32_t>(low | (high << 16));
    }
    float f32() {
        uint32_t bits = le32(take(4, "read_float"));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Composite values, converted like read_vertex16 and friends; the
    // negation is done in 64 bits, so the most negative value stays exact.
    vector3 vertex16() {
        int16_t x = i16();
        int16_t y = i16();
        int16_t z = i16();
        return {static_cast<float>(x), static_cast<float>(-static_cast<int64_t>(y)),
                static_cast<float>(-static_cast<int64_t>(z))};
    }
    vector3 vertex32() {
        int32_t x = i32();
        int32_t y = i32();
        int32_t z = i32();
        return {static_cast<float>(x), static_cast<float>(-static_cast<int64_t>(y)),
                static_cast<float>(-static_cast<int64_t>(z))};
    }
    vector3 vector_float() {
        float x = f32();
        float y = f32();
        float z = f32();
        return {x, -y, -z};
    }
    void face4(tr_face4& face, bool with_effects) {
        for (uint16_t& v : face.vertices) v = u16();
        face.texture = u16();
        face.effects = with_effects ? u16() : 0;
    }
    void face3(tr_face3& face, bool with_effects) {
        for (uint16_t& v : face.vertices) v = u16();
        face.texture = u16();
        face.effects = with_effects ? u16() : 0;
    }

    const uint8_t* bytes() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* take(size_t n, const char* reader) {
        if (n > size_ - pos_) fatal_error("%s", reader);
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    void read(SDL_RWops* src, uint64_t bytes);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    std::vector<uint8_t> copy_;  // the bytes, when the stream is no view
    bool complete_ = true;
};

// Reads count records of `layout` into list with decode(block, record).
template <typename T, typename Decode>
void read_record_list(SDL_RWops* src, array<T>& list, uint32_t count, const char* layout, Decode&& decode) {
    record_block block(src, count, layout, record_block::up_to_end);
    if (!block.complete()) {
        for (uint32_t i = 0; i < count; ++i) {
            T scratch{};
            decode(block, scratch);
        }
        fatal_error("%s", layout_short_read_message(layout, block.size()));  // not reached
    }
    array_resize(list, count);
    for (T& record : list) decode(block, record);
}

// Reads a list whose records are read one by one from the stream with
// read_one(record), each taking at least min_bytes. A count whose records
// cannot all be in the stream is read into a scratch record, checks
// included, until the stream runs out, so the read fails with the message a
// full read would have stopped with and no storage is sized from the count.
// `short_read` is only a safety net should the records take fewer bytes.
template <typename T, typename ReadOne>
void read_stream_list(SDL_RWops* src, array<T>& list, uint32_t count, uint32_t min_bytes, const char* short_read,
                      ReadOne&& read_one) {
    uint64_t left = stream_bytes_left(src);
    if (static_cast<uint64_t>(count) * min_bytes > left) {
        for (uint64_t i = 0; i <= left / min_bytes; ++i) {
            T scratch{};
            read_one(scratch);
        }
        fatal_error("%s", short_read);
    }
    array_resize(list, count);
    for (T& record : list) read_one(record);
}

// Layouts of the face records.
inline constexpr char tr_face4_layout[] = "HHHHH";
inline constexpr char tr_face3_layout[] = "HHHH";
inline constexpr char tr4_face4_layout[] = "HHHHHH";
inline constexpr char tr4_face3_layout[] = "HHHHH";
