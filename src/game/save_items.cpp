/*
 * Writes the state of a level's things as text lines and reads such lines back into a running
 * world. The writer walks the inventory, the level's figures, flips, cameras and items, and puts
 * an item's own line before its pose, creature and dart lines. The parser first empties what the
 * save replaces, then hands each line by its name to a reader. The readers take all of a line's
 * values before judging them, so a rejected line still leaves the position past its numbers. Both
 * sides must keep the same names and the same order of values.
 */
#include "game/save_items.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/config.h"
#include "console/log.h"
#include "console/tokenizer.h"
#include "game/creature.h"
#include "game/entity.h"
#include "game/inventory.h"
#include "game/item_kinds.h"
#include "game/items.h"
#include "game/level_end.h"
#include "game/traps.h"
#include "game/triggers.h"
#include "world/flipmap.h"
#include "world/model.h"
#include "world/world.h"

namespace {

bool is(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

bool finite(float v) { return std::isfinite(v); }

// An index read as an int, kept when it lies below count.
bool index_below(int value, size_t count, uint32_t& out) {
    // On failure out keeps its old value, so callers use it only after a true result.
    if (value < 0 || static_cast<size_t>(value) >= count) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

void read_item(const char** pos, world& w) {
    int values[6];
    for (int& v : values) v = token_int(pos);
    const float timer = token_float(pos);
    const int taken = token_int(pos), step = token_int(pos);
    const float step_value = token_float(pos);
    // A braced list is evaluated left to right, which is what makes the three reads come out as x,
    // y, z; plain function arguments would not promise that order.
    const vector3 at = {token_float(pos), token_float(pos), token_float(pos)};
    uint32_t index = 0;
    // Nothing in the world has been touched up to here, so a bad index or number drops the whole
    // line and not half of it.
    if (!index_below(values[0], w.level_items.size(), index) || !finite(timer) || !finite(step_value) ||
        !finite(at.x) || !finite(at.y) || !finite(at.z))
        return;
    level_item& item = w.level_items[index];
    item.active = values[1] ? 1 : 0;
    // The cast keeps the low 8 bits before the mask is applied: 256 becomes 0.
    item.mask = static_cast<uint8_t>(values[2]) & item_mask_full;
    item.once = values[3] ? 1 : 0;
    item.reversed = values[4] ? 1 : 0;
    item.invisible = values[5] ? 1 : 0;
    item.timer = timer > 0.0f ? timer : 0.0f;
    item.step = static_cast<uint8_t>(step);
    item.step_value = step_value;
    item.position = at;
    // The entity holds its own hidden flag and place, so both have to follow the item's.
    if (item.entity) {
        item.entity->hidden = item.invisible;
        entity_set_position(*item.entity, at);
    }
    // An item already taken is not removed twice. A saved 0 does not bring a taken item back; for
    // that load_state starts the level again before the block is read.
    if (taken && !item.taken) item_remove_from_level(w, item);
}

void read_pose(const char** pos, world& w) {
    const int index_value = token_int(pos), model_id = token_int(pos), anim = token_int(pos), frame = token_int(pos);
    const float time = token_float(pos);
    const int goal = token_int(pos);
    uint32_t index = 0;
    if (!index_below(index_value, w.level_items.size(), index) || !finite(time)) return;
    entity* e = w.level_items[index].entity;
    // An item shows only its own model or, a hole once used, its done model.
    const uint32_t own = w.level_items[index].object_id, done = hole_done_model(w.game_version, own);
    // The test for done == 0 keeps a model id of 0 from passing as a match when the item has no
    // done model: with own 5, done 0 and model 0 the line is refused.
    if (model_id < 0 || (static_cast<uint32_t>(model_id) != own && (done == 0 || static_cast<uint32_t>(model_id) != done)))
        return;
    animated_model* m = world_find_model(w, static_cast<uint32_t>(model_id));
    if (!e || !m || anim < 0 || static_cast<size_t>(anim) >= m->animations.size()) return;
    const model_animation& a = m->animations[anim];
    e->model = m;
    // The saved frame, time and goal are stored after this call, so nothing it sets can replace
    // them.
    entity_set_animation(*e, anim, 0);
    // Held to the animation's frames: with 30 of them, -4 gives 0, 12 stays 12 and 45 gives 29.
    e->frame = static_cast<int16_t>(frame < 0 ? 0 : frame >= static_cast<int>(a.frame_count) ? a.frame_count - 1 : frame);
    e->anim_time = time < 0.0f ? 0.0f : time;
    // Clamped before narrowing to 16 bits: 40000 becomes 32767, where a bare cast would give
    // -25536. The lowest value kept is -1.
    e->goal_state = static_cast<int16_t>(goal < -1 ? -1 : goal > 0x7FFF ? 0x7FFF : goal);
    entity_update_volume(*e);
    entity_update_bones(w, *e);
}

void read_dart(const char** pos, world& w) {
    const int index_value = token_int(pos);
    const vector3 at = {token_float(pos), token_float(pos), token_float(pos)};
    const float heading = token_float(pos), flown = token_float(pos);
    uint32_t index = 0;
    if (!index_below(index_value, w.level_items.size(), index) || !finite(at.x) || !finite(at.y) || !finite(at.z) ||
        !finite(heading) || !finite(flown))
        return;
    // A negative distance flown counts as 0, while a heading or place that is not finite has
    // already dropped the line.
    dart_restore(w, index, at, heading, flown < 0.0f ? 0.0f : flown);
}

void read_creature(const char** pos, world& w) {
    const int index_value = token_int(pos), mode = token_int(pos), hit_points = token_int(pos),
              hunting = token_int(pos);
    const float heading = token_float(pos);
    uint32_t index = 0;
    // The range test comes before the cast, so creature_mode only receives 0, 1 or 2.
    if (!index_below(index_value, w.level_items.size(), index) || mode < 0 || mode > 2 || !finite(heading)) return;
    creature_restore(w, index, static_cast<creature_mode>(mode), hit_points, hunting != 0, heading);
}

// The object ids the level knows, sorted: its models' and its sprites'.
std::vector<uint32_t> level_object_ids(const world& w) {
    std::vector<uint32_t> ids;
    for (const animated_model& m : w.models) ids.push_back(m.id);
    for (const sprite& s : w.sprites)
        if (s.id != 0) ids.push_back(s.id);
    // unique drops only neighbouring duplicates, so the sort must come first; the parser's binary
    // search needs the order too. Models 7 and 3 with a sprite 3 give 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void read_flip(const char** pos, world& w) {
    const int n = token_int(pos), mask = token_int(pos), once = token_int(pos), flipped = token_int(pos);
    if (n < 0 || n >= flip_count) return;
    w.flip_masks[n] = static_cast<uint8_t>(mask) & item_mask_full;
    w.flip_once[n] = once ? 1 : 0;
    // The trigger runs only when the saved state differs from the world's, since it serves to
    // change the state in either direction.
    if ((flipped != 0) != world_is_flipped(w, n)) trigger_flip(w, n);
}

}  // namespace

// Results of the prints are not looked at here; write_all checks the stream for errors once
// everything is written.
void write_items_block(FILE* file, const world& w) {
    std::fprintf(file, "\nITEMS\n{");
    for (const inventory_entry& e : inventory_items.entries)
        std::fprintf(file, "\n\tcarried \t%u\t%d", e.object_id, e.count);
    const level_figures& figures = level_end_figures_record();
    std::fprintf(file, "\n\tfigures \t%f\t%d", figures.time, figures.pickups);
    for (uint16_t n : figures.secrets_found) std::fprintf(file, "\n\tsecret \t%u", n);
    // A flip with no mask, no once flag and no flipped state gets no line, so on reading it stays
    // as the level has it.
    for (int n = 0; n < flip_count; ++n)
        if (w.flip_masks[n] || w.flip_once[n] || world_is_flipped(w, n))
            std::fprintf(file, "\n\tflip \t%d\t%u\t%u\t%d", n, w.flip_masks[n], w.flip_once[n], world_is_flipped(w, n) ? 1 : 0);
    for (size_t n = 0; n < w.cameras.size(); ++n)
        if (w.cameras[n].cut_once) std::fprintf(file, "\n\tcamera \t%zu", n);
    for (size_t i = 0; i < w.level_items.size(); ++i) {
        const level_item& item = w.level_items[i];
        std::fprintf(file, "\n\titem \t%zu\t%u\t%u\t%u\t%u\t%u\t%f\t%u\t%u\t%f\t%f\t%f\t%f", i, item.active, item.mask,
                     item.once, item.reversed, item.invisible, item.timer, item.taken, item.step, item.step_value,
                     item.position.x, item.position.y, item.position.z);
        const entity* e = item.entity;
        if (e && e->model)
            std::fprintf(file, "\n\tpose \t%zu\t%u\t%d\t%d\t%f\t%d", i, e->model->id, e->anim, e->frame, e->anim_time,
                         e->goal_state);
        // The heading comes from the entity, so a creature is looked up only for an item that has
        // one.
        if (const creature_record* c = e ? creature_of(w, static_cast<uint32_t>(i)) : nullptr)
            std::fprintf(file, "\n\tcreature \t%zu\t%d\t%d\t%d\t%f", i, static_cast<int>(c->mode), c->hit_points,
                         c->hunting, e->rot.x);
        // item.darts is the index of the emitter's first dart in w.darts, and its others follow
        // directly; a negative value means it has none and the loop never starts.
        for (int k = 0; item.darts >= 0 && k < darts_per_emitter; ++k) {
            const dart_record& dart = w.darts[static_cast<size_t>(item.darts + k)];
            if (dart.entity->hidden) continue;
            const vector3 at = entity_position(*dart.entity);
            // The line names the emitter's index i and not the slot k, so the slot a dart occupied
            // is not saved.
            std::fprintf(file, "\n\tdart \t%zu\t%f\t%f\t%f\t%f\t%f", i, at.x, at.y, at.z, dart.entity->rot.x, dart.flown);
        }
    }
    std::fprintf(file, "\n}\n");
}

int parse_items_block(const char** pos, world& w) {
    level_figures& figures = level_end_figures_record();
    // What is carried and found is the save's, whatever the load left.
    inventory_clear(w.game_version);
    figures.secrets_found.clear();
    darts_land(w);  // only the save's darts fly on
    // A kind is carried only if the generation names it as a pickup or the
    // level has its model or sprite, so a save carries no more kinds than
    // the level knows.
    const std::vector<uint32_t> known = level_object_ids(w);
    int dropped = 0;
    // The callback returns true for every name it knows, even if the values were refused; false is
    // kept for unknown names.
    const int lines = parse_block(pos, "\tScript error: Items have no property: %s\n", [&](char* name, const char** p) {
        if (is(name, "carried")) {
            const int object = token_int(p), count = token_int(p);
            const uint32_t id = static_cast<uint32_t>(object);
            // A count of zero or less is skipped silently and does not add to dropped.
            if (object < 0 || count <= 0) return true;
            if (pickup_info_of(w.game_version, id).type != pickup_class::none ||
                std::binary_search(known.begin(), known.end(), id))
                inventory_add(id, count);
            else
                ++dropped;
        } else if (is(name, "figures")) {
            const float time = token_float(p);
            const int pickups = token_int(p);
            // Time and pickups are judged separately, so a bad one keeps its present value while
            // the other is still taken.
            if (finite(time) && time >= 0.0f) figures.time = time;
            if (pickups >= 0) figures.pickups = pickups;
        } else if (is(name, "secret")) {
            const int n = token_int(p);
            std::vector<uint16_t>& found = figures.secrets_found;
            // The range test precedes the cast, as 70000 would otherwise turn into secret 4464.
            // Duplicates are skipped, and the list cannot outgrow the level's trigger actions.
            if (n >= 0 && n <= 0xFFFF && std::find(found.begin(), found.end(), n) == found.end() &&
                found.size() < w.trigger_actions.size())
                found.push_back(static_cast<uint16_t>(n));
        } else if (is(name, "flip")) {
            read_flip(p, w);
        } else if (is(name, "camera")) {
            uint32_t n = 0;
            if (index_below(token_int(p), w.cameras.size(), n)) w.cameras[n].cut_once = 1;
        } else if (is(name, "item")) {
            read_item(p, w);
        } else if (is(name, "pose")) {
            read_pose(p, w);
        } else if (is(name, "creature")) {
            read_creature(p, w);
        } else if (is(name, "dart")) {
            read_dart(p, w);
        } else {
            return false;
        }
        return true;
    });
    if (dropped > 0) log_problem("\tThe save carries %d kinds of things the level does not know: left out\n", dropped);
    return lines;
}
