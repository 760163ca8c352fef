// CQxRnHeizung2: the heating calculation module as the scheme drawing calls it.
#pragma once

#include "platform/namedvalues/CQxRnModuleExports.h"

// Handed out under "QXRNHEIZUNG2_PTR"; the module outside the suite implements it.
class CQxRnHeizung2 : public CQxRnModuleExports {
public:
    // Links the component entity with the other object (label, radiator); true when linked.
    virtual bool linkObjects(const CString& componentHandle, const CString& otherHandle) = 0;
};
