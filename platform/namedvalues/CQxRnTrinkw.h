// CQxRnTrinkw: the potable-water calculation module as the scheme drawing calls it.
#pragma once

#include "platform/namedvalues/CQxRnModuleExports.h"

#include <vector>

// Handed out under "QXRNTRINKW_PTR"; the module outside the suite implements it.
class CQxRnTrinkw : public CQxRnModuleExports {
public:
    // The module's yes/no question that selects the circulation's colour.
    virtual bool circulationColourQuestion() = 0;
    // Whether the module calculates after EN 806; the same question as the circulation's colour.
    virtual bool isEn806() { return circulationColourQuestion(); }
    // Whether the module knows the entity; its cold and warm values (above 0: the symbol takes
    // that medium) when it does.
    virtual bool getEntityMedia(const CString& entityHandle, float& cold, float& warm) = 0;
    // Links the component entity with the other object; true when linked.
    virtual bool linkObjects(const CString& componentHandle, const CString& otherHandle) = 0;
    // The module's label text of the component entity; empty when it has none.
    virtual CString getLabelText(const CString& componentHandle) = 0;
    // The values of a house connection armature (pressure reducer, booster, water meter),
    // handed over in the order the drawing states them. A module that takes none ignores them.
    virtual void setArmatureValues(const CString& /*armatureHandle*/,
                                   const std::vector<float>& /*values*/)
    {
    }
    // A usage unit of the scheme with the handles of its drawn entities; `reset` 1 (with an
    // empty name and list) forgets the units handed over before. A module that keeps no usage
    // units ignores them.
    virtual void setUsageUnit(const CString& /*name*/, const std::vector<CString>& /*handles*/,
                              int /*reset*/)
    {
    }
    // The last usage unit has been handed over.
    virtual void endUsageUnits() {}
};
