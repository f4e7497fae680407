/*
 * Empties a level record and looks up static mesh definitions in it. Releasing goes from the
 * inside out: the lists within rooms and meshes first, then the lists that own them, then the raw
 * buffers and counts. Scalars outside the lists, such as game_version and the palettes, keep their
 * values.
 */
#include "level/level.h"

namespace {

// Leaves the room's num_ fields as they were; they go when release_level drops the room list
// itself.
void release_room(tr_room& room) {
    array_release(room.layers);
    array_release(room.vertices);
    array_release(room.rectangles);
    array_release(room.triangles);
    array_release(room.sprites);
    array_release(room.portals);
    array_release(room.sectors);
    array_release(room.lights);
    array_release(room.static_meshes);
}

void release_mesh(tr_mesh& mesh) {
    array_release(mesh.vertices);
    array_release(mesh.normals);
    array_release(mesh.lights);
    array_release(mesh.textured_rectangles);
    array_release(mesh.textured_triangles);
    array_release(mesh.coloured_rectangles);
    array_release(mesh.coloured_triangles);
}

}  // namespace

void release_level(tr_level& level) {
    // Counts down with i one above the index, so the unsigned counter never passes below zero:
    // three rooms give 2, 1, 0, and an empty list gives no pass.
    for (uint32_t i = level.rooms.count(); i > 0; --i) release_room(level.rooms[i - 1]);
    for (uint32_t i = level.meshes.count(); i > 0; --i) release_mesh(level.meshes[i - 1]);
    array_release(level.textiles8);
    array_release(level.textiles16);
    array_release(level.textiles32);
    array_release(level.rooms);
    // Swapping with an empty temporary gives the storage back, which clear() would not promise.
    std::vector<uint16_t>().swap(level.floor_data);
    level.floor_data_size = 0;
    array_release(level.meshes);
    array_release(level.mesh_indices);
    array_release(level.animations);
    array_release(level.state_changes);
    array_release(level.anim_dispatches);
    array_release(level.anim_commands);
    array_release(level.mesh_trees);
    array_release(level.moveables);
    array_release(level.static_meshes);
    array_release(level.object_textures);
    array_release(level.sprite_textures);
    array_release(level.sprite_sequences);
    array_release(level.boxes);
    array_release(level.overlaps);
    array_release(level.zones);
    array_release(level.entities);
    array_release(level.cameras);
    array_release(level.sound_sources);
    array_release(level.sound_map);
    array_release(level.sound_details);
    array_release(level.sample_indices);
    array_release(level.samples);
    std::vector<uint8_t>().swap(level.sample_data);
    for (tr_count_only* list : {&level.animated_textures, &level.flyby_cameras, &level.ai_objects,
                                &level.cinematic_frames, &level.demo_data})
        list->n = 0;
    // Freed here too, so that a load that fails before the world builder
    // takes the frames still leaves nothing behind.
    release_frame_data(level);
}

void release_frame_data(tr_level& level) {
    std::vector<uint16_t>().swap(level.frame_data);
    level.frame_data_size = 0;
}

// A linear scan, so the first of several equal ids wins. The pointer leads into
// level.static_meshes and dangles once that list is resized or released.
const tr_static_mesh* find_static_mesh(const tr_level& level, uint32_t object_id) {
    for (const tr_static_mesh& mesh : level.static_meshes)
        if (mesh.object_id == object_id) return &mesh;
    return nullptr;
}
