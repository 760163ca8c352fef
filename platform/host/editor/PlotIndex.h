// The boxes of the objects a plot may draw, kept in a tree of boxes, so that a view that shows a
// small part of a drawing finds the objects it can show without looking at every other one,
// whatever direction it looks from.
#pragma once

#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"

#include <cstdint>
#include <vector>

namespace host::editor {

// A frame of a picture's plane: left, bottom, right, top.
struct PlotFrame {
    double left = 0, bottom = 0, right = 0, top = 0;
};

class PlotBoxTree {
public:
    // The tree over the boxes (none of them empty); a box is named by its place in the list.
    explicit PlotBoxTree(std::vector<geom::Extents3d> boxes);

    // The boxes that `toPlane` (world to the picture's plane, its z dropped) lays onto the frame
    // or across it, in the order of the list. A box is taken when the box of its projection meets
    // the frame: a few near the frame's corners may show nothing there.
    std::vector<std::uint32_t> meeting(const geom::Matrix3d& toPlane, const PlotFrame& frame) const;

    std::size_t size() const { return m_boxes.size(); }

private:
    struct Node {
        geom::Point3d min, max;
        // A leaf holds the boxes m_order[first .. first + count); an inner node has count 0
        // and its two children at first and first + 1.
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    std::vector<geom::Extents3d> m_boxes;
    std::vector<std::uint32_t> m_order;
    std::vector<Node> m_nodes;
};

} // namespace host::editor
