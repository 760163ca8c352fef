// What tests ask of a plot's picture: whether a line of it runs between two points.
#pragma once

#include "platform/host/editor/PlotPicture.h"

namespace plottest {

// Whether a stroke of the picture runs straight from a to b (either way).
inline bool strokeRuns(const host::editor::PlotPicture& picture, const host::geom::Point2d& a,
                       const host::geom::Point2d& b)
{
    for (const auto& stroke : picture.strokes) {
        const auto points = picture.points(stroke);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const host::geom::Point2d& p = points[i - 1];
            const host::geom::Point2d& q = points[i];
            if ((p.isEqualTo(a) && q.isEqualTo(b)) || (p.isEqualTo(b) && q.isEqualTo(a)))
                return true;
        }
    }
    return false;
}

} // namespace plottest
