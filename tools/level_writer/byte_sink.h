/*
 * Appends level data to a growing byte vector, least significant byte first whatever the host's
 * own order. The wider writers are built from the narrower ones down to u8, so signed values and
 * floats go out as their bit patterns. Positions are kept as offsets into the vector, so they stay
 * valid when it reallocates.
 */
#pragma once
// Little-endian output buffer of the level writer, with named marks (byte
// positions) that patches and tests refer to.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "level_writer/level_desc.h"

namespace lw {

using marks = std::map<std::string, size_t>;

struct byte_sink {
    std::vector<uint8_t> bytes;
    marks named;
    std::string prefix;  // put before every mark name

    size_t size() const { return bytes.size(); }
    // Marks the next byte to be written. A full name used again keeps only its latest position.
    void mark(const std::string& name) { named[prefix + name] = bytes.size(); }

    void u8(uint8_t v) { bytes.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void v16(const vertex16& v) {
        i16(v.x);
        i16(v.y);
        i16(v.z);
    }
    void v32(const vertex32& v) {
        i32(v.x);
        i32(v.y);
        i32(v.z);
    }
    void vf(const vecf& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void fill(size_t n, uint8_t value) { bytes.insert(bytes.end(), n, value); }
    void raw(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    // Writes the characters alone, with neither a length nor a closing zero.
    void text(const char* s) { raw(s, std::strlen(s)); }

    // A 32-bit field whose value is known only later.
    size_t placeholder32() {
        size_t at = bytes.size();
        u32(0);
        return at;
    }
    // Overwrites four bytes already written, so at + 4 must not pass size(); 0x01020304 is stored
    // as 04 03 02 01.
    void set_u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

}  // namespace lw
