// The placement prompt of the equipment tools: a block preview follows the cursor while the user
// gives the insertion point, then (when asked) the angle about it. The user gives the point in
// the user coordinate system, which a storey made current lifts onto its floor; the prompt
// answers it in the world's, where the block is inserted and its storey found by its height. The
// angle, too, is given from the user X axis and answered as the turn in the world.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Jig.h"

#include <memory>

// Enter at the point ends the placing as Escape does, without cancelling the command: a dialog
// that asked for the placement takes over again. Enter at the angle keeps 0.
class EquipmentPlacementJig : public host::editor::Jig {
public:
    EquipmentPlacementJig(host::db::ObjectId preview, const host::geom::Scale3d& scale)
    {
        if (preview.isNull())
            return;
        m_preview = std::make_unique<host::db::BlockReference>(host::geom::Point3d(), preview);
        (void)m_preview->setScaleFactors(scale);
    }

    bool askPoint(host::geom::Point3d& point)
    {
        m_phase = 0;
        setDispPrompt(plantools::app::translate("\nEinfügepunkt: ").str());
        setUserInputControls(0);
        if (drag() != kNormal)
            return false;
        point = host::editor::editor().ucsToWorld(m_point);
        return true;
    }

    bool askAngle(double& angle)
    {
        m_phase = 1;
        m_angle = 0;
        setDispPrompt(plantools::app::translate("\nDrehwinkel <0>: ").str());
        setUserInputControls(0);
        const DragStatus status = drag();
        if (status != kNormal && status != kNull)
            return false;
        // The angle is the user's, from the user X axis: 0 lines the block up with it.
        angle = host::editor::editor().ucsAngleInPlane(status == kNull ? 0.0 : m_angle);
        return true;
    }

protected:
    DragStatus sampler() override
    {
        return m_phase == 0 ? acquirePoint(m_point) : acquireAngle(m_angle, m_point);
    }
    bool update() override
    {
        if (!m_preview)
            return true;
        // The preview is in no drawing: it is moved as a plain object, in the world.
        m_preview->setPosition(host::editor::editor().ucsToWorld(m_point));
        m_preview->setRotation(
            host::editor::editor().ucsAngleInPlane(m_phase == 1 ? m_angle : 0.0));
        return true;
    }
    host::db::Entity* entity() const override { return m_preview.get(); }

private:
    std::unique_ptr<host::db::BlockReference> m_preview;
    int m_phase = 0;
    host::geom::Point3d m_point;
    double m_angle = 0;
};
