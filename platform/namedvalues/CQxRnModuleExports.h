// CQxRnModuleExports: the interface a pipe-network calculation module hands out by name.
#pragma once

#include "platform/mfc/CString.h"

#include <cstdint>

class CWnd;

// A calculation module keeps one object of its trade's interface alive while it is loaded and
// publishes it in the named-value store ("QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR", "QXRNGAS_PTR",
// "QXRNABWASSER_PTR"); the suite only borrows it.
class CQxRnModuleExports {
public:
    virtual ~CQxRnModuleExports() = default;
    // Non-zero when the module has processed the entity given by its handle text.
    virtual int processEntity(const CString& entityHandle, void* argument) = 0;
    virtual void* queryObject(int what) = 0;
    virtual CString getDataFolder() = 0;
    // The name of a pipe material of the module's material list: kind 1 rigid, 0 flexible;
    // empty when the module knows none by that index.
    virtual CString getMaterialName(int /*kind*/, int /*index*/) { return CString(); }
    // The module's material choice: `index` proposes a material of the list and takes the
    // chosen one (below 0: none); 0 when the user cancelled.
    virtual int chooseMaterial(CWnd* /*parent*/, int /*rigid*/, int& /*index*/,
                               const CString& /*materialList*/)
    {
        return 0;
    }
    // The calculation: `reset` drops the last results, `calculate` computes the net anew, and
    // `isCalculated` is non-zero while the net holds a valid calculation.
    virtual void reset() {}
    virtual void calculate() {}
    virtual int isCalculated() { return 0; }
    // The calculated net as the text form of a node tree (components, connections, plants);
    // non-zero when `tree` holds it.
    virtual int getNetTree(CString& /*tree*/) { return 0; }
    // Non-zero when the component of the net tree with that key ("Ptr") is of the kind: 1 end
    // component, 2 bend, 3 branch component.
    virtual int isComponentOfKind(std::uint64_t /*key*/, int /*kind*/) { return 0; }
    // The folder of the module's own blocks; empty when it has none.
    virtual CString getBlockFolder() { return CString(); }
};
