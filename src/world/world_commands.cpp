/*
 * Prints the loaded world to the console for the rooms and items commands, reading engine_world
 * and changing nothing in it. Both commands take an optional room, stop when no level is loaded,
 * and resolve the room through room_named, which prints the reason itself when it fails. For one
 * room, the floor data is decoded afresh from w.floor_data; for items, the room is a filter over
 * w.level_items. The console knows neither command until world_register_commands has run.
 */
#include "world/world_commands.h"

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console.h"
#include "world/floor_data.h"
#include "world/world.h"

namespace {

// The room a command names, or none after saying why.
room* room_named(world& w, const char* text, const char* usage) {
    long index = 0;
    if (!command_parse_int(text, index)) {
        console_print(usage);
        return nullptr;
    }
    // The number is used as a position in w.rooms: with 40 rooms, 0 to 39 pass.
    if (index < 0 || index >= static_cast<long>(w.room_count)) {
        console_printf("No room %ld: the level has rooms 0 to %d", index, static_cast<int>(w.room_count) - 1);
        return nullptr;
    }
    return &w.rooms[index];
}

// Prints the refusal itself, so a caller only has to return on false.
bool level_loaded(const world& w) {
    if (w.loaded) return true;
    console_print("No level loaded");
    return false;
}

// Returns a string by value; a caller that passes c_str() straight to a print call is covered, as
// the temporary lives until that full expression ends.
std::string name_or_number(const char* name, unsigned value) {
    return name ? name : std::to_string(value);
}

void print_room_line(const room& r) {
    // Each part brings its own leading comma, so the line needs no separator logic and ends
    // cleanly when there are none.
    std::string flags;
    if (r.flags & 1) flags += ", water";
    if (r.alternate_room >= 0) flags += ", alternate " + std::to_string(r.alternate_room);
    if (r.alternate_of >= 0) flags += ", alternate of " + std::to_string(r.alternate_of);
    console_printf("%u: box %.0f %.0f %.0f to %.0f %.0f %.0f, %u portals%s", r.index, r.box_min.x, r.box_min.y,
                   r.box_min.z, r.box_max.x, r.box_max.y, r.box_max.z, static_cast<unsigned>(r.portal_count),
                   flags.c_str());
}

void print_entry(const floor_cell_data& data, const floor_entry& e, const sector& s) {
    const std::string function = name_or_number(floor_function_name(e.function), e.function);
    // Only triggers carry a mask, timer and action list worth printing; other functions show their
    // data value alone.
    if (e.function != floor_trigger) {
        console_printf("  cell (%d, %d): %s %u", s.index_x, s.index_y, function.c_str(), static_cast<unsigned>(e.data));
        return;
    }
    console_printf("  cell (%d, %d): trigger: %s, mask %u%s, timer %u", s.index_x, s.index_y,
                   name_or_number(trigger_type_name(e.sub_function), e.sub_function).c_str(),
                   static_cast<unsigned>(e.mask), e.once ? ", once" : "", static_cast<unsigned>(e.timer));
    // An entry's actions are a run in the cell's shared list, and the second test keeps the run
    // inside it: first_action 3 with action_count 4 in a list of 5 prints actions 3 and 4 only.
    for (uint16_t i = 0; i < e.action_count && e.first_action + i < data.action_count; ++i) {
        const floor_action& a = data.actions[e.first_action + i];
        console_printf("    %s %u", name_or_number(trigger_action_name(a.action), a.action).c_str(),
                       static_cast<unsigned>(a.parameter));
    }
}

void print_lamp(size_t i, const level_lamp& lamp) {
    const vector3& p = lamp.position;
    const light_rgb& c = lamp.colour;
    // Radial lamps are described by an inner and an outer distance, the others by a single fade
    // value.
    if (lamp.radial)
        console_printf("  lamp %zu: at %.0f %.0f %.0f, colour %.2f %.2f %.2f, inner %.0f, outer %.0f", i, p.x, p.y, p.z,
                       c.r, c.g, c.b, lamp.inner, lamp.outer);
    else
        console_printf("  lamp %zu: at %.0f %.0f %.0f, colour %.2f %.2f %.2f, fade %.0f", i, p.x, p.y, p.z, c.r, c.g,
                       c.b, lamp.fade);
}

void print_room_details(const world& w, const room& r) {
    print_room_line(r);
    console_printf("%u x %u cells, %u lamps, %u static meshes, %u sprites", static_cast<unsigned>(r.sectors_x),
                   static_cast<unsigned>(r.sectors_y), static_cast<unsigned>(r.lamps.size()),
                   static_cast<unsigned>(r.static_meshes.size()), static_cast<unsigned>(r.sprites.size()));
    // One buffer serves all cells, so floor_data_decode has to set entry_count on every call,
    // failed ones included, or the previous cell's entries would print again.
    floor_cell_data data;
    for (const sector& s : r.sectors) {
        if (s.fd_index == 0) continue;
        const floor_data_status status = floor_data_decode(w.floor_data.data(), w.floor_data_size, s.fd_index, data);
        // Entries are printed before the status is looked at, so a cell that fails to decode still
        // shows what data holds, followed by the error text.
        for (uint16_t i = 0; i < data.entry_count; ++i) print_entry(data, data.entries[i], s);
        if (status != floor_data_status::ok)
            console_printf("  cell (%d, %d): %s", s.index_x, s.index_y, floor_data_status_text(status));
    }
    console_printf("  ambient %.2f %.2f %.2f", r.ambient.r, r.ambient.g, r.ambient.b);
    for (size_t i = 0; i < r.lamps.size(); ++i) print_lamp(i, r.lamps[i]);
    for (size_t i = 0; i < r.static_meshes.size(); ++i) {
        const static_mesh& m = r.static_meshes[i];
        console_printf("  static mesh %zu: id %u at %.0f %.0f %.0f, %.0f degrees", i, m.object_id, m.position.x,
                       m.position.y, m.position.z, m.rotation);
    }
    std::string neighbours;
    // Several portals can lead to the same room. Indices already listed are kept here, so portals
    // to 4, 7 and 4 print as 4 7, in portal order.
    std::vector<uint32_t> seen;
    for (const portal& p : r.portals) {
        if (!p.destination) continue;
        bool listed = false;
        for (uint32_t index : seen) listed = listed || index == p.destination->index;
        if (listed) continue;
        seen.push_back(p.destination->index);
        neighbours += " " + std::to_string(p.destination->index);
    }
    console_printf("neighbours:%s", neighbours.empty() ? " none" : neighbours.c_str());
}

void command_rooms(command_args& args) {
    world& w = engine_world;
    // The argument is read first but judged only after the level check, so without a level the
    // answer is the same for good and bad room numbers.
    const std::string which = args.next();
    if (!level_loaded(w)) return;
    if (which.empty()) {
        console_printf("%u rooms", w.room_count);
        for (const room& r : w.rooms) print_room_line(r);
        return;
    }
    if (const room* r = room_named(w, which.c_str(), "Usage: rooms [ROOM]")) print_room_details(w, *r);
}

// The model an item was given, "sprite" for one drawn as a sprite, else
// "none".
std::string item_shape(const world& w, size_t index, const level_item& item) {
    // w.items holds only some of the level's items, so its positions differ from the level's; the
    // match is on the stored index.
    for (const world_item& built : w.items)
        if (built.index == index && built.model) return "model " + std::to_string(built.model->id);
    // Reached only without a model. An item with no room is not reported as a sprite, even if one
    // has its id.
    if (item.room && world_find_sprite(static_cast<int32_t>(item.object_id), w)) return "sprite";
    return "no model";
}

void print_item(const world& w, size_t index, const level_item& item) {
    const std::string room_text = item.room ? "room " + std::to_string(item.room->index) : "no room";
    console_printf("%zu: id %u, %s, %s, %.0f %.0f %.0f, %s%s", index, item.object_id, item_shape(w, index, item).c_str(),
                   room_text.c_str(), item.position.x, item.position.y, item.position.z,
                   item.active ? "active" : "inactive", item.invisible ? ", invisible" : "");
}

void command_items(command_args& args) {
    world& w = engine_world;
    const std::string which = args.next();
    if (!level_loaded(w)) return;
    // Stays null when no room was named, which means every item.
    const room* only = nullptr;
    if (!which.empty() && !(only = room_named(w, which.c_str(), "Usage: items [ROOM]"))) return;
    size_t count = 0;
    // The condition adds 1 or 0. Counting in a separate pass lets the total print ahead of the
    // list; items without a room count only when no room was named.
    for (const level_item& item : w.level_items) count += !only || item.room == only;
    if (only)
        console_printf("%zu items in room %u", count, only->index);
    else
        console_printf("%zu items", count);
    // Prints the position in the full list even when filtered, so the numbers may skip but still
    // match the ones triggers use.
    for (size_t i = 0; i < w.level_items.size(); ++i)
        if (!only || w.level_items[i].room == only) print_item(w, i, w.level_items[i]);
}

}  // namespace

// The usage text before the dash repeats the syntax that room_named is given, so a change to the
// arguments touches both places.
void world_register_commands() {
    command_register("rooms", command_rooms, "rooms [ROOM] - every room, or one room's floor data, lamps, static meshes and neighbours",
                     help_order_later);
    command_register("items", command_items, "items [ROOM] - the level's items, or those of one room",
                     help_order_later);
}
