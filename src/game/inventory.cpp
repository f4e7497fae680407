/*
 * Keeps what the player carries as a list searched by object id, with at most one entry for an id.
 * Adding refuses counts that are not positive and taking erases an entry that runs out, so a
 * stored count stays above zero. Names and pickup classes are looked up by game version and object
 * id together.
 */
#include "game/inventory.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "game/item_kinds.h"

inventory_record inventory_items;

namespace {

// Gives end() when the id is not carried. The iterator holds only until an entry is added or
// erased.
std::vector<inventory_entry>::iterator entry_of(uint32_t object_id) {
    std::vector<inventory_entry>& e = inventory_items.entries;
    return std::find_if(e.begin(), e.end(), [&](const inventory_entry& x) { return x.object_id == object_id; });
}

// "inventory" lists what is carried, one kind a line. The command's name
// hides the cvar of the same name from the console, so "on" and "off" set
// that cvar.
void command_inventory(command_args& args) {
    const std::string which = args.next();
    if (which == "on" || which == "off") {
        cvar_set_value("inventory", which == "on" ? 1.0f : 0.0f);
        console_printf("inventory = \"%s\"", which == "on" ? "1" : "0");
        return;
    }
    if (!which.empty()) {
        console_print("Usage: inventory [on | off]");
        return;
    }
    if (inventory_items.entries.empty()) {
        console_print("Nothing carried");
        return;
    }
    char scratch[32];
    for (const inventory_entry& e : inventory_items.entries)
        console_printf("%s: %d (object %u)", inventory_name(inventory_items.game_version, e.object_id, scratch), e.count,
                       e.object_id);
}

}  // namespace

void inventory_clear(int32_t game_version) {
    inventory_items.game_version = game_version;
    inventory_items.entries.clear();
}

void inventory_add(uint32_t object_id, int32_t count) {
    if (count <= 0) return;
    auto it = entry_of(object_id);
    // The sum is compared before it is made, since signed overflow is undefined: with INT32_MAX -
    // 3 carried, adding 5 stops at INT32_MAX.
    if (it == inventory_items.entries.end())
        inventory_items.entries.push_back({object_id, count});
    else
        it->count = it->count > INT32_MAX - count ? INT32_MAX : it->count + count;
}

bool inventory_take(uint32_t object_id) {
    auto it = entry_of(object_id);
    if (it == inventory_items.entries.end()) return false;
    // Erasing keeps the order of the rest but moves later entries down one, so an index held
    // elsewhere, such as the screen's selection, must be checked again.
    if (--it->count == 0) inventory_items.entries.erase(it);
    return true;
}

int32_t inventory_count(uint32_t object_id) {
    auto it = entry_of(object_id);
    return it == inventory_items.entries.end() ? 0 : it->count;
}

void inventory_keep_for_next_level() {
    std::vector<inventory_entry>& e = inventory_items.entries;
    e.erase(std::remove_if(e.begin(), e.end(),
                           [](const inventory_entry& x) {
                               // The class depends on the record's own game version, which must
                               // still be the one these ids were picked up under.
                               const pickup_class c = pickup_info_of(inventory_items.game_version, x.object_id).type;
                               return c == pickup_class::key || c == pickup_class::puzzle;
                           }),
            e.end());
}

const char* inventory_name(int32_t game_version, uint32_t object_id, char (&scratch)[32]) {
    const pickup_info info = pickup_info_of(game_version, object_id);
    if (info.type != pickup_class::none) return info.name;
    // The longest id makes 17 characters, so it fits. The result may point into scratch, which
    // must outlive its use.
    std::snprintf(scratch, sizeof scratch, "Object %u", object_id);
    return scratch;
}

void inventory_register_command() {
    command_register("inventory", command_inventory,
                     "inventory - what the player carries (on, off: the cvar inventory)", help_order_later);
}
