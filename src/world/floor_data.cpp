#include "world/floor_data.h"

namespace {

constexpr uint16_t last_bit = 0x8000;
constexpr uint32_t function_trigger = 4;
constexpr uint32_t action_camera = 1;
constexpr uint32_t action_end_level = 7;

// Walks a trigger's actions from index q; returns the index after the last
// action read. Each action word names its function in bits 10-14; a camera
// action carries one more word, and that word holds the action's last bit.
int64_t scan_trigger_actions(const uint16_t* words, int64_t size, int64_t q,
                             int16_t& end_level) {
    int64_t end = size - 1;
    while (q < size) {
        uint16_t action = words[q];
        uint32_t function = (action >> 10) & 0x1F;
        if (function == action_end_level) end_level = 1;
        int64_t last_word = q;
        if (function == action_camera) last_word = q + 1;
        int64_t next = last_word + 1;
        if (last_word >= size || (words[last_word] & last_bit) || next >= end) return next;
        q = next;
    }
    return q;
}

}  // namespace

int16_t floor_data_scan(const uint16_t* words, uint32_t size32, uint32_t start) {
    int16_t end_level = 0;
    int64_t size = size32;
    if (!words || start == 0 || start >= size32) return 0;
    int64_t end = size - 1;
    int64_t p = start;
    for (;;) {
        uint16_t w = words[p];
        uint32_t function = w & 0x1F;
        int64_t next;
        if (function >= 1 && function <= 3) {
            next = (w & 0x3F00) == 0 ? p + 2 : p + 1;
        } else if (function == function_trigger) {
            next = scan_trigger_actions(words, size, p + 2, end_level);
        } else if (function >= 7 && function <= 18) {
            int64_t q = p + 2;
            for (;;) {
                next = q + 2;
                if (q >= size || !(words[q] & last_bit) || next >= size - 2) break;
                q = next;
            }
        } else {
            next = p + 1;
        }
        if ((w & last_bit) || next >= end) break;
        p = next;
    }
    return end_level;
}
