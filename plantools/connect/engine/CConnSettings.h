// CConnSettings: the options a component was connected with, kept on the component.
#pragma once

#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/db/ObjectId.h"

class TARVEXVARS;

// Kept whole as the per-object value "ConnSettings" so that a rebuilt component is connected
// again the same way.
class CConnSettings : public TarvexVarsContainer {
public:
    CConnSettings();

    int fromResbuf(RESBUFCLASS& list) override;
    int toResbuf(RESBUFCLASS& list) override;

    // The four options as the settings define them now.
    void readDefaults(TARVEXVARS& settings);
    // Non-zero when the component carried a readable record.
    int load(TARVEXVARS& settings, host::db::ObjectId objectId);
    int store(TARVEXVARS& settings, host::db::ObjectId objectId);

    // -1 until set.
    int m_drawingType = -1;
    // Height of the jump over a pipe, in drawing units before scaling.
    int m_jump = 0;
    // Offset of the route to the back; negative values go to the front.
    int m_back = 0;
    // 1 when the vertical jump comes first.
    int m_directionMode = 0;
};

// Why the last load failed: 1 when a record was there but unreadable (callers then fall back
// to the defaults), 0 when no record was read. A load that finds nothing leaves it unchanged.
int connectionSettingsUnreadable();
void setConnectionSettingsUnreadable(int value);
