/*
 * Holds one timed line for the HUD: a new notice replaces the old one and restarts its time, and
 * the text reads as empty once that runs out.
 */
#include "game/hud_notice.h"

#include <cstdio>

#include "console/console.h"

namespace {

constexpr float notice_seconds = 3.0f;

struct notice_record {
    char text[128] = "";
    float time_left = 0.0f;
};

notice_record notice;

}  // namespace

void hud_notice_show(const char* text) {
    // Null becomes an empty line, and text past 127 characters is cut.
    std::snprintf(notice.text, sizeof notice.text, "%s", text ? text : "");
    notice.time_left = notice_seconds;
    console_print(notice.text);
}

const char* hud_notice_text() { return notice.time_left > 0.0f ? notice.text : ""; }

void hud_notice_update(float dt) {
    if (notice.time_left > 0.0f) notice.time_left -= dt;
}

void hud_notice_clear() { notice = notice_record{}; }
