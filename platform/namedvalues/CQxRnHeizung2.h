// CQxRnHeizung2: the heating calculation module as the scheme drawing calls it.
#pragma once

#include "platform/namedvalues/CQxRnModuleExports.h"

namespace basekit {
class CNode;
}

// Handed out under "QXRNHEIZUNG2_PTR"; the module outside the suite implements it.
class CQxRnHeizung2 : public CQxRnModuleExports {
public:
    // Links the component entity with the other object (label, radiator); true when linked.
    virtual bool linkObjects(const CString& componentHandle, const CString& otherHandle) = 0;
    // The project-wide radiator valve settings of a heating project: cleared, then either the
    // project's "GlobalArmatures" node or its valve and return-valve texts.
    virtual void resetValveSettings() {}
    virtual void setGlobalArmatures(const basekit::CNode& /*armatures*/) {}
    virtual void setValveTexts(const CString& /*valve*/, const CString& /*returnValve*/) {}
    // Keeps the 224-byte manifold or underfloor-heating record for the object of the handle.
    virtual void setManifoldData(const CString& /*handle*/, const unsigned char* /*record*/) {}
};
