// CTarvexInsert: places a block reference where the user says, asking for what is not given.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

class RESBUFCLASS;

class CTarvexInsert {
public:
    // The flag is taken as callers set it before each placement; headless both modes place the
    // block the same way, through the prompts below.
    void setAcadInsertMode(bool on) { m_acadInsertMode = on; }
    bool acadInsertMode() const { return m_acadInsertMode; }

    // Places the block (a block name of the drawing, else a block file) on the layer: without a
    // point the user picks it ("\nEinfügepunkt: "), without a rotation the user gives it from
    // that point ("\nDrehwinkel <0>: ", Enter for 0). With `noZPart` the point lies in the UCS's
    // XY plane. A given point is in world coordinates; a rotation, given or typed, counts from
    // the user X axis, so that rotation 0 lines the block up with the user's system (a caller
    // holding a world rotation passes it through `worldAngleToUcs`). Extended data, when given,
    // goes onto the reference. The reference's id; null when the user cancelled or the block
    // cannot be placed (then nothing is left behind).
    host::db::ObjectId insert(const CString& block, bool noZPart, const CString& layer,
                              const host::geom::Point3d* point, const double* rotation,
                              const host::geom::Scale3d& scale, const RESBUFCLASS* xdata = nullptr,
                              const char* pointPrompt = nullptr,
                              const char* rotationPrompt = nullptr);
    host::db::ObjectId insert(host::db::ObjectId blockDef, bool noZPart, const CString& layer,
                              const host::geom::Point3d* point, const double* rotation,
                              const host::geom::Scale3d& scale, const RESBUFCLASS* xdata = nullptr,
                              const char* pointPrompt = nullptr,
                              const char* rotationPrompt = nullptr);

    // The line of model space the last placed block stands on (its insertion point on the line
    // within the pick tolerance); null when none.
    host::db::ObjectId pipeId() const { return m_pipe; }

private:
    bool m_acadInsertMode = false;
    host::db::ObjectId m_pipe;
};
