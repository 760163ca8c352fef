// FrameworkHelpers over the managers and the framework manager; the framework's display texts.
#include "platform/frame3d/FrameworkHelpers.h"

#include "platform/basekit/CNode.h"
#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

using frame3d::LayerPart;

// Offers static shortcuts that pack loose arguments into records or LayerNameParts and pass them
// to the part managers and tvxFrameworkManager. Failures of the name functions collapse to an
// empty string or a null id, so callers test the value instead of reading an error. The layer
// functions build on each other: an id is found through the composed name, and a component is
// replaced by decomposing a name, changing one slot and composing it again. Apart from these,
// GetDisplayString keeps a table of display texts for the whole process.
tvx::Status FrameworkHelpers::appendKomponente(const CString& display, const CString& key,
                                               const CString& layerKey, int colour, int lineweight,
                                               host::db::Database* db)
{
    tvxKomponenteRecord r;
    r.dictKey = key;
    r.layerKey = layerKey;
    r.designation = display;
    r.colour = colour;
    r.lineweight = lineweight;
    return tvxKomponentenManager::instance().appendRec(r, db);
}

tvx::Status FrameworkHelpers::appendMedium(const CString& display, const CString& key,
                                           const CString& layerKey, int colour, int lineweight,
                                           const CString& linetype, host::db::Database* db)
{
    tvxMediumRecord r;
    r.dictKey = key;
    r.layerKey = layerKey;
    r.designation = display;
    r.colour = colour;
    r.lineweight = lineweight;
    r.linetype = linetype;
    return tvxMedienManager::instance().appendRec(r, db);
}

bool FrameworkHelpers::IsLayerMgrActive(host::db::Database* db)
{
    return tvxFrameworkManager::instance().isLayerMgrActive(db);
}

CString FrameworkHelpers::GetLayerNameFor(const CString& trade, const CString& component,
                                          const CString& medium, bool create,
                                          host::db::Database* db)
{
    // Only three of the slots are filled; storey, system and plan type stay empty and are taken
    // from the active records.
    LayerNameParts parts;
    partOf(parts, LayerPart::Gewerk) = trade;
    partOf(parts, LayerPart::Komponente) = component;
    partOf(parts, LayerPart::Medium) = medium;
    auto name = tvxFrameworkManager::instance().getLayername(parts, create, db);
    return name ? *name : CString();
}

host::db::ObjectId FrameworkHelpers::GetLayerId(const CString& trade, const CString& component,
                                                const CString& medium, bool create,
                                                host::db::Database* db)
{
    // The name comes first: with create set, this call makes a missing layer, so the lookup below
    // can find it.
    const CString name = GetLayerNameFor(trade, component, medium, create, db);
    // findLayer is called on the database itself, so the drawing must be resolved here; the
    // framework manager is given db as it came.
    host::db::Database* target = frame3d::internal::resolve(db);
    if (name.IsEmpty() || !target)
        return {};
    return target->findLayer(name.str());
}

CString FrameworkHelpers::SetComponentInLayerName(const CString& layer, const CString& component,
                                                  host::db::Database* db)
{
    LayerNameParts parts;
    // Decomposing doubles as the test whether this is a framework layer at all; any other name
    // leaves with an empty result.
    if (!tvxFrameworkManager::instance().deComposeLayername(layer, parts, db))
        return {};
    // Parts the mask leaves out stay out; composing fills them with the active records.
    partOf(parts, LayerPart::Komponente) = component;
    auto name = tvxFrameworkManager::instance().composeLayername(parts, db);
    return name ? *name : CString();
}

CString FrameworkHelpers::DKeyToLKey(const CString& dictKey, int part, host::db::Database* db)
{
    // A number that stands for no part gives an empty optional and so an empty key.
    auto p = frame3d::layerPartFromNumber(part);
    return p ? frame3d::managerOf(*p).layerKeyFromDictKey(dictKey, db) : CString();
}

CString FrameworkHelpers::DecomposeLayerPart(const CString& layer, int part, host::db::Database* db)
{
    auto p = frame3d::layerPartFromNumber(part);
    LayerNameParts parts;
    // The part number is tested first, so a wrong number costs no decomposition.
    if (!p || !tvxFrameworkManager::instance().deComposeLayername(layer, parts, db))
        return {};
    return partOf(parts, *p);
}

std::uint64_t FrameworkHelpers::DecompositionGeneration(host::db::Database* db)
{
    return tvxFrameworkManager::instance().decompositionGeneration(db);
}

int FrameworkHelpers::GetMaxLayerKeyLength(char letter, host::db::Database* db)
{
    return tvxFrameworkManager::instance().getLayerKeyWidth(letter, db);
}

CString FrameworkHelpers::ComposeLayerMaskFor(const CString& trade, const CString& component,
                                              const CString& medium, host::db::Database* db)
{
    // The same slots as in GetLayerNameFor, but an empty one means any value here instead of the
    // active record.
    LayerNameParts parts;
    partOf(parts, LayerPart::Gewerk) = trade;
    partOf(parts, LayerPart::Komponente) = component;
    partOf(parts, LayerPart::Medium) = medium;
    return tvxFrameworkManager::instance().composeLayerMaskFor(parts, db);
}

int FrameworkHelpers::CheckLayerMask(char letter, host::db::Database* db)
{
    const CString key(letter, 1);
    if (tvxFrameworkManager::instance().isKeyInLayerMask(key, db))
        return 1;
    // Printed on each failing call, so a caller that probes several letters gets one line for each
    // missing one.
    host::editor::editor().commandLine().printLine(
        "Die Layermaske \"" + tvxFrameworkManager::instance().getLayerMask(db).str() +
        "\" enthält keinen Platzhalter <<" + std::string(1, letter) + ">>.");
    return 0;
}

tvx::Status FrameworkHelpers::ChangeLayerMask(const CString& mask, int, int renameLayers,
                                              host::db::Database* db)
{
    // The save type is left unnamed because nothing reads it; any non-zero renameLayers counts as
    // yes.
    return tvxFrameworkManager::instance().setLayerMask(mask, db, renameLayers != 0);
}

namespace frame3dLayers {

CString GetDisplayString(const CString& key)
{
    // The texts are read on the first call and kept until the process ends, so later changes to
    // the file do not show. After call_once the map is only read, which is why the lookup takes no
    // lock.
    static std::once_flag loaded;
    static std::map<std::string, std::string> texts;
    std::call_once(loaded, [] {
        // The tree is owned only inside this lambda, so names and values are copied into strings
        // before it is released. Without the file or its section the map stays empty and each key
        // is shown as itself.
        std::unique_ptr<basekit::CNode> root(
            basekit::CNode::ReadFromFile(frame3d::internal::defaultContentPath()));
        const basekit::CNode* section = root ? root->GetChild(CString("Anzeigetexte")) : nullptr;
        // Assigning through the index operator lets the last of several leaves with the same name
        // win.
        for (int i = 0; section && i < section->GetLeafCount(); ++i)
            texts[section->GetLeaf(i)->GetName().str()] = section->GetLeaf(i)->value();
    });
    auto it = texts.find(key.str());
    return it == texts.end() ? key : CString(it->second);
}

} // namespace frame3dLayers
