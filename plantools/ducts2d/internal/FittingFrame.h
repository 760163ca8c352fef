// The frame a fitting is drawn in and the style keeper the fitting routines share.
#pragma once

#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <numbers>

namespace Kanal2d::internal {

// A duct setting from the settings store; the fallback when it cannot be read.
template <typename T> T ductSetting(const char* key, T fallback)
{
    T value = fallback;
    if (TARVEXVARS* store = plantools::pipes2d::pipeSettings(); store && store->get(key, value, 2))
        return value;
    return fallback;
}

// The middle between two points.
inline host::geom::Point3d middleOf(const host::geom::Point3d& a, const host::geom::Point3d& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// KANAL2D_EINBAUEN: 1 when fittings are inserted into drawn ducts.
inline int fittingInsertMode()
{
    return ductSetting("KANAL2D_EINBAUEN", 0);
}

// Points of a fitting in its own frame: so far ahead of the origin along the heading and so far
// to its left (to its right when mirrored).
struct FittingFrame {
    host::geom::Point3d origin;
    double heading = 0.0;
    double side = 1.0; // -1 mirrors left and right

    host::geom::Point3d at(double ahead, double left) const
    {
        return polarPoint(polarPoint(origin, heading, ahead), heading + (std::numbers::pi / 2),
                          left * side);
    }
};

// A style for the entities made next (colour, linetype unless null, lineweight); the style
// before the first select comes back with restore() and at the end of the scope.
class FittingStyle {
public:
    explicit FittingStyle(AcDbDrawContext& dc) : m_dc(dc) {}
    void select(int colour, const CString* linetype, int weight)
    {
        const int colourBefore = m_dc.SelectColor(colour);
        const int weightBefore = m_dc.SelectWeight(weight);
        const CString linetypeBefore =
            linetype ? m_dc.SelectLinetype(*linetype, nullptr) : CString();
        if (!m_saved) {
            m_colour = colourBefore;
            m_weight = weightBefore;
            m_linetype = linetypeBefore;
            m_linetypeSaved = linetype != nullptr;
            m_saved = true;
        } else if (linetype && !m_linetypeSaved) {
            m_linetype = linetypeBefore;
            m_linetypeSaved = true;
        }
    }
    void linetype(const CString& name)
    {
        const CString before = m_dc.SelectLinetype(name, nullptr);
        if (!m_linetypeSaved) {
            m_linetype = before;
            m_linetypeSaved = true;
        }
    }
    void restore()
    {
        if (!m_saved)
            return;
        m_dc.SelectColor(m_colour);
        m_dc.SelectWeight(m_weight);
        if (m_linetypeSaved)
            m_dc.SelectLinetype(m_linetype, nullptr);
        m_saved = m_linetypeSaved = false;
    }
    ~FittingStyle() { restore(); }
    FittingStyle(const FittingStyle&) = delete;
    FittingStyle& operator=(const FittingStyle&) = delete;

private:
    AcDbDrawContext& m_dc;
    bool m_saved = false;
    bool m_linetypeSaved = false;
    int m_colour = 256;
    CString m_linetype;
    int m_weight = -1;
};

} // namespace Kanal2d::internal
