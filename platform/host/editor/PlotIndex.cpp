// A tree of boxes split at the median of their centres along the longest side, built once per
// plot; a view walks down only the branches whose boxes reach its frame.
#include "platform/host/editor/PlotIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace host::editor {
namespace {

// Boxes in a leaf: few enough to test one by one, enough to keep the tree small.
constexpr std::uint32_t kBoxesInALeaf = 8;

// Halves taken before adding, so that boxes out at the ends of the numbers do not overflow.
double boxMiddle(double a, double b)
{
    return a / 2 + b / 2;
}

double boxHalfSpan(double a, double b)
{
    return b / 2 - a / 2;
}

double axisValue(const geom::Point3d& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

} // namespace

PlotBoxTree::PlotBoxTree(std::vector<geom::Extents3d> boxes) : m_boxes(std::move(boxes))
{
    m_order.resize(m_boxes.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
    if (m_boxes.empty())
        return;
    m_nodes.reserve(2 * (m_boxes.size() / kBoxesInALeaf + 1));
    m_nodes.emplace_back();
    // Each node is filled with its boxes' bounds and, unless it is a leaf, split in two halves
    // whose nodes are filled in turn: a stack of pending ranges instead of a recursion.
    struct Pending {
        std::uint32_t node, from, to;
    };
    std::vector<Pending> pending{{0, 0, static_cast<std::uint32_t>(m_boxes.size())}};
    while (!pending.empty()) {
        const Pending range = pending.back();
        pending.pop_back();
        geom::Extents3d bounds;
        geom::Extents3d centres;
        for (std::uint32_t i = range.from; i < range.to; ++i) {
            const geom::Extents3d& box = m_boxes[m_order[i]];
            bounds.addExt(box);
            const geom::Point3d& lo = box.minPoint();
            const geom::Point3d& hi = box.maxPoint();
            centres.addPoint({boxMiddle(lo.x, hi.x), boxMiddle(lo.y, hi.y), boxMiddle(lo.z, hi.z)});
        }
        m_nodes[range.node].min = bounds.minPoint();
        m_nodes[range.node].max = bounds.maxPoint();
        if (range.to - range.from <= kBoxesInALeaf) {
            m_nodes[range.node].first = range.from;
            m_nodes[range.node].count = range.to - range.from;
            continue;
        }
        int axis = 0;
        double widest = -1;
        for (int a = 0; a < 3; ++a) {
            const double span =
                boxHalfSpan(axisValue(centres.minPoint(), a), axisValue(centres.maxPoint(), a));
            if (span > widest) {
                widest = span;
                axis = a;
            }
        }
        const std::uint32_t mid = range.from + (range.to - range.from) / 2;
        std::nth_element(
            m_order.begin() + range.from, m_order.begin() + mid, m_order.begin() + range.to,
            [&](std::uint32_t a, std::uint32_t b) {
                const geom::Extents3d& p = m_boxes[a];
                const geom::Extents3d& q = m_boxes[b];
                return boxMiddle(axisValue(p.minPoint(), axis), axisValue(p.maxPoint(), axis)) <
                       boxMiddle(axisValue(q.minPoint(), axis), axisValue(q.maxPoint(), axis));
            });
        const auto children = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.emplace_back();
        m_nodes.emplace_back();
        m_nodes[range.node].first = children;
        m_nodes[range.node].count = 0;
        pending.push_back({children, range.from, mid});
        pending.push_back({children + 1, mid, range.to});
    }
}

std::vector<std::uint32_t> PlotBoxTree::meeting(const geom::Matrix3d& toPlane,
                                                const PlotFrame& frame) const
{
    std::vector<std::uint32_t> found;
    // A view that is no parallel projection has no box to test against: every box is taken.
    if (toPlane(3, 0) != 0.0 || toPlane(3, 1) != 0.0 || toPlane(3, 2) != 0.0 ||
        toPlane(3, 3) != 1.0) {
        found = m_order;
        std::sort(found.begin(), found.end());
        return found;
    }
    // The projection of a box: its centre's image and, about it, the half spans weighed by the
    // matrix's entries. A number beyond reach (NaN) fails no test, so such a box is taken.
    const auto meets = [&](const geom::Point3d& lo, const geom::Point3d& hi) {
        const double cx = boxMiddle(lo.x, hi.x), cy = boxMiddle(lo.y, hi.y),
                     cz = boxMiddle(lo.z, hi.z);
        const double hx = boxHalfSpan(lo.x, hi.x), hy = boxHalfSpan(lo.y, hi.y),
                     hz = boxHalfSpan(lo.z, hi.z);
        const double px =
            toPlane(0, 0) * cx + toPlane(0, 1) * cy + toPlane(0, 2) * cz + toPlane(0, 3);
        const double py =
            toPlane(1, 0) * cx + toPlane(1, 1) * cy + toPlane(1, 2) * cz + toPlane(1, 3);
        const double ex = std::fabs(toPlane(0, 0)) * hx + std::fabs(toPlane(0, 1)) * hy +
                          std::fabs(toPlane(0, 2)) * hz;
        const double ey = std::fabs(toPlane(1, 0)) * hx + std::fabs(toPlane(1, 1)) * hy +
                          std::fabs(toPlane(1, 2)) * hz;
        return !(px + ex < frame.left) && !(px - ex > frame.right) && !(py + ey < frame.bottom) &&
               !(py - ey > frame.top);
    };
    if (m_nodes.empty())
        return found;
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const Node& node = m_nodes[pending.back()];
        pending.pop_back();
        if (!meets(node.min, node.max))
            continue;
        if (node.count == 0) {
            pending.push_back(node.first);
            pending.push_back(node.first + 1);
            continue;
        }
        for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
            const geom::Extents3d& box = m_boxes[m_order[i]];
            if (meets(box.minPoint(), box.maxPoint()))
                found.push_back(m_order[i]);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace host::editor
