// tvxLabelJig: the framework's drag of a new label: the label follows the cursor from the picked
// point of its object and is made where the user commits.
#pragma once

#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/editor/Jig.h"

#include <memory>

namespace frame3dui {

class tvxLabelJig : public host::editor::Jig {
public:
    // `pick` is where the label is attached, `corner` the object's corner facing the viewer
    // (where the preview starts); `reserved` must be -1.
    tvxLabelJig(const CString& group, int options, const tvxLabelVars& vars,
                host::db::ObjectId block, host::db::ObjectId object, const tvxEntityProps& props,
                const host::geom::Point3d& pick, const host::geom::Point3d& corner,
                const host::geom::Vector3d& xDir, const host::geom::Vector3d& yDir,
                double scale = 1.0, int reserved = -1);
    ~tvxLabelJig() override;

    // The preview's reference line switch and placement mode (this framework draws the label
    // alone and places it where committed) and the prompt (the framework's own when empty).
    void setOptions(int referenceLine, int mode, const CString& prompt);
    // Drags the label and makes it where the user commits; its id, null when cancelled or when
    // there is no label block to make it from.
    host::db::ObjectId doIt();

protected:
    DragStatus sampler() override;
    bool update() override;
    host::db::Entity* entity() const override { return m_preview.get(); }

private:
    CString m_group;
    int m_options;
    tvxLabelVars m_vars;
    host::db::ObjectId m_block;
    host::db::ObjectId m_object;
    tvxEntityProps m_props;
    host::geom::Point3d m_pick;
    host::geom::Point3d m_point;
    host::geom::Vector3d m_xDir;
    host::geom::Vector3d m_yDir;
    std::unique_ptr<host::db::BlockReference> m_preview;
};

} // namespace frame3dui

using frame3dui::tvxLabelJig;
