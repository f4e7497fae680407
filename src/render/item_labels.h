#pragma once
// Item labels (render flag render_item_labels, the "r_item_labels" toggle):
// each item in a room drawn this frame whose box the picture does not hide
// carries a line of the console's font above it: its index, kind, object id
// and state. Items a trigger's look-at action names (the targets of the
// level's cameras) are marked as such, and the level's fixed cameras in
// those rooms are shown as markers labelled "camera N".
//
// The labels are placed while the scene's matrices stand (item_labels_place,
// after the world is drawn) and drawn over the picture in the overlay
// (item_labels_draw).
#include <cstddef>
#include <cstdint>

struct world;

// "3 door id 57 inactive", ", invisible" for an item not shown yet,
// ", dead" for a creature killed (game/creature.h), and ", camera target"
// for one a look-at action names; cut to size.
void item_label_text(const world& w, uint32_t index, char* text, size_t size);
void item_labels_place();
// Whether the last placing gave item index (camera index) a label.
bool item_label_placed(uint32_t index);
bool camera_label_placed(uint32_t index);
void item_labels_draw();
