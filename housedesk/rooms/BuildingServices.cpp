// The named services of the building manager.
#include "housedesk/rooms/BuildingServices.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/rooms/ProjektBaum.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/hostlink/CTvxArx.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace housedesk::rooms {
namespace {

using basekit::CLeaf;
using basekit::CNode;
using building::CGebaeudeStruktur;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Makes a new node for each answer and hands it out as a raw pointer; the function does not keep
// it. The result is found in the return code leaf, not in the node's name, which is empty.
CNode* reply(const char* code)
{
    auto* node = new CNode("");
    node->AddLeaf(hostlink::kRetCodeLeaf, code);
    return node;
}

// The element key of a request (its own name) as an object of the working drawing: keys the
// handle map knows are translated, others are taken as handles.
ObjectId objectOfKey(const CNode* request)
{
    // A missing request gives a null id, so callers need just one test for both a missing request
    // and a key without an object.
    if (!request)
        return {};
    // A tree made on the spot is enough to translate a key; no room analysis has to be kept for
    // it.
    CProjektBaum tree;
    return objIdFromHandleString(tree.keyToHandle(request->GetName()));
}

CString fixed(double value)
{
    CString text;
    // The format gives six decimals, so 1.5 is sent as "1.500000" and smaller digits are rounded
    // away.
    text.Format("%f", value);
    return text;
}

void addPointLeaf(CNode& node, const char* name, const Point3d& p)
{
    // The leaf is created empty and then filled between InitSetValues and ExitSetValues, with ':'
    // as separator. Receivers get the coordinates in the order x, y, z.
    CLeaf* leaf = node.AddLeaf(name, "");
    leaf->InitSetValues(':');
    leaf->SetNextValue(fixed(p.x));
    leaf->SetNextValue(fixed(p.y));
    leaf->SetNextValue(fixed(p.z));
    leaf->ExitSetValues();
}

// The kept room analysis between the two calls of the room evaluation.
std::unique_ptr<CRoomAnalysis>& keptAnalysis()
{
    // Created on first use and returned by reference, so that callers can replace or release the
    // analysis. unregisterBuildingServices empties it explicitly instead of leaving that to the
    // end of the process.
    static std::unique_ptr<CRoomAnalysis> kept;
    return kept;
}

bool zoomToKey(const CNode* request)
{
    const ObjectId id = objectOfKey(request);
    return !id.isNull() && CGebaeudeStruktur::instance().zoomToRecord(id);
}

// The first value of a leaf up to its first carriage return; after its last line feed.
CString leftOfFirst(const CString& text, char c)
{
    // A text without the character is returned whole, and an empty text stays empty.
    const std::size_t at = text.str().find(c);
    return at == std::string::npos ? text : CString(text.str().substr(0, at).c_str());
}

CString rightOfLast(const CString& text, char c)
{
    const std::size_t at = text.str().rfind(c);
    return at == std::string::npos ? text : CString(text.str().substr(at + 1).c_str());
}

void storeProjectAddress(TARVEXVARS& store, CLeaf& leaf, const char* prefix)
{
    // Builds the setting's name from prefix and part: "BH" and "STR" give "BH_STR". The lambda
    // returns a new string for each call.
    const auto key = [prefix](const char* part) { return CString(prefix) + "_" + part; };
    const auto field = [&leaf](int index) { return leaf.GetField(index); };
    const CString first = field(1);
    // The first field can hold two lines. From "Smith\r\nOffice" the part before the carriage
    // return, "Smith", goes to "_1", and the part after the line feed, "Office", goes to "_2".
    store.set(key("1"), leftOfFirst(first, '\r'), 0);
    store.set(key("2"), rightOfLast(first, '\n'), 0);
    store.set(key("STR"), field(2), 0);
    // The request has no field for this setting, nor for "PLZ" and "SB". They are overwritten with
    // empty text so that values of a previous project do not remain next to the new address.
    store.set(key("LKZ"), CString(), 0);
    store.set(key("PLZ"), CString(), 0);
    store.set(key("ORT"), field(3), 0);
    store.set(key("TEL"), field(4), 0);
    store.set(key("FAX"), field(5), 0);
    store.set(key("EMAIL"), field(6), 0);
    store.set(key("SB"), CString(), 0);
}

// Position links a name to its handler: entry i here belongs to entry i of
// kBuildingServiceHandlers. A new service has to be inserted at the same place in both lists, and
// both sizes raised; the compiler does not notice a swapped pair.
constexpr std::array<const char*, 11> kBuildingServiceNames = {"VIzorShowElements",
                                                               "VIzorHideElements",
                                                               "VIzorZoomElements",
                                                               "VIzorSelectElement",
                                                               "VIzorSetGeschosse",
                                                               "VIzorSetProjektdaten",
                                                               "VIzorRaumauswertung",
                                                               "VIzorRaumUpdateToDwg",
                                                               "VIzorRadiatorCoordSys",
                                                               "VIzorDwgHdlMap",
                                                               "VIzorGetAreaAndNormalForHandle"};

constexpr std::array<hostlink::WrapperHandler, 11> kBuildingServiceHandlers = {
    &serviceShowElements,
    &serviceHideElements,
    &serviceZoomElements,
    &serviceSelectElement,
    &serviceSetGeschosse,
    &serviceSetProjektdaten,
    &serviceRaumauswertung,
    &serviceRaumUpdateToDwg,
    &serviceRadiatorCoordSys,
    &serviceDwgHdlMap,
    &serviceGetAreaAndNormalForHandle};

} // namespace

CNode* serviceShowElements(CNode* request)
{
    CGebaeudeStruktur& structure = CGebaeudeStruktur::instance();
    (void)structure.markRecord(ObjectId(), false);
    const ObjectId id = objectOfKey(request);
    if (id.isNull())
        return reply(kRetFailed);
    if (!structure.markRecord(id, true)) {
        // An element that is no building record is shown by zooming to it.
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            return reply(kRetFailed);
        // The reference was opened merely to test the type of the object. It is closed before
        // zoomToKey works with the same object. The result of the zoom is ignored, and the answer
        // is positive either way.
        ref.close();
        (void)zoomToKey(request);
    }
    return reply(kRetOk);
}

CNode* serviceHideElements(CNode* request)
{
    // Works for building records alone: there is no way round for other objects, as
    // serviceShowElements has with its zoom.
    const ObjectId id = objectOfKey(request);
    if (id.isNull() || !CGebaeudeStruktur::instance().markRecord(id, false))
        return reply(kRetFailed);
    return reply(kRetOk);
}

CNode* serviceZoomElements(CNode* request)
{
    return reply(zoomToKey(request) ? kRetOk : kRetFailed);
}

CNode* serviceSelectElement(CNode* /*request*/)
{
    host::db::ads_name picked = {0, 0};
    host::db::ads_point at = {0, 0, 0};
    // Waits for the user to pick something. A cancelled or empty pick does not return RTNORM and
    // is answered as a failure.
    if (host::editor::acedEntSel(nullptr, picked, at) != host::db::RTNORM)
        return reply(kRetFailed);
    ObjectId entity;
    if (host::db::acdbGetObjectId(entity, picked) != 0)
        return reply(kRetFailed);
    // The user picks a drawing entity, but the other side knows building records; the entity is
    // therefore first traced to the component record that belongs to it.
    const ObjectId element = CGebaeudeStruktur::instance().getComponentRecordForEntity(entity);
    if (element.isNull())
        return reply(kRetFailed);
    CProjektBaum tree;
    const CString key = tree.handleToKey(handleStringFromObjId(element));
    auto* node = new CNode("");
    // The key travels in the same leaf that carries the failure code in other cases, so the
    // receiver has to compare with that code before taking the content as a key.
    node->AddLeaf(hostlink::kRetCodeLeaf, key);
    return node;
}

CNode* serviceSetGeschosse(CNode* request)
{
    if (!request)
        return reply(kRetLoadFailed);
    const tvx::Status loaded = frame3d::loadStoreysFromNode(*request, host::db::workingDatabase());
    return reply(loaded ? kRetOk : kRetLoadFailed);
}

CNode* serviceSetProjektdaten(CNode* request)
{
    TARVEXVARS* store = app::vars();
    if (!request || !store)
        return reply(kRetFailed);
    // A leaf missing from the request leaves its settings as they are; this holds for the number
    // as well as for the three addresses below.
    if (CLeaf* number = request->GetLeaf("ProGD"))
        store->set("PR_NR", number->GetField(1), 0);
    for (const auto& [leafName, prefix] :
         {std::pair{"Pr_Projekt", "PR"}, {"Pr_Bauherr", "BH"}, {"Pr_Planer", "PL"}})
        if (CLeaf* leaf = request->GetLeaf(leafName))
            storeProjectAddress(*store, *leaf, prefix);
    return reply(kRetOk);
}

// Serves two calls in a row. The one named "BAUTEILTAB" runs a new analysis, keeps it and returns
// the component table; the next one returns the project tree of the kept analysis and releases it.
// A second call without a first one fails.
CNode* serviceRaumauswertung(CNode* request)
{
    std::unique_ptr<CRoomAnalysis>& kept = keptAnalysis();
    if (request && request->GetName() == "BAUTEILTAB") {
        kept = std::make_unique<CRoomAnalysis>();
        if (kept->Run() != 1)
            return reply(kRetFailed);
        // The table is moved out of the tree and released to the caller, who gets a raw pointer,
        // while the rest of the analysis stays for the second call.
        std::unique_ptr<CNode> table = kept->projectTree().takeBauteilTab();
        return table ? table.release() : reply(kRetFailed);
    }
    if (!kept)
        return reply(kRetFailed);
    CProjektBaum& tree = kept->projectTree();
    // Has to come before takeRoot, which moves the nodes out of the tree.
    tree.storeDumps();
    std::unique_ptr<CNode> root = tree.takeRoot(request && request->GetLeaf("UPDATE"));
    // The root is already held separately and survives this. The reference tree refers into the
    // released analysis and must not be used below this line.
    kept.reset();
    // The name is that of the expandable window which buildHousedeskDesktop adds to the page.
    DesktopUtils::UpdateData("DlgGebaeudeTree", 0);
    return root ? root.release() : reply(kRetFailed);
}

CNode* serviceRaumUpdateToDwg(CNode* /*request*/)
{
    return nullptr;
}

CNode* serviceRadiatorCoordSys(CNode* request)
{
    const ObjectId id = objectOfKey(request);
    Point3d origin;
    Vector3d along;
    Vector3d normal;
    // The null test comes first, so the placement is not asked for without an object. The three
    // vectors are read only after the call has succeeded.
    if (id.isNull() ||
        !CGebaeudeStruktur::instance().getRadiatorPlacement(id, origin, along, normal))
        return reply(kRetFailed);
    auto* node = new CNode("RADIATOR");
    CLeaf* leaf = node->AddLeaf("COORD_SYS", "");
    leaf->InitSetValues(':');
    // Nine numbers in one leaf, in a fixed order: origin, direction along, normal, each as x, y,
    // z. The receiver can tell them apart by position only.
    for (double v :
         {origin.x, origin.y, origin.z, along.x, along.y, along.z, normal.x, normal.y, normal.z})
        leaf->SetNextValue(fixed(v));
    leaf->ExitSetValues();
    return node;
}

CNode* serviceDwgHdlMap(CNode* request)
{
    CProjektBaum tree;
    tree.reset();
    std::map<int, CString> elements;
    tree.mapRequestTree(request, elements);
    auto* node = new CNode("DwgHdlMap");
    // The map yields the elements in ascending order of their numbers, whatever the order in the
    // request. Number 7 with key "A1" becomes "7:A1", written under both leaf names.
    for (const auto& [number, key] : elements) {
        CString value;
        value.Format("%i:%s", number, key.GetString());
        node->AddLeaf("EH2D", value);
        node->AddLeaf("EH3D", value);
    }
    return node;
}

CNode* serviceGetAreaAndNormalForHandle(CNode* request)
{
    const ObjectId id = objectOfKey(request);
    tvxGTecRaumbauteilRecord record(false);
    if (id.isNull() || !record.open(id))
        return reply(kRetFailed);
    auto* node = new CNode("AREA_AND_NORMAL");
    addPointLeaf(*node, "NORMAL", Point3d(record.normal.x, record.normal.y, record.normal.z));
    std::vector<Point3d> outline;
    record.getKonturPoints(outline, true);
    for (const Point3d& p : outline)
        addPointLeaf(*node, "KONTUR_PNT", p);
    // The component's children are its openings. One that cannot be opened or has no outline
    // points is passed over without failing the whole request, so an OPENING node in the answer
    // has at least one point.
    for (ObjectId child : record.getChildIds()) {
        tvxGTecRaumbauteilRecord opening(true);
        std::vector<Point3d> points;
        if (!opening.open(child))
            continue;
        opening.getKonturPoints(points, true);
        if (points.empty())
            continue;
        CNode* hole = node->AddChild("OPENING");
        for (const Point3d& p : points)
            addPointLeaf(*hole, "KONTUR_PNT", p);
    }
    return node;
}

std::span<const char* const> buildingServiceNames()
{
    return kBuildingServiceNames;
}

void registerBuildingServices()
{
    for (std::size_t i = 0; i < kBuildingServiceNames.size(); ++i)
        CTvxArx::addWrapperHandler(kBuildingServiceNames[i], kBuildingServiceHandlers[i]);
}

int unregisterBuildingServices()
{
    // The kept analysis has to go while the module's code is still mapped, because its destructor
    // belongs to that code.
    keptAnalysis().reset();
    int removed = 0;
    // Counts the names whose removal succeeded, so a full removal returns 11.
    for (const char* name : kBuildingServiceNames)
        removed += CTvxArx::removeWrapperHandler(name) ? 1 : 0;
    return removed;
}

} // namespace housedesk::rooms
