// CQxRnAbwasser: the waste-water calculation module as the scheme tools call it.
#pragma once

#include "platform/namedvalues/CQxRnModuleExports.h"

#include <vector>

// Handed out under "QXRNABWASSER_PTR"; the module outside the suite implements it.
class CQxRnAbwasser : public CQxRnModuleExports {
public:
    // The texts of the module's line types, in its order.
    virtual std::vector<CString> getLineTypes() = 0;
    // The second, third and fourth sewer value of the named line type; false when unknown.
    virtual bool getLineTypeValues(const CString& name, int& second, int& third, int& fourth) = 0;
};
