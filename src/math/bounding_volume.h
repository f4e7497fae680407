#pragma once
// A closed set of convex polygons around an object, kept twice: in the
// owner's local frame (base_polygons) and moved into the world by the owner's
// matrix (polygons). The owner sets `matrix` after creation and calls
// volume_transform whenever it moves; volume_release frees the polygons,
// volume_delete also the record made by volume_new.
#include <cstdint>

#include "math/matrix.h"
#include "math/polygon.h"
#include "math/vector.h"

enum volume_kind : uint16_t {
    volume_none = 0,
    volume_box = 1,
    volume_sphere = 2,
    volume_cylinder = 3,
    volume_fixed_polygons = 4,
};

struct bounding_volume {
    uint16_t kind = volume_none;
    uint16_t polygon_count = 0;
    polygon* base_polygons = nullptr;  // owned, local frame
    polygon* polygons = nullptr;       // owned, world frame, same vertex counts
    const matrix4* matrix = nullptr;   // the owner's placement, not owned; none reads as identity
    float radius = 0.0f;               // box: half the diagonal; cylinder: the larger radius
    vector3 centre = {0, 0, 0};        // local centre
    vector3 world_centre = {0, 0, 0};  // matrix·centre
};

bounding_volume* volume_new();
void volume_delete(bounding_volume* v);
// Frees both polygon arrays; kind becomes none. The record itself stays.
void volume_release(bounding_volume& v);

// Six four-vertex faces in both arrays; with both corners given the box is
// also set. Any polygons the volume had are released first.
void volume_make_box(bounding_volume& v, const vector3* min, const vector3* max);
// Box volumes only: centre, radius and the six local faces with outward
// normals. The world faces wait for volume_transform.
void volume_set_box(bounding_volume& v, const vector3& min, const vector3& max);
// n four-vertex sides around the local Z axis, radii rx and ry.
void volume_make_cylinder(bounding_volume& v, float rx, float ry, float top, float bottom, int n);
// Cylinder volumes only: moves the side edges to the new heights and updates
// the world faces and centres.
void volume_set_cylinder_height(bounding_volume& v, float bottom, float top);
// World faces and world_centre from the base faces and the owner's matrix.
void volume_transform(bounding_volume& v);
