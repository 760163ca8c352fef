// The installation-wall product: its values from catalogue nodes, extension files and product
// drawings, and its registration with the catalogue.
#include "bathsuite/walls/CIWProduct.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace bathsuite::walls {
namespace {

// No pointer is kept here, so the new product belongs to the caller, which reaches this function
// through runtimeClass.
tvxCatalogProduct* createProduct()
{
    return new CIWProduct;
}

// One list for registering and removing, so both cover the same nodes.
constexpr const char* kProductNodes[] = {"PRODUKT", "ScanFile"};

// The extension data shared by all catalogue folders.
struct ExtensionData {
    // Folder path -> 1 read, 0 failed; each folder is tried once.
    std::map<std::string, int> folders;
    // Owns the nodes that index points into, so a tree must stay for as long as index refers to
    // it.
    std::vector<std::unique_ptr<basekit::CNode>> trees;
    std::unordered_map<std::string, const basekit::CNode*> index;
};

ExtensionData& extensions()
{
    static ExtensionData data;
    return data;
}

// Enters the products of this level first and then those of the nested groups. A product without
// ARTNR goes in under its BLOCKNAME. A key met again replaces the earlier entry, even one from
// another folder.
void indexExtProducts(const basekit::CNode& node)
{
    ExtensionData& data = extensions();
    if (data.index.empty())
        data.index.reserve(311);
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const basekit::CNode* child = node.GetChild(i);
        if (child->GetName() != "PRODUKT")
            continue;
        const CLeaf* key = child->GetLeaf("ARTNR");
        if (!key)
            key = child->GetLeaf("BLOCKNAME");
        if (key)
            data.index[key->GetValue().str()] = child;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i)->GetName() == "GRUPPE")
            indexExtProducts(*node.GetChild(i));
}

// Reads the folder's extension file once; whether it was read.
bool loadExtensionFile(const CString& folder)
{
    ExtensionData& data = extensions();
    const std::string key = CDirPath(folder).Get().str();
    if (auto found = data.folders.find(key); found != data.folders.end())
        return found->second == 1;
    const std::filesystem::path dir(key);
    // With a key ending in a separator, parent_path() takes off just that separator, so this is
    // the folder's own name: "D:/Kat/X/" gives "X". The name decides which of the two file endings
    // is read.
    const std::string own = dir.parent_path().filename().string();
    const CString file = catalogkit::resolveCatalogPath(
        CString(key), own == "Talvo Montaro" ? "Mmd\\ExtData.prd" : "Mmd\\ExtData.prdx");
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromFile(file));
    if (!tree) {
        data.folders[key] = 0;
        return false;
    }
    // The index takes plain node pointers; moving the unique_ptr into trees afterwards does not
    // move the nodes, so they stay valid.
    indexExtProducts(*tree);
    data.trees.push_back(std::move(tree));
    data.folders[key] = 1;
    return true;
}

// The position is the word's place in the list, from INBODEN as 0 to UNTERDECKE as 5. An unknown
// word gives 1, the same as AUFBODEN.
int mountingPositionOf(const CString& word)
{
    static const char* const kWords[] = {"INBODEN", "AUFBODEN", "INWAND",
                                         "ANWAND",  "INDECKE",  "UNTERDECKE"};
    for (int i = 0; i < 6; ++i)
        if (word == kWords[i])
            return i;
    return 1;
}

} // namespace

const CatalogRuntimeClass CIWProduct::runtimeClass{"CIWProduct", &createProduct};

CString getTextBeforeBar(const CString& text)
{
    const int bar = text.Find('|');
    return bar < 0 ? text : text.Left(bar);
}

// Searches only what setFromNode has caused to be read and reads no file itself. The node stays
// valid until clearProductExtensions.
const basekit::CNode* findExtensionProduct(const CString& article)
{
    const auto& index = extensions().index;
    const auto found = index.find(article.str());
    return found == index.end() ? nullptr : found->second;
}

void clearProductExtensions()
{
    ExtensionData& data = extensions();
    // The index goes before the trees it points into. With the folder list emptied too, the next
    // setFromNode reads the files again, including those that failed.
    data.index.clear();
    data.trees.clear();
    data.folders.clear();
}

// The values come from one node only: if the extension lists the article, a leaf missing there is
// not looked up in the catalogue node.
int CIWProduct::setFromNode(const basekit::CNode* node, const CString& folder)
{
    if (!tvxCatalogProduct::setFromNode(node, folder))
        return 0;
    // The number is the key for the extension data, so it must be settled before the lookup; the
    // block name matches the fallback used by the index.
    if (getArtNr().IsEmpty())
        setArtNr(getBlockName());
    const basekit::CNode* source = node;
    // The folder's own file must have been read, but the lookup covers the entries of all folders
    // read so far.
    if (loadExtensionFile(folder))
        if (const basekit::CNode* ext = findExtensionProduct(getArtNr()))
            source = ext;
    readValues(*source);
    return 1;
}

// Each leaf is optional, and a missing one leaves its members as they were.
void CIWProduct::readValues(const basekit::CNode& source)
{
    if (CLeaf* leaf = source.GetLeaf("FLAGS")) {
        CString item;
        bool more = leaf->GetFirstValue(item);
        // Names and values alternate: BARRIEREFREI, 1, INVISIBLE, 0 sets 0x200 and clears 0x8.
        // After an unknown name its value is read as the next name, matches nothing and is passed
        // over.
        while (more && !item.IsEmpty()) {
            int bit = 0;
            if (item == "ANG_USER")
                bit = kProductAngUser;
            else if (item == "BARRIEREFREI")
                bit = kProductBarrierFree;
            else if (item == "INVISIBLE")
                bit = kProductInvisible;
            if (bit != 0) {
                CString value;
                if (leaf->GetNextValue(value))
                    flags = std::atoi(value.GetString()) != 0 ? (flags | bit) : (flags & ~bit);
            }
            item.Empty();
            more = leaf->GetNextValue(item);
        }
    }
    if (CLeaf* leaf = source.GetLeaf("MONTAGE")) {
        CString height;
        CString reference;
        CString position;
        // RH becomes -1.0, the value setFromFile also sets. The three values are read one after
        // another, so their order in the leaf is fixed.
        if (leaf->GetFirstValue(height))
            mountingHeight = height == "RH" ? -1.0 : std::atof(height.GetString());
        // Only OKRFB gives 0; every other word counts as 1.
        if (leaf->GetNextValue(reference))
            fromFinishedFloor = reference == "OKRFB" ? 0 : 1;
        if (leaf->GetNextValue(position))
            mountingPosition = mountingPositionOf(position);
    }
    if (CLeaf* leaf = source.GetLeaf("FIXING")) {
        CString minimum;
        CString maximum;
        CString drawing;
        if (leaf->GetFirstValue(minimum))
            fixingMinHeight = std::atof(minimum.GetString());
        if (leaf->GetNextValue(maximum))
            fixingMaxHeight = std::atof(maximum.GetString());
        if (leaf->GetNextValue(drawing) && !drawing.IsEmpty()) {
            // The leaf holds just a name below the "3D" folder of the catalogue's root item:
            // "D:/Kat/" and "halter.dwg" give "D:/Kat/3D/halter.dwg".
            const tvxCatalogItem* root = getRootItem();
            fixingDrawing = CDirPath(root->getFolder()).Get() + "3D/" + drawing;
        }
    }
    if (CLeaf* leaf = source.GetLeaf("IW_GEOMETRIE")) {
        // Values are read in order, so the last three come only after a seventh.
        double value = 0.0;
        bool more = leaf->GetFirstValue(value);
        // Stops at the ten places of the array; with fewer values the remaining places keep what
        // they held.
        for (std::size_t i = 0; more && i < geometry.size(); ++i) {
            geometry[i] = value;
            more = leaf->GetNextValue(value);
        }
    }
    if (CLeaf* leaf = source.GetLeaf("GEWICHT")) {
        double value = 0.0;
        if (leaf->GetFirstValue(value))
            weight = value;
    }
    if (const basekit::CNode* texts = source.GetChild("DWGTEXT")) {
        CString text;
        for (int i = 0; i < texts->GetLeafCount(); ++i)
            text += texts->GetLeaf(i)->GetValue() + "\n";
        // The two bytes are the registered sign in UTF-8, which the drawing text shows as a colon.
        text.Replace("\xC2\xAE", ":");
        setDrawingText(text);
    }
}

int CIWProduct::setFromFile(const CString& path)
{
    if (!tvxCatalogProduct::setFromFile(path))
        return 0;
    // Kept for readDrawingValues, which opens this file later and replaces the height of -1.0 if
    // the drawing stores one.
    drawingFile = path;
    mountingHeight = -1.0;
    return 1;
}

// The base methods take no number but use the one in the object, so it is shortened for the length
// of the call: "4711|B" is asked as "4711". The answer is held in value while the full number goes
// back.
template <typename Ask> CString CIWProduct::askForBaseArticle(Ask ask) const
{
    const CString full = getArtNr();
    const int bar = full.Find('|');
    if (bar < 0)
        return ask();
    // The base answers for the current number; the full one goes back afterwards.
    auto* self = const_cast<CIWProduct*>(this);
    self->setArtNr(full.Left(bar));
    CString value = ask();
    self->setArtNr(full);
    return value;
}

CString CIWProduct::getBmpPathName() const
{
    // The qualified name reaches the base version; a plain call would come back to this override
    // without end.
    return askForBaseArticle([this] { return tvxCatalogProduct::getBmpPathName(); });
}

CString CIWProduct::getKtext() const
{
    return askForBaseArticle([this] { return tvxCatalogProduct::getKtext(); });
}

CString CIWProduct::getLtext() const
{
    return askForBaseArticle([this] { return tvxCatalogProduct::getLtext(); });
}

// With a minimum of 820 and a maximum of 0, a height of 819 is refused while 820 and 5000 pass.
bool CIWProduct::isMountingHeightAllowed(double height) const
{
    if (fixingMinHeight > 0.0 && height < fixingMinHeight - 1e-10)
        return false;
    if (fixingMaxHeight > 0.0 && height > fixingMaxHeight + 1e-10)
        return false;
    return true;
}

bool CIWProduct::readDrawingValues()
{
    std::unique_ptr<host::db::Database> drawing;
    if (auto file = host::dxf::findBlockFile(drawingFile.str(), {})) {
        auto read = host::dxf::readDxfFile(*file);
        if (read.ok())
            drawing = std::move(*read);
    }
    // A file that is not found and one that does not read both end here, before any member has
    // changed.
    if (!drawing) {
        host::editor::acutPrintf("\nDatei '%s' kann nicht gelesen werden. Wahrscheinlich ist Sie "
                                 "gerade geöffnet.",
                                 drawingFile.GetString());
        return false;
    }
    {
        TARVEXVARS store(drawing.get());
        int intValue = 0;
        double doubleValue = 0.0;
        // A setting the drawing does not hold leaves its member alone, so the height can remain
        // -1.0.
        if (store.get("BAUTEIL_FLAGS", intValue, 0))
            flags = intValue;
        if (store.get("BAUTEIL_MONTAGE_HOEHE", doubleValue, 0))
            mountingHeight = doubleValue;
        if (store.get("BAUTEIL_MONTAGE_VONFFB", intValue, 0))
            fromFinishedFloor = intValue;
    }
    // The place of ANWAND in the list of mountingPositionOf; products from a drawing get it
    // whatever the drawing stores.
    mountingPosition = 3;
    // Must follow the reading above, which replaces flags as a whole and would wipe this bit out.
    flags |= kProductFromDrawing;
    return true;
}

void registerProductHandlers()
{
    for (const char* node : kProductNodes)
        tvxCatalogManager::instance().setHandlerClassForNode(kWallCatalog, node,
                                                             &CIWProduct::runtimeClass);
}

// Names the same nodes and class as the registration, so the two calls belong together as a pair.
void unregisterProductHandlers()
{
    for (const char* node : kProductNodes)
        tvxCatalogManager::instance().removeHandlerClassForNode(kWallCatalog, node,
                                                                &CIWProduct::runtimeClass);
}

} // namespace bathsuite::walls
