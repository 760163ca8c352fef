// tvxLabelJig: a label dragged from its object to where the user places it.
#include "platform/frame3dui/tvxLabelJig.h"

#include "platform/host/editor/Editor.h"

namespace frame3dui {

using host::geom::Point3d;

tvxLabelJig::tvxLabelJig(const CString& group, int options, const tvxLabelVars& vars,
                         host::db::ObjectId block, host::db::ObjectId object,
                         const tvxEntityProps& props, const Point3d& pick, const Point3d& corner,
                         const host::geom::Vector3d& xDir, const host::geom::Vector3d& yDir,
                         double /*scale*/, int /*reserved*/)
    : m_group(group), m_options(options), m_vars(vars), m_block(block), m_object(object),
      m_props(props), m_pick(pick), m_point(corner), m_xDir(xDir), m_yDir(yDir),
      m_preview(std::make_unique<host::db::BlockReference>(corner, block))
{
}

tvxLabelJig::~tvxLabelJig() = default;

void tvxLabelJig::setOptions(int /*referenceLine*/, int /*mode*/, const CString& prompt)
{
    setDispPrompt(prompt.IsEmpty() ? std::string("\nBeschriftung platzieren: ") : prompt.str());
}

host::db::ObjectId tvxLabelJig::doIt()
{
    if (m_block.isNull())
        return {};
    if (dispPrompt().empty())
        setDispPrompt("\nBeschriftung platzieren: ");
    if (drag() != kNormal)
        return {};
    return tvxLabelManager::instance().createLabel(m_group, m_options, m_block, m_object, m_pick,
                                                   m_point, m_xDir, m_yDir, m_vars,
                                                   host::db::ObjectId(), m_props, -1);
}

host::editor::Jig::DragStatus tvxLabelJig::sampler()
{
    // The cursor gives the user's coordinates, which a storey made current lifts onto its floor;
    // the label is placed in the world's.
    host::editor::Editor& ed = host::editor::editor();
    Point3d point;
    const DragStatus status = acquirePoint(point, ed.worldToUcs(m_pick));
    if (status != kNormal)
        return status;
    point = ed.ucsToWorld(point);
    if (point.isEqualTo(m_point))
        return kNoChange;
    m_point = point;
    return kNormal;
}

bool tvxLabelJig::update()
{
    m_preview->setPosition(m_point);
    return true;
}

} // namespace frame3dui
