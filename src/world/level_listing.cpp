/*
 * Turns the state of a built world into text, one formatted line at a time, and hands each line to
 * the function the caller passes in. The public functions walk the rooms, cells, items and
 * triggers, while the helpers above them build a single line or a fragment to hang on the end of
 * one. Floor data reaches the output by two routes: list_room decodes the raw words afresh for
 * each cell, while the trigger listings read the world's trigger and action arrays. Nothing is
 * kept between calls, so the listings can be asked for in any order.
 */
#include "world/level_listing.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "console/log.h"
#include "world/floor_data.h"
#include "world/floor_height.h"
#include "world/world.h"

namespace {

// Size of the stack buffers a line is built in, ending null included. Text past 511 characters is
// cut, not written beyond the buffer.
constexpr size_t line_capacity = 512;

void linef(listing_line out, const char* format, ...) ENGINE_PRINTF(2, 3);
// The text lives in a local buffer, so `out` may use the pointer only during the call; a sink that
// keeps lines has to copy them.
void linef(listing_line out, const char* format, ...) {
    char line[line_capacity];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out(line);
}

// A code without a name still shows up, as its decimal number, so callers need not test for null
// before printing.
std::string name_or_number(const char* name, unsigned value) { return name ? name : std::to_string(value); }

// A trigger's five mask bits, the highest first, as every listing shows them.
std::string mask_bits(unsigned mask) {
    // Character b shows bit 4 - b: a mask of 5 gives "00101" and 17 gives "10001". Bits above the
    // lowest five are ignored.
    std::string bits(5, '0');
    for (int b = 0; b < 5; ++b)
        if ((mask >> (4 - b)) & 1) bits[b] = '1';
    return bits;
}

// Each flag text brings its own leading comma, so the joined string can follow the portal count
// directly and may be empty.
void list_room_line(const room& r, listing_line out) {
    std::string flags;
    if (r.flags & 1) flags += ", water";
    // Room 0 is a valid alternate, hence the test for >= 0; a negative number means there is none.
    if (r.alternate_room >= 0) flags += ", alternate " + std::to_string(r.alternate_room);
    if (r.alternate_of >= 0) flags += ", alternate of " + std::to_string(r.alternate_of);
    linef(out, "%u: box %.0f %.0f %.0f to %.0f %.0f %.0f, %u portals%s", r.index, r.box_min.x, r.box_min.y,
          r.box_min.z, r.box_max.x, r.box_max.y, r.box_max.z, static_cast<unsigned>(r.portal_count), flags.c_str());
}

// The slant word's bytes, x low and z high, each signed.
std::string slant_text(const char* what, uint16_t word) {
    // The casts to int8_t give the bytes their sign back: the word 0xFF02 reads as x +2 z -1,
    // where without them the second value would print as 255.
    char text[64];
    snprintf(text, sizeof text, ", %s x %+d z %+d", what, static_cast<int8_t>(word & 0xFF),
             static_cast<int8_t>(word >> 8));
    return text;
}

// The cell's heights, slants and links in one line; the floor data that
// line does not say follows in lines of their own.
void list_cell(world& w, room& r, const floor_cell_data& data, const sector& s, listing_line out) {
    // Gathered before the heights are looked up because both forms of the line, solid and open,
    // end with the same links.
    std::string links;
    for (uint16_t i = 0; i < data.entry_count; ++i) {
        const floor_entry& e = data.entries[i];
        if (e.function == floor_slant) links += slant_text("floor slant", e.data);
        if (e.function == ceiling_slant) links += slant_text("ceiling slant", e.data);
        if (e.function == floor_portal) links += ", portal " + std::to_string(e.data);
    }
    // The linked sector and its room are both tested, since the index printed is read through the
    // two pointers.
    if (s.below && s.below->room) links += ", below " + std::to_string(s.below->room->index);
    if (s.above && s.above->room) links += ", above " + std::to_string(s.above->room->index);
    const floor_ceiling h = floor_ceiling_at(w, r, s.center_x, s.center_y);
    // A cell that is not open has no heights to show, but it keeps its links.
    if (!h.open)
        linef(out, "  cell (%d, %d): solid%s", s.index_x, s.index_y, links.c_str());
    else
        linef(out, "  cell (%d, %d): floor %.0f, ceiling %.0f%s", s.index_x, s.index_y, h.floor, h.ceiling,
              links.c_str());
}

void list_entry(const floor_cell_data& data, const floor_entry& e, const sector& s, listing_line out) {
    // list_cell has already put these three on the cell's own line; printing them here would show
    // them twice.
    if (e.function == floor_slant || e.function == ceiling_slant || e.function == floor_portal) return;
    const std::string function = name_or_number(floor_function_name(e.function), e.function);
    if (e.function == floor_climb) {
        std::string sides;
        const char* names[4] = {" +y", " +x", " -y", " -x"};  // the file's +z, +x, -z, -x
        // Bit `side` of the sub-function stands for names[side], so a value of 5 (bits 0 and 2)
        // prints "walls +y -y".
        for (int side = 0; side < 4; ++side)
            if (e.sub_function & (1u << side)) sides += names[side];
        linef(out, "    climb: walls%s", sides.empty() ? " none" : sides.c_str());
        return;
    }
    // Whatever is neither a trigger nor handled above prints as its name, or number, and its raw
    // data value.
    if (e.function != floor_trigger) {
        linef(out, "    %s %u", function.c_str(), static_cast<unsigned>(e.data));
        return;
    }
    linef(out, "    trigger: %s, mask %s%s, timer %u", name_or_number(trigger_type_name(e.sub_function), e.sub_function).c_str(),
          mask_bits(e.mask).c_str(), e.once ? ", once" : "", static_cast<unsigned>(e.timer));
    // The second condition stops at the actions actually decoded, in case the entry's count
    // reaches past the end of the array.
    for (uint16_t i = 0; i < e.action_count && e.first_action + i < data.action_count; ++i) {
        const floor_action& a = data.actions[e.first_action + i];
        linef(out, "      %s %u", name_or_number(trigger_action_name(a.action), a.action).c_str(),
              static_cast<unsigned>(a.parameter));
    }
}

void list_lamp(size_t i, const level_lamp& lamp, listing_line out) {
    const vector3& p = lamp.position;
    const light_rgb& c = lamp.colour;
    // The two kinds of lamp use different fields: a radial one has an inner and an outer distance,
    // any other only a fade distance.
    if (lamp.radial)
        linef(out, "  lamp %zu: at %.0f %.0f %.0f, colour %.2f %.2f %.2f, inner %.0f, outer %.0f", i, p.x, p.y, p.z,
              c.r, c.g, c.b, lamp.inner, lamp.outer);
    else
        linef(out, "  lamp %zu: at %.0f %.0f %.0f, colour %.2f %.2f %.2f, fade %.0f", i, p.x, p.y, p.z, c.r, c.g, c.b,
              lamp.fade);
}

// The model an item was given, "sprite" for one drawn as a sprite, else
// "no model".
std::string item_shape(const world& w, size_t index, const level_item& item) {
    // Built items are matched by the level item index they carry, not by their place in w.items. A
    // match without a model does not end the search, and the whole array may be walked for each
    // item listed.
    for (const world_item& built : w.items)
        if (built.index == index && built.model) return "model " + std::to_string(built.model->id);
    if (item.room && world_find_sprite(static_cast<int32_t>(item.object_id), w)) return "sprite";
    return "no model";
}

// Degrees in 0 .. 360 at a tenth, as "pos" gives a heading.
double heading_degrees(float angle) {
    // Rounding has to come before fmod: 359.97 becomes 360.0 and then 0.0, while rounding last
    // would print 360.0. A heading of -90 leaves fmod as -90 and is lifted to 270.
    const double a = std::fmod(std::round(angle * 10.0) / 10.0, 360.0);
    return a < 0.0 ? a + 360.0 : a + 0.0;  // + 0.0 turns -0.0 into 0.0
}

// A creature's mode and hit points, "" for any other item.
std::string creature_text(const world& w, const level_item& item) {
    // A negative creature number marks an ordinary item. A number past the end of the array is
    // treated the same way rather than read.
    if (item.creature < 0 || static_cast<size_t>(item.creature) >= w.creatures.size()) return "";
    const creature_record& c = w.creatures[static_cast<size_t>(item.creature)];
    // Any mode other than waits and awake prints as "dead", so a mode added to creature_mode needs
    // a case here.
    const char* mode = c.mode == creature_mode::waits ? "waits" : c.mode == creature_mode::awake ? "awake" : "dead";
    return ", " + std::string(mode) + ", " + std::to_string(c.hit_points) + " hit points";
}

// The trailing fragments are either empty or start with a comma, which lets them be joined without
// separators in the format.
void list_item(const world& w, size_t index, const level_item& item, listing_line out) {
    const std::string room_text = item.room ? "room " + std::to_string(item.room->index) : "no room";
    linef(out, "%zu: id %u, %s, %s, %.0f %.0f %.0f, angle %.1f, %s%s%s%s", index, item.object_id,
          item_shape(w, index, item).c_str(), room_text.c_str(), item.position.x, item.position.y, item.position.z,
          heading_degrees(item.angle), item.active ? "active" : "inactive", item.invisible ? ", invisible" : "",
          item.taken ? ", taken" : "", creature_text(w, item).c_str());
}

// Returns at the first match, so a trigger that names the item in two of its actions still counts
// as one trigger.
bool trigger_names_item(const world& w, const world_trigger& t, uint32_t index) {
    for (uint32_t k = 0; k < t.action_count && t.first_action + k < w.trigger_actions.size(); ++k) {
        const floor_action& a = w.trigger_actions[t.first_action + k];
        if (a.action == action_item && a.parameter == index) return true;
    }
    return false;
}

// The item a switch, key or pickup trigger's first action names: the one
// the player works.
std::string worked_item(const world& w, const world_trigger& t) {
    // The result is appended to a finished line, so each case that does not apply gives an empty
    // string. Only the first action is looked at; if it is not an item action, later ones are not
    // searched.
    if (t.type != trigger_switch && t.type != trigger_key && t.type != trigger_pickup) return "";
    if (t.action_count == 0 || t.first_action >= w.trigger_actions.size()) return "";
    const floor_action& first = w.trigger_actions[t.first_action];
    if (first.action != action_item) return "";
    return ", " + std::string(trigger_type_name(t.type)) + " item " + std::to_string(first.parameter);
}

// Every trigger of every cell that names the item, rooms and cells in order.
template <typename Visit>
void for_each_item_trigger(const world& w, uint32_t index, Visit visit) {
    // list_item_triggers runs this walk twice, first to count and then to print. Sharing the walk
    // and the test keeps the number in the heading equal to the lines below it.
    for (const room& r : w.rooms)
        for (const sector& s : r.sectors)
            for (uint32_t i = 0; i < s.trigger_count && s.first_trigger + i < w.triggers.size(); ++i) {
                const world_trigger& t = w.triggers[s.first_trigger + i];
                if (trigger_names_item(w, t, index)) visit(r, s, t);
            }
}

}  // namespace

void list_rooms(const world& w, listing_line out) {
    linef(out, "%u rooms", w.room_count);
    for (const room& r : w.rooms) list_room_line(r, out);
}

void list_room(world& w, room& r, listing_line out) {
    list_room_line(r, out);
    linef(out, "%u x %u cells, %u lamps, %u static meshes, %u sprites", static_cast<unsigned>(r.sectors_x),
          static_cast<unsigned>(r.sectors_y), static_cast<unsigned>(r.lamps.size()),
          static_cast<unsigned>(r.static_meshes.size()), static_cast<unsigned>(r.sprites.size()));
    // One decode buffer serves all cells; it holds the current cell's entries only until the next
    // floor_data_decode.
    floor_cell_data data;
    unsigned solid = 0;
    for (const sector& s : r.sectors) {
        const floor_data_status status = floor_data_decode(w.floor_data.data(), w.floor_data_size, s.fd_index, data);
        // Only a solid cell with no entries and a clean decode is folded into the count. A solid
        // cell that carries floor data, or whose data fails to decode, gets lines of its own and
        // is not counted.
        if (s.floor == sector_solid && data.entry_count == 0 && status == floor_data_status::ok) {
            solid++;
            continue;
        }
        list_cell(w, r, data, s, out);
        for (uint16_t i = 0; i < data.entry_count; ++i) list_entry(data, data.entries[i], s, out);
        // The status follows the entries, so whatever `data` holds for the cell is listed before
        // the reason decoding stopped.
        if (status != floor_data_status::ok) linef(out, "    %s", floor_data_status_text(status));
    }
    linef(out, "  %u solid cells", solid);
    linef(out, "  ambient %.2f %.2f %.2f", r.ambient.r, r.ambient.g, r.ambient.b);
    for (size_t i = 0; i < r.lamps.size(); ++i) list_lamp(i, r.lamps[i], out);
    for (size_t i = 0; i < r.static_meshes.size(); ++i) {
        const static_mesh& m = r.static_meshes[i];
        linef(out, "  static mesh %zu: id %u at %.0f %.0f %.0f, %.0f degrees", i, m.object_id, m.position.x,
              m.position.y, m.position.z, m.rotation);
    }
    std::string neighbours;
    // Several portals may lead to the same room. Destinations 3, 5, 3 give "neighbours: 3 5", in
    // the order the portals first name them.
    std::vector<uint32_t> seen;
    for (const portal& p : r.portals) {
        if (!p.destination) continue;
        bool listed = false;
        for (uint32_t index : seen) listed = listed || index == p.destination->index;
        if (listed) continue;
        seen.push_back(p.destination->index);
        neighbours += " " + std::to_string(p.destination->index);
    }
    linef(out, "neighbours:%s", neighbours.empty() ? " none" : neighbours.c_str());
}

// A null `only` lists the whole level. Rooms are compared by address, so `only` must point into
// this world, not to a copy of a room.
void list_items(const world& w, const room* only, listing_line out) {
    size_t count = 0;
    for (const level_item& item : w.level_items) count += !only || item.room == only;
    if (only)
        linef(out, "%zu items in room %u", count, only->index);
    else
        linef(out, "%zu items", count);
    // The number shown is the item's place in the whole level even when one room is listed, so it
    // stays usable as an index for list_item_triggers.
    for (size_t i = 0; i < w.level_items.size(); ++i)
        if (!only || w.level_items[i].room == only) list_item(w, i, w.level_items[i], out);
}

void list_item_triggers(const world& w, uint32_t index, listing_line out) {
    size_t count = 0;
    // A first pass only counts, because the heading with the total has to go out before the lines.
    for_each_item_trigger(w, index, [&](const room&, const sector&, const world_trigger&) { count++; });
    linef(out, "%zu %s on item %u", count, count == 1 ? "trigger acts" : "triggers act", index);
    for_each_item_trigger(w, index, [&](const room& r, const sector& s, const world_trigger& t) {
        linef(out, "  room %u cell (%d, %d): %s, mask %s%s, timer %u%s", r.index, s.index_x, s.index_y,
              name_or_number(trigger_type_name(t.type), t.type).c_str(), mask_bits(t.mask).c_str(),
              t.once ? ", once" : "", static_cast<unsigned>(t.timer), worked_item(w, t).c_str());
    });
}

void list_sector_triggers(const world& w, const sector& s, listing_line out) {
    if (s.end_level_trigger) out("end level: yes");
    for (uint32_t i = 0; i < s.trigger_count && s.first_trigger + i < w.triggers.size(); ++i) {
        const world_trigger& t = w.triggers[s.first_trigger + i];
        // The line is put together piece by piece, as the number of actions varies; n is the
        // length so far and the place where the next piece goes.
        char line[line_capacity];
        const char* type = trigger_type_name(t.type);
        int n = type ? snprintf(line, sizeof line, "trigger %s", type)
                     : snprintf(line, sizeof line, "trigger type %u", t.type);
        n += snprintf(line + n, sizeof line - n, " mask %s timer %u%s:", mask_bits(t.mask).c_str(), t.timer,
                      t.once ? " once" : "");
        for (uint32_t k = 0; k < t.action_count && t.first_action + k < w.trigger_actions.size(); ++k) {
            // snprintf returns the length the text would have had, so n can run past the buffer
            // once a piece is cut. Stopping here keeps line + n inside it and the remaining size
            // from wrapping; the cut line still ends in a null.
            if (n < 0 || static_cast<size_t>(n) >= sizeof line - 1) break;
            const floor_action& a = w.trigger_actions[t.first_action + k];
            const char* name = trigger_action_name(a.action);
            // The comma goes in front of each action but the first, so the line never ends in one.
            n += name ? snprintf(line + n, sizeof line - n, "%s %s %u", k ? "," : "", name, a.parameter)
                      : snprintf(line + n, sizeof line - n, "%s action %u %u", k ? "," : "", a.action, a.parameter);
        }
        out(line);
    }
}
