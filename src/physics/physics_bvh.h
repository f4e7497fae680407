#pragma once
// The quantized BVH of a triangle mesh, the same tree as btOptimizedBvh's
// own build over the same mesh and bounds; the caller owns it and deletes
// it after the shape that uses it.
#include <btBulletDynamicsCommon.h>

btOptimizedBvh* quantized_bvh_build(btStridingMeshInterface& mesh, const btVector3& aabb_min,
                                    const btVector3& aabb_max);
