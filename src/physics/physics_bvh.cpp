// The quantized BVH of a collision mesh, built node for node as the
// library's btOptimizedBvh::build builds it, only sooner.
//
// The library unquantizes both corners of every leaf (six divisions) in
// each of the four passes it makes over a range at every level of the tree.
// Here the values those passes read are worked out once per leaf, by the
// same expressions, and the node boxes are merged from the children
// instead of from every leaf again, so the splits, the leaf order, the node
// boxes and the subtree headers come out with the same bits.
#include "physics/physics_bvh.h"

#include <utility>
#include <vector>

namespace {

// The library's leaf boxes: each triangle's bounds, grown where thinner
// than 0.002, quantized outwards.
class leaf_maker : public btInternalTriangleIndexCallback {
public:
    leaf_maker(const btQuantizedBvh& tree, btAlignedObjectArray<btQuantizedBvhNode>& leaves)
        : tree_(tree), leaves_(leaves) {}

    void internalProcessTriangleIndex(btVector3* triangle, int part, int index) override {
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        for (int k = 0; k < 3; ++k) {
            lo.setMin(triangle[k]);
            hi.setMax(triangle[k]);
        }
        const btScalar min_size = btScalar(0.002);
        const btScalar min_half = btScalar(0.001);
        for (int axis = 0; axis < 3; ++axis) {
            if (hi[axis] - lo[axis] < min_size) {
                hi[axis] = hi[axis] + min_half;
                lo[axis] = lo[axis] - min_half;
            }
        }
        btQuantizedBvhNode node;
        tree_.quantize(node.m_quantizedAabbMin, lo, 0);
        tree_.quantize(node.m_quantizedAabbMax, hi, 1);
        node.m_escapeIndexOrTriangleIndex = (part << (31 - MAX_NUM_PARTS_IN_BITS)) | index;
        leaves_.push_back(node);
    }

private:
    const btQuantizedBvh& tree_;
    btAlignedObjectArray<btQuantizedBvhNode>& leaves_;
};

struct quantized_box {
    unsigned short min[3];
    unsigned short max[3];
};

class quick_bvh : public btOptimizedBvh {
public:
    void build_from(btStridingMeshInterface& mesh, const btVector3& aabb_min, const btVector3& aabb_max) {
        m_useQuantization = true;
        setQuantizationValues(aabb_min, aabb_max);
        leaf_maker maker(*this, m_quantizedLeafNodes);
        mesh.InternalProcessAllTriangles(&maker, m_bvhAabbMin, m_bvhAabbMax);
        const int count = m_quantizedLeafNodes.size();
        m_quantizedContiguousNodes.resize(2 * count);
        m_curNodeIndex = 0;
        if (count > 0) {
            read_leaves();
            build_range(0, count);
        }
        if (!m_SubtreeHeaders.size() && count > 0) {
            btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
            subtree.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
            subtree.m_rootNodeIndex = 0;
            subtree.m_subtreeSize =
                m_quantizedContiguousNodes[0].isLeafNode() ? 1 : m_quantizedContiguousNodes[0].getEscapeIndex();
        }
        m_subtreeHeaderCount = m_SubtreeHeaders.size();
        m_quantizedLeafNodes.clear();
        centres_.clear();
        boxes_.clear();
    }

private:
    // What the library's passes read of leaf i: its centre from the
    // unquantized corners, and the corners quantized once more, as a node
    // box merges them.
    void read_leaves() {
        const int count = m_quantizedLeafNodes.size();
        centres_.resize(count);
        boxes_.resize(count);
        for (int i = 0; i < count; ++i) {
            const btVector3 lo = getAabbMin(i), hi = getAabbMax(i);
            const btVector3 centre = btScalar(0.5) * (hi + lo);
            centres_[i] = {centre.x(), centre.y(), centre.z()};
            quantize(boxes_[i].min, lo, 0);
            quantize(boxes_[i].max, hi, 1);
        }
    }

    void swap_leaves(int a, int b) {
        if (a == b) return;
        std::swap(m_quantizedLeafNodes[a], m_quantizedLeafNodes[b]);
        std::swap(centres_[a], centres_[b]);
        std::swap(boxes_[a], boxes_[b]);
    }

    // The mean centre of the range and the axis of greatest variance, summed
    // in the library's order.
    int splitting_axis(int start, int end, btScalar means[3]) const {
        const int count = end - start;
        btScalar sum[3] = {0, 0, 0};
        for (int i = start; i < end; ++i)
            for (int a = 0; a < 3; ++a) sum[a] += centres_[i].c[a];
        const btScalar inverse = btScalar(1.) / static_cast<btScalar>(count);
        for (int a = 0; a < 3; ++a) means[a] = sum[a] * inverse;
        btScalar variance[3] = {0, 0, 0};
        for (int i = start; i < end; ++i) {
            for (int a = 0; a < 3; ++a) {
                const btScalar d = centres_[i].c[a] - means[a];
                variance[a] += d * d;
            }
        }
        const btScalar spread = btScalar(1.) / (static_cast<btScalar>(count) - 1);
        for (int a = 0; a < 3; ++a) variance[a] *= spread;
        return variance[0] < variance[1] ? (variance[1] < variance[2] ? 2 : 1) : (variance[0] < variance[2] ? 2 : 0);
    }

    // Leaves above the mean go first; a split that leaves either side with
    // a third or less falls back to the middle.
    int splitting_index(int start, int end, int axis, btScalar mean) {
        int split = start;
        for (int i = start; i < end; ++i) {
            if (centres_[i].c[axis] > mean) {
                swap_leaves(i, split);
                ++split;
            }
        }
        const int count = end - start;
        const int balanced = count / 3;
        if (split <= start + balanced || split >= end - 1 - balanced) split = start + (count >> 1);
        return split;
    }

    // Builds the nodes of leaves start..end and returns the union of their
    // requantized boxes.
    quantized_box build_range(int start, int end) {
        const int first_node = m_curNodeIndex;
        if (end - start == 1) {
            assignInternalNodeFromLeafNode(m_curNodeIndex, start);
            ++m_curNodeIndex;
            return boxes_[start];
        }
        btScalar means[3];
        const int axis = splitting_axis(start, end, means);
        const int split = splitting_index(start, end, axis, means[axis]);
        ++m_curNodeIndex;
        const int left_node = m_curNodeIndex;
        const quantized_box left = build_range(start, split);
        const int right_node = m_curNodeIndex;
        const quantized_box right = build_range(split, end);

        // The library starts a node's box inside out, from the far corners
        // of the whole tree, and merges every leaf into it.
        btQuantizedBvhNode& node = m_quantizedContiguousNodes[first_node];
        quantized_box merged;
        quantize(node.m_quantizedAabbMin, m_bvhAabbMax, 0);
        quantize(node.m_quantizedAabbMax, m_bvhAabbMin, 1);
        for (int a = 0; a < 3; ++a) {
            merged.min[a] = left.min[a] < right.min[a] ? left.min[a] : right.min[a];
            merged.max[a] = left.max[a] > right.max[a] ? left.max[a] : right.max[a];
            if (node.m_quantizedAabbMin[a] > merged.min[a]) node.m_quantizedAabbMin[a] = merged.min[a];
            if (node.m_quantizedAabbMax[a] < merged.max[a]) node.m_quantizedAabbMax[a] = merged.max[a];
        }
        const int escape = m_curNodeIndex - first_node;
        if (escape * static_cast<int>(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES)
            updateSubtreeHeaders(left_node, right_node);
        setInternalNodeEscapeIndex(first_node, escape);
        return merged;
    }

    struct centre {
        btScalar c[3];
    };
    std::vector<centre> centres_;
    std::vector<quantized_box> boxes_;
};

}  // namespace

btOptimizedBvh* quantized_bvh_build(btStridingMeshInterface& mesh, const btVector3& aabb_min,
                                    const btVector3& aabb_max) {
    auto* bvh = new quick_bvh;
    bvh->build_from(mesh, aabb_min, aabb_max);
    return bvh;
}
