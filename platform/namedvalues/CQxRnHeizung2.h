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
    // Fills the 224-byte record the module keeps for the object of the handle; true when it did.
    virtual bool getManifoldData(const CString& /*handle*/, unsigned char* /*record*/)
    {
        return false;
    }
    // The handle text of the object linked to the component (its label); empty when none.
    virtual void getLinkedObject(const CString& /*componentHandle*/, CString& linkedHandle)
    {
        linkedHandle = CString();
    }
    // The radiator record the module keeps for the object of the handle: the 626-byte radiator
    // data block, the 48-byte hydraulic and 88-byte cooling blocks and the connection-set text.
    // Getting fills them and answers whether it did; setting keeps them.
    virtual int getRadiatorData(const CString& /*handle*/, unsigned char* /*data*/,
                                unsigned char* /*hydraulics*/, unsigned char* /*cooling*/,
                                CString& /*connectionSetText*/)
    {
        return 0;
    }
    // The design temperatures a heat generator without data of its own starts from (°C).
    virtual void setGeneratorTemperatures(const CString& /*handle*/, double /*flow*/,
                                          double /*back*/)
    {
    }
    virtual int setRadiatorData(const CString& /*handle*/, const unsigned char* /*data*/,
                                const unsigned char* /*hydraulics*/,
                                const unsigned char* /*cooling*/,
                                const CString& /*connectionSetText*/)
    {
        return 0;
    }
};
