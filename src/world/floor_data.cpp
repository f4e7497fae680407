/*
 * Turns one cell's chain of floor data words into fixed-size records and answers questions about
 * them. floor_data_decode walks the entries and puts the actions of all triggers into one shared
 * array, where each trigger entry finds its own run through first_action and action_count.
 * floor_data_ends_level reads those runs, so it needs a cell that was decoded before. The
 * remaining functions turn status codes and numbers into text.
 */
#include "world/floor_data.h"

namespace {

constexpr uint16_t last_bit = 0x8000;

// Portals, slants and the triangulated floors carry one word; the others
// are their entry word alone.
bool has_data_word(uint8_t function) {
    return function == floor_portal || function == floor_slant || function == ceiling_slant ||
           (function >= floor_triangle_first && function <= floor_triangle_last);
}

// Sets the count back to what it was before the unfinished trigger, so that no action is kept
// without an entry that owns it.
floor_data_status fail(floor_cell_data& out, uint16_t actions_kept, floor_data_status status) {
    out.action_count = actions_kept;
    return status;
}

}  // namespace

floor_data_status floor_data_decode(const uint16_t* words, uint32_t size, uint32_t start, floor_cell_data& out) {
    out.entry_count = 0;
    out.action_count = 0;
    if (start == 0) return floor_data_status::ok;
    if (!words || start >= size) return floor_data_status::past_end;
    const uint64_t end = size;
    // Positions are 64 bits wide, so p + 1 and p + 2 cannot wrap even when size is near the 32-bit
    // limit.
    uint64_t p = start;
    for (;;) {
        if (p >= end) return floor_data_status::past_end;
        // Tested before the entry is read: a chain of exactly 32 entries passes, and a 33rd stops
        // the decoding.
        if (out.entry_count == floor_entry_capacity) return floor_data_status::too_many_entries;
        const uint16_t w = words[p];
        floor_entry e;
        e.function = static_cast<uint8_t>(w & 0x1F);
        e.sub_function = static_cast<uint8_t>((w >> 8) & 0x7F);
        uint64_t next = p + 1;
        if (e.function == floor_trigger) {
            const uint16_t kept = out.action_count;
            if (p + 1 >= end) return floor_data_status::past_end;
            const uint16_t setup = words[p + 1];
            // Example: a setup word of 0x0305 gives timer 5, once 1 and mask 1.
            e.timer = static_cast<uint8_t>(setup & 0xFF);
            e.once = static_cast<uint8_t>((setup >> 8) & 1);
            e.mask = static_cast<uint8_t>((setup >> 9) & 0x1F);
            e.first_action = kept;
            uint64_t q = p + 2;
            for (;;) {
                if (q >= end) return fail(out, kept, floor_data_status::past_end);
                const uint16_t a = words[q];
                floor_action action;
                // Example: 0x8C05 is action 3 (flipmap) with parameter 5, and its top bit ends the
                // list.
                action.action = static_cast<uint8_t>((a >> 10) & 0x1F);
                action.parameter = static_cast<uint16_t>(a & 0x3FF);
                // The camera's second word holds the list's last bit.
                uint64_t last_word = q;
                if (action.action == action_camera) {
                    last_word = q + 1;
                    if (last_word >= end) return fail(out, kept, floor_data_status::past_end);
                    action.extra = words[last_word];
                }
                if (out.action_count == floor_action_capacity)
                    return fail(out, kept, floor_data_status::too_many_actions);
                out.actions[out.action_count++] = action;
                q = last_word + 1;
                // last_word is q itself for a one-word action and the second word for a camera, so
                // one test serves both. The camera's first word is not tested.
                if (words[last_word] & last_bit) break;
            }
            e.action_count = static_cast<uint16_t>(out.action_count - kept);
            next = q;
        } else if (has_data_word(e.function)) {
            if (p + 1 >= end) return floor_data_status::past_end;
            e.data = words[p + 1];
            next = p + 2;
        }
        out.entries[out.entry_count++] = e;
        // This is the last bit of the entry word, separate from the one that ends an action list,
        // so further entries may follow a trigger.
        if (w & last_bit) return floor_data_status::ok;
        p = next;
    }
}

const char* floor_data_status_text(floor_data_status status) {
    switch (status) {
    case floor_data_status::ok:
        return "ok";
    case floor_data_status::past_end:
        return "floor data runs past its end";
    case floor_data_status::too_many_entries:
        return "too many floor data entries in one cell";
    case floor_data_status::too_many_actions:
        return "too many trigger actions in one cell";
    }
    return "bad floor data";
}

int16_t floor_data_ends_level(const floor_cell_data& cell) {
    for (uint16_t i = 0; i < cell.entry_count; ++i) {
        const floor_entry& e = cell.entries[i];
        if (e.function != floor_trigger) continue;
        for (uint16_t k = 0; k < e.action_count; ++k)
            if (cell.actions[e.first_action + k].action == action_end_level) return 1;
    }
    return 0;
}

const char* floor_function_name(uint8_t function) {
    static const char* const names[] = {nullptr,   "portal", "floor slant", "ceiling slant", "trigger",
                                        "death",   "climb"};
    // The table holds a null at index 0, so floor_none has no name either.
    if (function < sizeof(names) / sizeof(names[0])) return names[function];
    if (function >= floor_triangle_first && function <= floor_triangle_last) return "triangulation";
    if (function == floor_monkey) return "monkey bars";
    return nullptr;
}

const char* trigger_type_name(uint8_t type) {
    static const char* const names[] = {"trigger", "pad",   "switch", "key",   "pickup",
                                        "heavy",   "antipad", "combat", "dummy", "antitrigger"};
    return type < sizeof(names) / sizeof(names[0]) ? names[type] : nullptr;
}

const char* trigger_action_name(uint8_t action) {
    static const char* const names[] = {"activate item", "camera",  "current",      "flipmap", "flip on",
                                        "flip off",      "look at", "end level",    "music",   "effect",
                                        "secret",        "clear bodies", "flyby",   "cutscene"};
    return action < sizeof(names) / sizeof(names[0]) ? names[action] : nullptr;
}
