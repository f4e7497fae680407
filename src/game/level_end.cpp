/*
 * Keeps one record of the running level's time, pickups and secrets, and takes the game from the
 * end of a level to the next. level_end_start resets the record, level_end_update advances it, and
 * level_end_reached freezes the figures and looks up the next level. Once they have been shown
 * long enough, level_end_take_next hands that level out and remembers its name, which the
 * following level_end_start checks before it lets the inventory survive.
 */
#include "game/level_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/cvar.h"
#include "game/inventory.h"
#include "world/floor_data.h"
#include "world/level_list.h"
#include "world/world.h"

namespace {

cvar_cached list_cvar{"game_level_list"};

// The least time the figures stay up before the next level is handed out.
constexpr float figures_seconds = 4.0f;

struct end_record {
    level_figures figures;
    int32_t secrets_total = 0;
    bool ended = false;
    float shown = 0.0f;         // seconds the figures have been shown
    std::string next;           // the level the end goes on to, "" none
    std::string carried_to;     // the level handed out, which the carried things go on to
    std::vector<std::string> lines;  // the figures as shown, made once at the end
};

end_record end;

// Rounds to the nearest second and treats negative time as zero. Minutes do not roll over into
// hours: 3725.4 seconds gives "62:05".
std::string time_text(float seconds) {
    const long s = std::lround(std::fmax(seconds, 0.0f));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string figures_line() {
    char text[128];
    std::snprintf(text, sizeof text, "time %s, pickups %d, secrets %zu of %d", time_text(end.figures.time).c_str(),
                  end.figures.pickups, end.figures.secrets_found.size(), end.secrets_total);
    return text;
}

}  // namespace

bool level_end_enabled() { return list_cvar.value() != 0.0f; }

void level_end_start(const world& w) {
    // Only the level the end went on to takes what was carried: after a
    // load of it that failed, any other level starts empty.
    const char* level = cvar_get_string("game_level");
    // This has to come before the reset below, which wipes carried_to; with it empty, a later
    // restart of the same level begins with a cleared inventory.
    if (end.carried_to.empty() || !level || end.carried_to != level) inventory_clear(w.game_version);
    end = end_record{};
    std::vector<uint16_t> numbers;
    // Several triggers may carry the same secret, so each number counts once: actions with 0, 1, 1
    // and 2 make a total of 3.
    for (const floor_action& a : w.trigger_actions)
        if (a.action == action_secret && std::find(numbers.begin(), numbers.end(), a.parameter) == numbers.end())
            numbers.push_back(a.parameter);
    end.secrets_total = static_cast<int32_t>(numbers.size());
}

void level_end_count_pickup() { ++end.figures.pickups; }

void level_end_secret(uint16_t number) {
    std::vector<uint16_t>& found = end.figures.secrets_found;
    // A secret fired again is neither counted nor announced, which keeps the count comparable with
    // the total of distinct numbers.
    if (std::find(found.begin(), found.end(), number) != found.end()) return;
    found.push_back(number);
    console_print("Secret found");
}

void level_end_reached(const world&) {
    // The end action may fire again while the figures are up; without this return the display time
    // would start over.
    if (end.ended) return;
    end.ended = true;
    end.shown = 0.0f;
    // The time stands still while they are shown.
    char secrets[64];
    std::snprintf(secrets, sizeof secrets, "Secrets %zu of %d", end.figures.secrets_found.size(), end.secrets_total);
    end.lines = {"Level complete", "Time " + time_text(end.figures.time), "Pickups " + std::to_string(end.figures.pickups),
                 secrets};
    console_printf("Level complete: %s", figures_line().c_str());
    const char* current = cvar_get_string("game_level");
    bool listed = false;
    std::string problem;
    end.next = level_list_next(level_list_read(level_list_path, &problem), current, &listed);
    // A list that could not be read is reported first, since whether the level is listed means
    // nothing then.
    if (!problem.empty())
        console_printf("The level list \"%s\" can not be read: %s", level_list_path, problem.c_str());
    else if (!listed)
        console_printf("Level \"%s\" is not in the level list \"%s\"", current ? current : "", level_list_path);
    else if (end.next.empty())
        console_printf("Level \"%s\" is the last of the level list", current ? current : "");
}

// Drops the pending next level along with the display, but leaves carried_to alone.
void level_end_resume() {
    end.ended = false;
    end.shown = 0.0f;
    end.next.clear();
    end.lines.clear();
}

bool level_end_showing() { return end.ended; }

// Only one of the two clocks runs at a time, so showing the figures adds nothing to the level's
// time.
void level_end_update(float dt) {
    if (end.ended)
        end.shown += dt;
    else
        end.figures.time += dt;
}

const std::vector<std::string>& level_end_figures() { return end.lines; }

std::string level_end_take_next() {
    // With updates of 0.5 seconds the level becomes due after the eighth, when shown reaches 4.0.
    if (!end.ended || end.next.empty() || end.shown < figures_seconds) return {};
    std::string next = end.next;
    // Clearing it makes the level come out only once, though the figures stay up until the next
    // start or resume.
    end.next.clear();
    inventory_keep_for_next_level();
    end.carried_to = next;
    return next;
}

// The caller gets the live record and can write to it; lines already made for the HUD do not
// follow such a change.
level_figures& level_end_figures_record() { return end.figures; }
