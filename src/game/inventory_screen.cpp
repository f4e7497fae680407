/*
 * Runs the inventory ring once a frame and returns whether the game must stay paused. Held keys
 * are first turned into single presses, before any early return, so their remembered state stays
 * current while the screen is shut. Selection, use and the text lines then follow in that order,
 * because using an item can shrink the list or close the screen. The ring's turn is eased after
 * the selected index, which itself jumps at once.
 */
#include "game/inventory_screen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar.h"
#include "game/control.h"
#include "game/health.h"
#include "game/hud_notice.h"
#include "game/inventory.h"
#include "game/item_kinds.h"
#include "game/items.h"
#include "world/world.h"

namespace {

cvar_cached inventory_cvar{"inventory"};

constexpr float turn_rate = 8.0f;  // entries per second at most, eased

struct screen_record {
    bool open = false;
    int selected = 0;
    // Counted in entries with a fraction: 1.5 is half way between the second and third.
    float turn = 0.0f;
    // The keys as the previous frame left them: each acts once per press.
    uint8_t inventory_seen = 0, left_seen = 0, right_seen = 0, enter_seen = 0;
    std::vector<std::string> lines;  // each carried item's name and count
};

screen_record screen;

// True only on the frame a key goes down. It needs a call every frame, or seen goes stale and a
// press is missed or a held key counts as new.
bool pressed(uint8_t now, uint8_t& seen) {
    const bool edge = now && !seen;
    seen = now;
    return edge;
}

// Indexes the list with the selection, so keep_selection_inside must have run since the list last
// changed.
void say_selected(const world& w) {
    const std::vector<inventory_entry>& e = inventory_items.entries;
    if (e.empty()) {
        console_print("Inventory: nothing carried");
        return;
    }
    char scratch[32];
    console_printf("Inventory: %s (%d)", inventory_name(w.game_version, e[screen.selected].object_id, scratch),
                   e[screen.selected].count);
}

// An item used (here or with Ctrl) may leave the selection past the end.
void keep_selection_inside() {
    const int count = static_cast<int>(inventory_items.entries.size());
    if (screen.selected >= count) screen.selected = count > 0 ? count - 1 : 0;
}

// Made when the screen opens, turns or uses an item, not every frame.
void make_lines(const world& w) {
    screen.lines.clear();
    char text[64], scratch[32];
    const std::vector<inventory_entry>& e = inventory_items.entries;
    for (size_t i = 0; i < e.size(); ++i) {
        const char* name = inventory_name(w.game_version, e[i].object_id, scratch);
        const bool chosen = static_cast<int>(i) == screen.selected;
        std::snprintf(text, sizeof text, chosen ? "[ %s  x %d ]" : "%s  x %d", name, e[i].count);
        screen.lines.emplace_back(text);
    }
}

void use_selected(world& w) {
    const std::vector<inventory_entry>& e = inventory_items.entries;
    if (e.empty()) return;
    // A copy, because inventory_take may erase the entry a reference would point to.
    const inventory_entry chosen = e[screen.selected];
    const pickup_info info = pickup_info_of(w.game_version, chosen.object_id);
    switch (info.type) {
    case pickup_class::medipack:
        // Healing is tried first, so the medipack is taken only when it restored something.
        if (!player_heal(w, info.heals)) {
            hud_notice_show("Health is full");
            break;
        }
        inventory_take(chosen.object_id);
        screen.open = false;
        break;
    case pickup_class::key:
    case pickup_class::puzzle:
        // The screen closes whether or not a hole accepts the item, and nothing is taken from the
        // inventory here.
        screen.open = false;
        if (!items_use_at_hole(w, chosen.object_id)) hud_notice_show("Nothing to use it on here");
        break;
    default:
        hud_notice_show("Nothing to use it on here");
        break;
    }
}

}  // namespace

bool inventory_screen_update(world& w, float dt) {
    const control_state_t& c = control_state;
    const bool toggle = pressed(c.key_inventory, screen.inventory_seen);
    const bool left = pressed(c.key_left, screen.left_seen), right = pressed(c.key_right, screen.right_seen);
    const bool enter = pressed(c.key_enter, screen.enter_seen);
    if (inventory_cvar.value() == 0.0f || !w.loaded || !w.player) {
        screen.open = false;
        return false;
    }
    keep_selection_inside();
    const int count = static_cast<int>(inventory_items.entries.size());
    if (toggle) {
        screen.open = !screen.open;
        if (screen.open) say_selected(w);
    }
    if (!screen.open) return false;
    if (count > 0 && (left || right)) {
        // A left turn adds count - 1 instead of subtracting 1, so the remainder is never negative:
        // from entry 0 of 4 it gives 3. Right wins if both are pressed.
        screen.selected = (screen.selected + (right ? 1 : count - 1)) % count;
        say_selected(w);
    }
    if (enter) use_selected(w);
    if (toggle || left || right || enter) {
        keep_selection_inside();
        make_lines(w);
    }
    // The ring turns the short way round to the selected entry.
    float gap = screen.selected - screen.turn;
    // With 5 entries, going from turn 0 to entry 4 is a gap of 4, which becomes -1, one step back.
    if (count > 0) gap = std::remainder(gap, static_cast<float>(count));
    // The step grows with the gap, and the 0.2 lets it arrive instead of creeping closer forever.
    // fmin stops it from overshooting: a gap of 1 at dt 0.05 moves 0.48.
    const float step = std::fmin(std::fabs(gap), turn_rate * dt * (0.2f + std::fabs(gap)));
    screen.turn += gap < 0 ? -step : step;
    // fmod keeps the sign of its argument, so count is added first: -0.48 of 5 entries becomes
    // 4.52.
    if (count > 0) screen.turn = std::fmod(screen.turn + count, static_cast<float>(count));
    // game_update returns before its own call while the screen is open, so without this a notice
    // such as "Health is full" would not time out.
    hud_notice_update(dt);
    return screen.open;
}

bool inventory_screen_open() { return screen.open; }

int inventory_screen_selected() { return screen.selected; }

float inventory_screen_turn() { return screen.turn; }

const std::vector<std::string>& inventory_screen_lines() { return screen.lines; }

void inventory_screen_reset() {
    const control_state_t& c = control_state;
    screen = screen_record{};
    // Keys still held across the reset are recorded as already seen, so they do not act until
    // released and pressed again.
    screen.inventory_seen = c.key_inventory;
    screen.left_seen = c.key_left;
    screen.right_seen = c.key_right;
    screen.enter_seen = c.key_enter;
}
