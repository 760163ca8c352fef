// The framework's storey records of the drawing written from the scheme's storeys, the rule of
// the option "Letzter", and the handle texts of drawn entities.
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/SchemeGenerator/CSgFiler.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

std::function<unsigned()>& CSgDrawing::storeyKeyClock()
{
    static std::function<unsigned()> clock = [] { return static_cast<unsigned>(GetTickCount()); };
    return clock;
}

void CSgDrawing::writeStoreyRecords()
{
    const tvxGeschossManager& manager = tvxGeschossManager::instance();
    const int documentCount = document->getStoreyCount();
    // The scheme's storey i is the drawing's i-th storey from below; the ground floor (number 0)
    // stays at 0 and the storeys are stacked from it, those below it numbered negative.
    const std::vector<tvxGeschossRecord> byHeight = frame3d::storeysByHeight();
    int ground = 0;
    for (int i = 0; i < static_cast<int>(byHeight.size()) && i < documentCount; ++i)
        if (byHeight[static_cast<std::size_t>(i)].number == 0)
            ground = i;
    std::vector<double> elevations(static_cast<std::size_t>(std::max(documentCount, 0)), 0.0);
    for (int i = ground + 1; i < documentCount; ++i)
        elevations[static_cast<std::size_t>(i)] =
            elevations[static_cast<std::size_t>(i - 1)] + std::abs(document->storey(i - 1).Height);
    for (int i = ground - 1; i >= 0; --i)
        elevations[static_cast<std::size_t>(i)] =
            elevations[static_cast<std::size_t>(i + 1)] - std::abs(document->storey(i).Height);
    const int n = std::max(static_cast<int>(byHeight.size()), documentCount);
    for (int i = 0; i < n; ++i) {
        std::optional<tvxGeschossRecord> record;
        if (i < static_cast<int>(byHeight.size()))
            record = byHeight[static_cast<std::size_t>(i)];
        if (i >= documentCount) {
            // The framework's storeys follow the scheme: a record above its top storey would
            // put a level into the storey section that the scheme no longer has. Only the
            // record goes; what lies on its layers stays.
            if (record)
                manager.eraseRec(record->dictKey);
            continue;
        }
        const SG::tStorey& storey = document->storey(i);
        const bool isNew = !record;
        if (isNew) {
            record.emplace();
            // A name of two letters or more is a readable key, unless another storey has it
            // already; the others get a made-up one.
            CString key = storey.Name;
            key.Replace(' ', '_');
            if (key.GetLength() < 2 || manager.getAtDictkuerzel(key))
                key.Format("%.2d_%.2d", static_cast<int>(storeyKeyClock()() % 100), i);
            record->dictKey = key;
            record->layerKey = storey.LayerKey;
        }
        record->number = i - ground;
        if (!storey.Name.IsEmpty())
            record->designation = storey.Name;
        record->elevation = elevations[static_cast<std::size_t>(i)];
        record->height = std::abs(storey.Height);
        record->floorBuildUp = storey.Bodenaufbau;
        record->suspendedCeiling = storey.Abhangdecke;
        record->slabThickness = storey.Deckendicke;
        // The scheme's storeys are the ones its storey section shows.
        record->inUse = true;
        if (isNew)
            manager.appendRec(*record);
        else
            manager.updateRec(*record);
    }
    // Layers are named after the active storey; a drawing without one (or whose active storey
    // was erased above) takes the ground floor.
    if (!manager.getActSelection() && documentCount > 0)
        if (auto first = manager.getAtNummer(0))
            manager.setActSelection(first->dictKey);
}

bool CSgDrawing::checkLastOption(CString& message, SG::tSymbolPos& position)
{
    bool ok = true;
    for (SG::tSymbol* symbol : getSymbols(false)) {
        const SG::tSymbolPos& at = symbol->drawState.pos;
        if (ok && (symbol->ConnMode == 0 || symbol->ConnMode == 2) && at.isValid()) {
            const SG::tStrangSide& side = document->getStrangSide(at);
            if (!side.hasSymbol(SG::eTPeace) && side.countConnMode(symbol->ConnMode) > 1) {
                ok = false;
                message = plantools::app::translate(
                    "Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig.");
                position = at;
            }
        }
        if (symbol->isType(SG::ePipeRunStart) &&
            std::find(pipeRunStarts.begin(), pipeRunStarts.end(), symbol) == pipeRunStarts.end())
            pipeRunStarts.push_back(symbol);
    }
    return ok;
}

const std::vector<CString>& handleTextsOfIds(const std::vector<host::db::ObjectId>& ids)
{
    static std::vector<CString> texts;
    texts.clear();
    for (const host::db::ObjectId& id : ids)
        texts.push_back(handleStringFromObjId(id));
    return texts;
}
