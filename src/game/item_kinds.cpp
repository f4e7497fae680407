#include "game/item_kinds.h"

namespace {

// One row per run of object ids of a run of generation codes.
struct kind_row {
    int32_t first_code, last_code;
    uint32_t first_id, last_id;
    item_kind kind;
};

constexpr int32_t tr1_first = 0, tr1_last = 2;

const kind_row kind_table[] = {
    {tr1_first, tr1_last, 35, 35, item_kind::collapsing_floor},
    {tr1_first, tr1_last, 55, 56, item_kind::switch_lever},  // 56 under water
    {tr1_first, tr1_last, 57, 64, item_kind::door},
    {tr1_first, tr1_last, 65, 66, item_kind::trapdoor},
    {tr1_first, tr1_last, 68, 70, item_kind::bridge},  // flat, tilted once, tilted twice
    {tr1_first, tr1_last, 169, 169, item_kind::camera_target},
};

}  // namespace

item_kind item_kind_of_id(int32_t game_version, uint32_t object_id) {
    for (const kind_row& row : kind_table)
        if (game_version >= row.first_code && game_version <= row.last_code && object_id >= row.first_id &&
            object_id <= row.last_id)
            return row.kind;
    return item_kind::none;
}

bool item_table_is_whole(int32_t game_version) { return game_version >= tr1_first && game_version <= tr1_last; }

bool item_kind_takes_triggers(item_kind kind) { return kind != item_kind::bridge; }
