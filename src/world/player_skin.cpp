#include "world/player_skin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "console/log.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

// Skin and joint models of the player by generation.
constexpr uint32_t tr4_skin_id = 8;
constexpr uint32_t tr4_joints_id = 9;
constexpr uint32_t tr3_skin_id = 315;
constexpr uint32_t tr3_skin_also_id = 11;

uint32_t bone_limit(const animated_model& dst, const animated_model& src, uint32_t n) {
    return std::min<uint32_t>({n, static_cast<uint32_t>(dst.bones.size()), static_cast<uint32_t>(src.bones.size())});
}

vector3 mesh_vertex(const std::vector<float>& v, int32_t i) {
    const size_t at = static_cast<size_t>(i) * 3;
    if (at + 3 > v.size()) return {0, 0, 0};
    return {v[at], v[at + 1], v[at + 2]};
}

}  // namespace

void player_skin_apply(world& w, animated_model& player, int32_t game_version) {
    const uint32_t n = player.mesh_count;
    if (game_version >= 6 && game_version <= 8) {
        if (const animated_model* skin = world_find_model(w, tr4_skin_id)) model_copy_meshes(player, *skin, n);
        if (const animated_model* joints = world_find_model(w, tr4_joints_id))
            model_copy_joint_meshes(player, *joints, n);
        model_link_joints(player);
    } else if (game_version == 5) {
        const animated_model* skin = world_find_model(w, tr3_skin_id);
        if (!skin) return;
        model_copy_meshes(player, *skin, n);
        if (animated_model* other = world_find_model(w, tr3_skin_also_id)) model_copy_meshes(*other, *skin, n);
    }
}

void model_copy_meshes(animated_model& dst, const animated_model& src, uint32_t n) {
    const uint32_t k_end = bone_limit(dst, src, n);
    for (uint32_t k = 0; k < k_end; ++k) dst.bones[k].mesh = src.bones[k].mesh;
}

void model_copy_joint_meshes(animated_model& dst, const animated_model& src, uint32_t n) {
    const uint32_t k_end = bone_limit(dst, src, n);
    for (uint32_t k = 0; k < k_end; ++k) dst.bones[k].joint_mesh = src.bones[k].mesh;
}

int32_t mesh_find_vertex_near(const render_mesh& m, const vector3& p) {
    const size_t n = m.positions.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        const vector3 d = vector3{m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]} - p;
        if (vector_dot(d, d) < 4.0f) return static_cast<int32_t>(i);
    }
    return -1;
}

namespace {

// The vertices of meshes in cells of 2 units, the reach of a near vertex, so
// a search looks at the 27 cells around its point instead of at every
// vertex. Entries belong to a group (one search space) and carry a rank; a
// search answers the matching entry of lowest (rank, vertex), which is the
// one a scan in that order meets first. Of several vertices at one place in
// a group only the lowest is kept, since none of the others can come first.
class vertex_grid {
public:
    struct hit {
        uint32_t rank;
        uint32_t vertex;
    };

    void add(uint32_t group, uint32_t rank, const render_mesh& m) {
        const size_t n = m.positions.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const float x = m.positions[3 * i], y = m.positions[3 * i + 1], z = m.positions[3 * i + 2];
            // No point is near a non-finite vertex.
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
            entries_.push_back({group, cell_of(x), cell_of(y), cell_of(z), x, y, z, rank, static_cast<uint32_t>(i)});
        }
    }

    void finish() {
        std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) {
            return std::tie(a.group, a.cx, a.cy, a.cz, a.x, a.y, a.z, a.rank, a.vertex) <
                   std::tie(b.group, b.cx, b.cy, b.cz, b.x, b.y, b.z, b.rank, b.vertex);
        });
        auto same_place = [](const entry& a, const entry& b) {
            return a.group == b.group && a.x == b.x && a.y == b.y && a.z == b.z;
        };
        entries_.erase(std::unique(entries_.begin(), entries_.end(), same_place), entries_.end());
    }

    bool find(uint32_t group, const vector3& p, hit& out) const {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        const int32_t cx = cell_of(p.x), cy = cell_of(p.y), cz = cell_of(p.z);
        bool found = false;
        for (int32_t x = cx - 1; x <= cx + 1; ++x) {
            for (int32_t y = cy - 1; y <= cy + 1; ++y) {
                // The column of three cells along z is one run of the array.
                const auto column = std::make_tuple(group, x, y, cz - 1);
                auto it = std::lower_bound(entries_.begin(), entries_.end(), column, [](const entry& e, const auto& k) {
                    return std::tie(e.group, e.cx, e.cy, e.cz) < k;
                });
                for (; it != entries_.end() && it->group == group && it->cx == x && it->cy == y && it->cz <= cz + 1;
                     ++it) {
                    const vector3 d = vector3{it->x, it->y, it->z} - p;
                    if (!(vector_dot(d, d) < 4.0f)) continue;
                    if (found && std::tie(out.rank, out.vertex) <= std::tie(it->rank, it->vertex)) continue;
                    out = {it->rank, it->vertex};
                    found = true;
                }
            }
        }
        return found;
    }

private:
    struct entry {
        uint32_t group;
        int32_t cx, cy, cz;
        float x, y, z;
        uint32_t rank;
        uint32_t vertex;
    };

    // Points less than 2 apart lie in the same or neighbouring cells; the
    // clamp keeps that true for huge coordinates.
    static int32_t cell_of(float v) {
        return static_cast<int32_t>(std::clamp(std::floor(v * 0.5f), -1.0e9f, 1.0e9f));
    }

    std::vector<entry> entries_;
};

// Sorted by mesh, one entry per mesh: the one that came first in the list.
template <typename T>
void keep_first_per_mesh(std::vector<std::pair<const render_mesh*, T>>& list) {
    const std::less<const render_mesh*> before;
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               list.end());
}

// Where mesh is in a list kept by keep_first_per_mesh.
template <typename T>
size_t mesh_slot(const std::vector<std::pair<const render_mesh*, T>>& list, const render_mesh* mesh) {
    const std::less<const render_mesh*> before;
    auto it = std::lower_bound(list.begin(), list.end(), mesh,
                               [&](const auto& e, const render_mesh* k) { return before(e.first, k); });
    return static_cast<size_t>(it - list.begin());
}

}  // namespace

// Each joint vertex asks its own bone's mesh, then every bone's mesh in bone
// order; both searches go through grids built once per call, over each
// distinct bone mesh once.
void model_link_joints(animated_model& m) {
    const bool any_joint =
        std::any_of(m.bones.begin(), m.bones.end(), [](const model_bone& b) { return b.joint_mesh != nullptr; });
    if (!any_joint) return;

    // Every bone relinks its joint mesh in place, also one that other bones
    // share, so the work is the sum over the bones; a real player has a few
    // thousand corners.
    std::vector<std::pair<const render_mesh*, uint64_t>> joints;
    for (const model_bone& b : m.bones)
        if (b.joint_mesh) joints.push_back({b.joint_mesh, 0});
    keep_first_per_mesh(joints);
    for (auto& [mesh, work] : joints) {
        work = mesh->polygon_count;
        for (uint32_t f = 0; f < mesh->polygon_count; ++f) work += mesh->polygons[f].vertex_count;
    }
    uint64_t total_work = 0;
    for (const model_bone& b : m.bones)
        if (b.joint_mesh) total_work += joints[mesh_slot(joints, b.joint_mesh)].second;
    if (total_work > joint_link_limit) fatal_error("array[] not enough memory");

    // Distinct bone meshes, each with the first bone that carries it.
    std::vector<std::pair<const render_mesh*, uint32_t>> meshes;
    for (uint32_t k = 0; k < m.bones.size(); ++k)
        if (m.bones[k].mesh) meshes.push_back({m.bones[k].mesh, k});
    keep_first_per_mesh(meshes);
    // own: one group per mesh; any: every mesh in one group, ranked by bone.
    vertex_grid own, any;
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        own.add(i, 0, *meshes[i].first);
        any.add(0, meshes[i].second, *meshes[i].first);
    }
    own.finish();
    any.finish();

    for (model_bone& bone : m.bones) {
        render_mesh* joint = bone.joint_mesh;
        if (!joint) continue;
        size_t total = 0;
        for (uint32_t f = 0; f < joint->polygon_count; ++f) total += joint->polygons[f].vertex_count;
        joint->vertex_links.assign(total, 0);
        const uint32_t own_slot = bone.mesh ? static_cast<uint32_t>(mesh_slot(meshes, bone.mesh)) : 0;
        size_t cursor = 0;
        for (uint32_t f = 0; f < joint->polygon_count; ++f) {
            polygon& face = joint->polygons[f];
            for (uint32_t v = 0; v < face.vertex_count; ++v, ++cursor) {
                const vector3 p = polygon_position(face, v);
                vertex_grid::hit h;
                if (bone.mesh && own.find(own_slot, p, h)) {
                    joint->vertex_links[cursor] = 1;
                    polygon_set_position(face, v, mesh_vertex(bone.mesh->positions, h.vertex));
                    polygon_set_normal(face, v, mesh_vertex(bone.mesh->normals, h.vertex));
                    continue;
                }
                if (!any.find(0, p + bone.offset, h)) continue;
                const render_mesh& other = *m.bones[h.rank].mesh;
                joint->vertex_links[cursor] = 2;
                polygon_set_position(face, v, mesh_vertex(other.positions, h.vertex) - bone.offset);
                polygon_set_normal(face, v, mesh_vertex(other.normals, h.vertex));
            }
        }
    }
}
