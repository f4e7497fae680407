#pragma once
// Reading primitives over SDL 1.2 streams, shared by every generation.
//
// All values in level files are little-endian. Every failure is fatal:
// a null stream is "<reader>: src == NULL", a stream that ends inside a
// value is the bare reader name ("read_bitu32"). A count that promises more
// bytes than the stream still holds is that same short read, reported before
// anything is allocated for it.
//
// record_block reads a run of fixed-size records with one stream read and
// decodes them from memory. A record's file layout is a string of field
// codes, which gives its size and tells which primitive a short read ran
// out in:
//   b int8  B uint8  h int16  H uint16  i int32  I uint32  f float32
// A run the stream cannot hold fails at once, before its records are
// checked or any storage is sized from the count, with the message a
// field-by-field read would have stopped with.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// Passes over count elements of element_size bytes with a relative seek.
// A skip beyond the end stops at the end (the next read then fails there).
void skip_elements(SDL_RWops* src, uint64_t count, uint32_t element_size);

// Count-only blocks: read the count (uint32 / uint16), keep it, skip the
// elements.
void read_count_only32(SDL_RWops* src, tr_count_only& list, uint32_t element_size);
void read_count_only16(SDL_RWops* src, tr_count_only& list, uint32_t element_size);

// Guarded sizing of a list whose records take at least min_record_bytes in
// the stream: a count beyond what is left is fatal `message` before any
// storage is obtained.
template <typename T>
void size_list_from_stream(SDL_RWops* src, array<T>& list, uint32_t count, uint32_t min_record_bytes,
                           const char* message) {
    require_bytes(src, static_cast<uint64_t>(count) * min_record_bytes, message);
    array_resize(list, count);
}

// Size in bytes of a record layout string.
uint32_t layout_size(const char* layout);

// The primitive whose field a read of `layout` records runs out in when only
// `bytes_available` bytes are left.
const char* layout_short_read_message(const char* layout, uint64_t bytes_available);

class record_block {
public:
    // Reads count records of `layout` (fatal short read as described above).
    record_block(SDL_RWops* src, uint32_t count, const char* layout);

    int8_t i8() { return static_cast<int8_t>(*take(1, "read_bit8")); }
    uint8_t u8() { return *take(1, "read_bitu8"); }
    int16_t i16() { return static_cast<int16_t>(le16(take(2, "read_bit16"))); }
    uint16_t u16() { return le16(take(2, "read_bitu16")); }
    int32_t i32() { return static_cast<int32_t>(le32(take(4, "read_bit32"))); }
    uint32_t u32() { return le32(take(4, "read_bitu32")); }
    float f32() {
        uint32_t bits = le32(take(4, "read_float"));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Composite values, converted like read_vertex16 and friends.
    vector3 vertex16();
    vector3 vertex32();
    vector3 vector_float();
    void face4(tr_face4& face, bool with_effects);
    void face3(tr_face3& face, bool with_effects);

    const uint8_t* bytes() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    static uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t le32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    const uint8_t* take(size_t n, const char* reader) {
        if (pos_ + n > bytes_.size()) fatal_error("%s", reader);
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Reads count records of `layout` into list with decode(block, record).
template <typename T, typename Decode>
void read_record_list(SDL_RWops* src, array<T>& list, uint32_t count, const char* layout, Decode&& decode) {
    record_block block(src, count, layout);
    array_resize(list, count);
    for (T& record : list) decode(block, record);
}

// Layouts of the face records.
extern const char* const tr_face4_layout;      // "HHHHH"
extern const char* const tr_face3_layout;      // "HHHH"
extern const char* const tr4_face4_layout;     // "HHHHHH"
extern const char* const tr4_face3_layout;     // "HHHHH"
