// Settings, layers and messages shared by the symbol commands.
#include "plantools/connect/symbols/internal/SymbolSupport.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace plantools::connect::internal {

// DBL_MAX serves as the mark for "not found", both for a missing store and for a missing variable.
// A stored 0 is therefore a real value and does not trigger the fallback.
double settingDouble(const char* key, double fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const double value = settings ? settings->getDouble(key, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

// Works like settingDouble, with INT_MAX as the mark, so a stored 0 still counts as switched off
// where the fallback is 1.
int settingInt(const char* key, int fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const int value = settings ? settings->getInt(key, 2, INT_MAX) : INT_MAX;
    return value == INT_MAX ? fallback : value;
}

std::string upperText(std::string text)
{
    // The unsigned char matters: std::toupper is undefined for negative values, which bytes of
    // umlauts have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string symbolLayerFor(const std::string& component, bool useMedium)
{
    if (FrameworkHelpers::IsLayerMgrActive()) {
        LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component.c_str();
        // Stays "no medium" unless the caller wants one and a medium is actively selected.
        CString medium = frame3d::kNoMedium;
        if (useMedium)
            if (auto active = tvxMedienManager::instance().getActSelection())
                medium = active->dictKey;
        frame3d::partOf(parts, frame3d::LayerPart::Medium) = medium;
        if (auto name = tvxFrameworkManager::instance().getLayername(parts, true))
            return name->str();
    }
    // Also reached when the layer manager is active but returns no name for the parts.
    GETSETVAR clayer("CLAYER", 5005, 0, 0);
    return clayer.getString().str();
}

std::string withComponent(const std::string& layer, const std::string& component)
{
    const CString replaced =
        FrameworkHelpers::SetComponentInLayerName(layer.c_str(), component.c_str());
    return replaced.IsEmpty() ? layer : replaced.str();
}

void putOnLayer(ObjectId blockId, const std::string& layer)
{
    ObjectPtr<host::db::BlockReference> block(blockId, OpenMode::ForWrite);
    if (!block)
        return;
    (void)block->setLayer(layer);
    // Attributes are entities with a layer of their own and do not follow the block. Their ids are
    // collected while the block is open; the block is then closed before they are opened one by
    // one. An attribute that cannot be opened is passed over.
    const std::vector<ObjectId> attributes = block->attributeIds();
    block.close();
    for (ObjectId id : attributes)
        if (ObjectPtr<host::db::Entity> attribute(id, OpenMode::ForWrite); attribute)
            (void)attribute->setLayer(layer);
}

SymbolOptions readSymbolOptions(const basekit::CNode& tree, host::db::Database* db)
{
    // A missing leaf reads as 0, so an option the symbol does not mention is off.
    const auto leaf = [&tree](const char* name) { return tree.GetIntLeafValue(nullptr, name, 0); };
    SymbolOptions options;
    options.useSymbolFactor = leaf("UseSymbolFactor") != 0;
    options.askRotation = leaf("AskRotation") != 0;
    options.askSize = leaf("AskSize") != 0;
    options.explode = leaf("Explode") != 0;
    options.adjustLayer = leaf("AdjustLayer") != 0;
    options.askAttributes = leaf("AskAttributes") != 0;
    options.useMedium = settingInt("SYMBOLE_USE_MEDIUM", 0) != 0 && leaf("UseMedium") != 0;
    options.noZPart = leaf("NoZPart") != 0;
    options.osnap = leaf("Osnap");
    // Repeating is on when the setting is missing, unlike mirroring below and unlike
    // symbolInfoCommand, which falls back to 0 for the same key.
    options.multiple = settingInt("SYMBOLE_MULTIPLE", 1) != 0;
    options.mirror = settingInt("SYMBOLE_MIRROR", 0) != 0;
    const CString component = tree.GetLeaf("LayerComponent")
                                  ? tree.GetStringLeafValue(nullptr, "LayerComponent")
                                  : CString();
    // Without a component of its own the symbol keeps the default from SymbolOptions, and nothing
    // is created in the drawing.
    if (!component.IsEmpty()) {
        options.component = component.str();
        ensureSymbolComponent(options.component, db);
    }
    return options;
}

double symbolScale(const SymbolOptions& options)
{
    const double u = settingDouble("ZEICHNUNGSEINHEIT", 1.0);
    // With a unit of 10, a scale of 100 and a symbol factor of 0.5 this gives 500; without
    // UseSymbolFactor it is the plain 10. If scale and factor are not set, a unit of 1 gives 50.
    double s = options.useSymbolFactor ? u * settingDouble("MASSSTAB", kPlanScale) *
                                             settingDouble("SYMBOLE_FAKTOR", 1.0)
                                       : u;
    if (options.askSize) {
        // A size the user gives is the scale itself, without the factors.
        auto size = host::editor::editor().getDist(plantools::app::translate("\nGröße: ").str());
        // If the user gives no size, the scale computed above stays in force.
        if (size.ok())
            s = size.value;
    }
    return s;
}

void sayNoSymbolChosen()
{
    // The message is passed as an argument to "%s", so a percent sign in a translation is printed
    // as it is.
    host::editor::acutPrintf(
        "\n%s\n", plantools::app::translate("Kein Symbol gewählt: die Symbolseite des Desktops "
                                            "(DlgSymbols) wählt das Symbol, das eingefügt wird.")
                      .GetString());
}

} // namespace plantools::connect::internal
