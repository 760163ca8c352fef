// The search for a pipe edge along a ray, and the settings keeper of the pipe-run command.
#pragma once

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

namespace plantools::pipes2d {

// Walks from the start (user coordinates) along the angle in steps of the pick box until the
// maximum distance, and answers RTNORM (5100) with the first line or 2D polyline met that is not
// the start's own entity, and the point where the ray meets it; RTERROR (-5001) when none.
int findEdgeAlongRay(const host::geom::Point3d& start, double angle, double maxDistance,
                     host::db::ObjectId& entity, host::geom::Point3d& hit);

} // namespace plantools::pipes2d

// A settings-store integer held as a host variable for a scope: read from the store (save type
// 2) when made, written back when it ends.
class SettingsIntKeeper {
public:
    explicit SettingsIntKeeper(const CString& key);
    ~SettingsIntKeeper();
    SettingsIntKeeper(const SettingsIntKeeper&) = delete;
    SettingsIntKeeper& operator=(const SettingsIntKeeper&) = delete;

    int get() const { return m_var.getInt(); }
    void set(int value) { m_var.set(value); }

private:
    CString m_key;
    GETSETVAR m_var;
};
