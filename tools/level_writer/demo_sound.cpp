// The demo's sound: small synthesized samples, each a tone of its own so a
// recording tells them apart; footsteps at the run's foot falls, the door's
// grind as it starts to open and to shut, and two ambient sources, one in
// the courtyard and one at the pool's surface. Everything lies more than
// the sounds' range (eight cells) from the start, which is quiet.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "level_writer/demo_level.h"
#include "level_writer/demo_parts.h"
#include "level_writer/level_builders.h"
#include "level_writer/wav.h"

namespace lw {
namespace demo_parts {
namespace {

constexpr uint32_t rate = 22050;

// Appends commands to those animation a already has.
void add_commands(level& l, animation& a, const std::vector<anim_command_words>& more) {
    std::vector<anim_command_words> commands;
    size_t at = a.anim_command_offset;
    for (uint16_t k = 0; k < a.num_anim_commands; ++k) {
        const int16_t kind = l.anim_commands.at(at);
        const size_t words = kind == 1 ? 4 : kind == 2 ? 3 : kind == 5 || kind == 6 ? 3 : 1;
        commands.emplace_back(l.anim_commands.begin() + static_cast<long>(at),
                              l.anim_commands.begin() + static_cast<long>(at + words));
        at += words;
    }
    commands.insert(commands.end(), more.begin(), more.end());
    set_anim_commands(l, a, commands);
}

uint16_t model_animation(const level& l, uint32_t object_id, int animation) {
    for (const moveable& m : l.moveables)
        if (m.object_id == object_id) return static_cast<uint16_t>(m.animation_index + animation);
    throw std::logic_error("the demo has no model " + std::to_string(object_id));
}

}  // namespace

void build_sound(level& l) {
    using namespace demo::sound;
    // Sound id -> detail; the first generation's footsteps are id 0.
    l.sound_map.assign(ambient_pool + 1, -1);
    l.sound_map[footstep] = 0;
    l.sound_map[door] = 1;
    l.sound_map[ambient_courtyard] = 2;
    l.sound_map[ambient_pool] = 3;
    const bool early = is_tr1(l.game_version) || is_tr2(l.game_version);
    auto volume = [early](double v) { return static_cast<uint16_t>(v * (early ? 32767 : 255)); };
    // sample, volume, range (cells, later generations), chance, pitch, flags:
    // one sample each (flags bits 2-5), the ambient ones looped (bits 0-1).
    l.sound_details = {{0, volume(0.7), 8, 0, 0, 0x0004},
                       {1, volume(0.9), 8, 0, 0, 0x0004},
                       {2, volume(0.6), 8, 0, 0, 0x0007},
                       {3, volume(0.6), 8, 0, 0, 0x0007}};
    l.samples = {wav_pcm16(tone(footstep_hz, 0.08, 0.8, 0.02, rate), rate),
                 wav_pcm16(tone(door_hz, 0.6, 0.8, 0.3, rate), rate),
                 wav_pcm16(tone(courtyard_hz, 1.0, 0.6, 0, rate), rate),
                 wav_pcm16(tone(pool_hz, 1.0, 0.6, 0, rate), rate)};
    auto at = [](spot s) { return file_position({s.x, s.y, s.z}); };
    l.sound_sources = {{at(courtyard_source()), ambient_courtyard, 0}, {at(pool_source()), ambient_pool, 0}};

    // The run's feet land at its key frames 0 and 10 (of 20, one frame each).
    animation& run = l.animations.at(model_animation(l, demo::player_id, demo::anim::run));
    add_commands(l, run, {play_sound_command(run.frame_start, footstep),
                          play_sound_command(static_cast<uint16_t>(run.frame_start + 10), footstep)});
    // The door's swing starts to open at key frame 20 and to shut at 72
    // (rate 2: absolute frames twice that).
    animation& swing = l.animations.at(model_animation(l, demo::door_id, 0));
    add_commands(l, swing, {play_sound_command(static_cast<uint16_t>(swing.frame_start + 40), door),
                            play_sound_command(static_cast<uint16_t>(swing.frame_start + 144), door)});
}

}  // namespace demo_parts

namespace demo {

sound::spot sound::courtyard_source() { return {-14336, -12800, ground + 512}; }
sound::spot sound::pool_source() { return {3072, -3584, ground}; }

std::string sounds_text() {
    using namespace sound;
    std::string out;
    char line[160];
    const struct {
        const char* name;
        uint16_t id;
        double hz;
    } sounds[] = {{"footstep", footstep, footstep_hz}, {"door", door, door_hz},
                  {"courtyard", ambient_courtyard, courtyard_hz}, {"pool", ambient_pool, pool_hz}};
    for (const auto& s : sounds) {
        std::snprintf(line, sizeof line, "sound %s %u %.1f\n", s.name, s.id, s.hz);
        out += line;
    }
    for (const auto& [name, at] : {std::pair<const char*, spot>{"courtyard", courtyard_source()},
                                   std::pair<const char*, spot>{"pool", pool_source()}}) {
        std::snprintf(line, sizeof line, "source %s %.1f %.1f %.1f\n", name, at.x, at.y, at.z);
        out += line;
    }
    return out;
}

}  // namespace demo
}  // namespace lw
