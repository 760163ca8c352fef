// The named drawing service: a scheme built or read from the request, drawn and answered with
// the handles of its symbols; and the drawing level set up for the module.
#include "plantools/SchemeGenerator/drawing/SgDrawService.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgTradeFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/NamedServices.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace SgDrawService {
namespace {

// Radiators take the handle of the entity they were drawn as; every symbol with a project
// number answers its handle.
void collectHandles(CSgFiler& document, basekit::CNode& answer)
{
    for (int i = 0; i < document.getStoreyCount(); ++i) {
        SG::tStorey& storey = document.getStorey(i);
        const int cells = std::min(storey.strands.GetSize(), document.getStrangCount());
        for (int j = 0; j < cells; ++j)
            for (SG::tStrangSide& side : storey.strands[j].sides)
                for (SG::tSymbol& symbol : side.symbols) {
                    if (symbol.isType(SG::eRadiator) && !symbol.drawState.entityId.isNull())
                        symbol.Hdl2d = handleStringFromObjId(symbol.drawState.entityId);
                    if (symbol.Pin <= 0)
                        continue;
                    CLeaf* leaf = answer.AddLeaf("EH2D", "");
                    leaf->InitSetValues(':');
                    CString pin;
                    pin.Format("%i", symbol.Pin);
                    leaf->SetNextValue(pin);
                    leaf->SetNextValue(symbol.Hdl2d);
                    leaf->ExitSetValues();
                }
    }
}

// Keeps the scheme's text in the drawing; a second scheme of the trade replaces the first.
void storeSchemeText(const CSgFiler& document)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    CString text;
    document.saveToString(text);
    const CString key = getSchemeDefinitionKey(document.getTrade());
    if (store->make(key, text, 0) != 2)
        store->set(key, text, 0);
}

} // namespace

basekit::CNode* drawSchemeFromBuilding(basekit::CNode* request)
{
    if (!request)
        return nullptr;
    CSgFiler document;
    if (request->GetName() == "Root") {
        // A scheme in its stored form, of any trade, is drawn as it stands.
        const CLeaf* trade = request->GetLeaf("NetType");
        if (!trade || !document.readSchemeFile(request, std::atoi(trade->GetField(1).GetString())))
            return nullptr;
    } else {
        document.newScheme(CSgFiler::kHeating);
        if (!buildSchemeFromBuilding(document, *request)) {
            // A project refused for its contents says why; the caller only learns of no scheme.
            if (!schemeErrorText().IsEmpty())
                AfxMessageBox(schemeErrorText(), MB_ICONSTOP);
            return nullptr;
        }
    }
    if (document.isEmpty()) {
        AfxMessageBox(plantools::app::translate("Strangschema ist leer."), MB_ICONEXCLAMATION);
        return nullptr;
    }
    SG::tDrawOptions options(0);
    options.drawLabels = 1;
    options.askInsertionPoint = 1;
    CSgDrawing* drawing = document.getDrawing();
    if (!drawing || !drawing->Draw(options))
        return nullptr;

    auto answer = std::make_unique<basekit::CNode>("DwgHdlMap");
    collectHandles(document, *answer);
    storeSchemeText(document);
    return answer.release();
}

void install()
{
    installTradeDrawings();
    plantools::app::drawSchemeHandler() = &drawSchemeFromBuilding;
}

} // namespace SgDrawService
