/*
 * Turns a level's item records into live entities, and frees them again. Each item becomes an
 * entity with a position, a room and a model, and then goes one of four ways: it becomes the
 * player, joins the world's entity list, leaves only a sprite in its room, or is dropped. The
 * player is kept in w.player and not in the list, so release handles it separately. The model
 * functions give the player's bones other meshes and fit the joint meshes to them.
 */
#include "world/entities_build.h"

#include <algorithm>
#include <memory>

#include "game/entity.h"
#include "level/level.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/scripts.h"
#include "world/world.h"

namespace {

constexpr uint32_t player_id = 0;
constexpr uint32_t tr1_skipped_id = 83;
constexpr int player_start_animation = 103;
constexpr uint16_t movetype_freefall = 4;

// Skin and joint models of the player by generation.
constexpr uint32_t tr4_skin_id = 8;
constexpr uint32_t tr4_joints_id = 9;
constexpr uint32_t tr3_skin_id = 315;
constexpr uint32_t tr3_skin_also_id = 11;

struct entity_deleter {
    void operator()(entity* e) const { entity_delete(e); }
};
using entity_ptr = std::unique_ptr<entity, entity_deleter>;

// Bones that can be copied: the smallest of n and the two bone counts, so a model with fewer bones
// than the player has meshes is never read past its end.
uint32_t bone_limit(const animated_model& dst, const animated_model& src, uint32_t n) {
    return std::min<uint32_t>({n, static_cast<uint32_t>(dst.bones.size()), static_cast<uint32_t>(src.bones.size())});
}

// Vertex i of a flat x, y, z array, or zero when it lies past the end: with 9 floats, i = 2 reads
// elements 6 to 8 and i = 3 gives zero. Thus a mesh with fewer normals than positions yields a
// zero normal. i must not be negative; model_link_joints checks for the -1 of a failed search
// first.
vector3 mesh_vertex(const std::vector<float>& v, int32_t i) {
    const size_t at = static_cast<size_t>(i) * 3;
    if (at + 3 > v.size()) return {0, 0, 0};
    return {v[at], v[at + 1], v[at + 2]};
}

void player_mesh_substitution(world& w, animated_model& player, int32_t game_version) {
    const uint32_t n = player.mesh_count;
    if (game_version >= 6 && game_version <= 8) {
        if (const animated_model* skin = world_find_model(w, tr4_skin_id)) model_copy_meshes(player, *skin, n);
        if (const animated_model* joints = world_find_model(w, tr4_joints_id))
            model_copy_joint_meshes(player, *joints, n);
        // Has to follow both copies, since it fits the joint meshes to the body meshes the bones
        // hold by then.
        model_link_joints(player);
    } else if (game_version == 5) {
        const animated_model* skin = world_find_model(w, tr3_skin_id);
        if (!skin) return;
        model_copy_meshes(player, *skin, n);
        // The second model gets the same skin, still limited by the player's mesh count.
        if (animated_model* other = world_find_model(w, tr3_skin_also_id)) model_copy_meshes(*other, *skin, n);
    }
}

// Takes ownership of e, whose model must be set. The entity goes into w.player alone and joins
// neither the world's list nor its room's here.
void make_player(world& w, entity_ptr e, int32_t game_version) {
    e->movetype = movetype_freefall;
    e->collide = 4;
    volume_make_box(*e->volume, nullptr, nullptr);
    // A second player item replaces the first; the model is substituted once.
    const bool first = w.player == nullptr;
    entity_delete(w.player);
    w.player = e.release();
    // The substitution changes the model and not the entity, so it outlasts the replacement of the
    // player.
    if (first) player_mesh_substitution(w, *w.player->model, game_version);
    entity_set_animation(*w.player, player_start_animation, 0);
    // Character control keeps the volume in step once it runs; until then
    // it starts from the first key frame rather than unset corners.
    entity_update_volume(*w.player);
}

void place_item(world& w, entity_ptr e, const tr_entity& item, int32_t game_version,
                const level_scripts& scripts) {
    if (scripts.collide_script)
        e->collide = static_cast<int16_t>(script_entity_collide_flag(scripts, game_version, item.object_id));
    volume_make_box(*e->volume, nullptr, nullptr);
    entity_update_volume(*e);
    if (e->ref->room) room_add_entity(*e->ref->room, *e);
    // Ownership passes to the world here; entities_release deletes the entity through the list.
    world_add_entity(w, *e.release());
}

// An item without a model shows as the sprite of its object id, if it has
// one and a room.
void place_sprite_item(world& w, const entity& e, const tr_entity& item) {
    // The entity serves only to supply position and room; the caller discards it afterwards.
    const sprite* s = world_find_sprite(item.object_id, w);
    room* r = e.ref->room;
    if (!s || !r) return;
    room_sprite placed;
    placed.sprite = s;
    placed.position = entity_position(e);
    placed.drawn = 0;
    r->sprites.push_back(placed);
    r->sprite_count = static_cast<uint32_t>(r->sprites.size());
}

// The item's own model wins; the override script is asked only when there is none. Null sends the
// item to place_sprite_item.
animated_model* item_model(world& w, const tr_entity& item, int32_t game_version, const level_scripts& scripts) {
    const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(item.object_id));
    if (animated_model* m = world_find_model(w, id)) return m;
    if (!scripts.override_script) return nullptr;
    // A failed query answers 0, which must not hand every such item the
    // player's model: 0 means no stand-in.
    int32_t other = script_overrided_id(scripts, game_version, item.object_id);
    if (other == 0) return nullptr;
    return world_find_model(w, static_cast<uint32_t>(other));
}

}  // namespace

void entities_build(world& w, const tr_level& level, const level_scripts& scripts) {
    const int32_t version = level.game_version;
    const uint32_t count = level.entities.count();
    for (uint32_t i = 0; i < count; ++i) {
        const tr_entity& item = level.entities[i];
        // The smart pointer deletes the entity on each path that doesn't hand it on: the sprite
        // items and the skipped id.
        entity_ptr e(entity_new());
        e->id = i;
        const vector3 p = world_position_from_level(item.position);
        e->transform.m[12] = p.x;
        e->transform.m[13] = p.y;
        e->transform.m[14] = p.z;
        // A room number that is negative or past the end means no room. The pointer leads into
        // w.rooms, so that vector must not reallocate while entities use it.
        e->ref->room = (item.room >= 0 && static_cast<uint32_t>(item.room) < w.room_count &&
                        static_cast<size_t>(item.room) < w.rooms.size())
                           ? &w.rooms[item.room]
                           : nullptr;
        e->rot = {item.angle, 0.0f, 0.0f};
        entity_update_transform(*e);

        e->model = item_model(w, item, version, scripts);
        if (!e->model) {
            place_sprite_item(w, *e, item);
            continue;
        }
        // Comes after the model check, so items without a model never get here. For the player,
        // make_player later replaces this animation.
        entity_set_animation(*e, 0, 0);
        const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(item.object_id));
        if (id == player_id)
            make_player(w, std::move(e), version);
        else if (id == tr1_skipped_id && version < 3)
            continue;
        else
            place_item(w, std::move(e), item, version, scripts);
    }
}

void entities_release(world& w) {
    for (entity* e = w.entities; e;) {
        // Read before the delete, which takes the link with it.
        entity* next = e->next;
        entity_delete(e);
        e = next;
    }
    w.entities = nullptr;
    w.entity_count = 0;
    entity_delete(w.player);
    w.player = nullptr;
}

// Copies mesh pointers, not meshes: both models then share them, so src's meshes must live as long
// as dst uses them.
void model_copy_meshes(animated_model& dst, const animated_model& src, uint32_t n) {
    const uint32_t k_end = bone_limit(dst, src, n);
    for (uint32_t k = 0; k < k_end; ++k) dst.bones[k].mesh = src.bones[k].mesh;
}

// The source's ordinary meshes become the joint meshes of dst and stay shared, so
// model_link_joints also alters what src shows.
void model_copy_joint_meshes(animated_model& dst, const animated_model& src, uint32_t n) {
    const uint32_t k_end = bone_limit(dst, src, n);
    for (uint32_t k = 0; k < k_end; ++k) dst.bones[k].joint_mesh = src.bones[k].mesh;
}

// The first vertex less than 2 units from p, not the nearest one, or -1. The test is on the
// squared distance: an offset of (1, 1, 1) gives 3 and matches, (2, 0, 0) gives 4 and does not.
int32_t mesh_find_vertex_near(const render_mesh& m, const vector3& p) {
    const size_t n = m.positions.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        const vector3 d = vector3{m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]} - p;
        if (vector_dot(d, d) < 4.0f) return static_cast<int32_t>(i);
    }
    return -1;
}

// Closes the gaps around the joints by moving each joint corner onto a nearby body vertex and
// taking over its normal. The bone's own mesh is tried first, then the meshes of all bones in
// order. vertex_links records the result per corner: 1 for the own mesh, 2 for the second search,
// 0 for a corner left as it was.
void model_link_joints(animated_model& m) {
    for (model_bone& bone : m.bones) {
        render_mesh* joint = bone.joint_mesh;
        if (!joint) continue;
        // Links are counted per polygon corner, not per distinct vertex: two triangles and a quad
        // need 10.
        size_t total = 0;
        for (uint32_t f = 0; f < joint->polygon_count; ++f) total += joint->polygons[f].vertex_count;
        joint->vertex_links.assign(total, 0);
        size_t cursor = 0;
        for (uint32_t f = 0; f < joint->polygon_count; ++f) {
            polygon& face = joint->polygons[f];
            // cursor advances in the loop header, so the continue below can't put it out of step
            // with the corners.
            for (uint32_t v = 0; v < face.vertex_count; ++v, ++cursor) {
                const vector3 p = polygon_position(face, v);
                if (bone.mesh) {
                    int32_t u = mesh_find_vertex_near(*bone.mesh, p);
                    if (u >= 0) {
                        joint->vertex_links[cursor] = 1;
                        polygon_set_position(face, v, mesh_vertex(bone.mesh->positions, u));
                        polygon_set_normal(face, v, mesh_vertex(bone.mesh->normals, u));
                        continue;
                    }
                }
                // The second search runs in coordinates shifted by the bone's offset, and the
                // found position is shifted back. With offset (0, 10, 0), a corner at (0, -9, 0)
                // is sought at (0, 1, 0); a vertex at (0, 0, 0) matches and the corner moves to
                // (0, -10, 0). The normal is a direction and needs no shift.
                const vector3 q = p + bone.offset;
                for (const model_bone& other : m.bones) {
                    if (!other.mesh) continue;
                    int32_t u = mesh_find_vertex_near(*other.mesh, q);
                    if (u < 0) continue;
                    joint->vertex_links[cursor] = 2;
                    polygon_set_position(face, v, mesh_vertex(other.mesh->positions, u) - bone.offset);
                    polygon_set_normal(face, v, mesh_vertex(other.mesh->normals, u));
                    break;
                }
            }
        }
    }
}
