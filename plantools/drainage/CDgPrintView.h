// CDgPrintView: the parts list of a drainage document's roof drains, printed with a preview: the
// catalogue articles of each drain's sealing and raising element, counted per article number.
#pragma once

#include "platform/basekit/CDataTree.h"
#include "platform/basekit/CPrintEngine.h"
#include "platform/frame3dui/CPrintFrame.h"

#include <memory>

class CDgFiler;

// The print layout of the list under the data folders.
inline constexpr const char* kDrainagePartsListLayout = "PrintLayouts\\DrainagePartsList.prx";

class CDgPrintView : public CPrintView {
    DECLARE_DYNCREATE(CDgPrintView)

public:
    CDgPrintView();
    ~CDgPrintView() override;

    // The head ("Planung") and one row per article number with "QUANTITY" ("%.f"), "ARTNR" and
    // "TEXT", for the drains of both systems and both nets. A drain without drain data, or
    // whose catalogue, sealing or raising element is not in the material data, adds nothing.
    void buildPartsList(const CDgFiler& doc);
    const CDataTree& printData() const { return m_printData; }

    // Lays the list out with the print layout and sets the job's last page; nothing without
    // the layout file.
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnDraw(CDC* dc) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

private:
    std::unique_ptr<CPrintEngine> m_printEngine;
    CDataTree m_printData;
};

// Loads the material data of every roof drain catalogue ("RS_DEW").
void preloadDrainCatalogues();
