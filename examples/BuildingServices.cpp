// An example module: calls each named service of the building manager as a calculation module
// would, on the building of the current drawing, and prints every answer.
//
//   GEBAEUDEDIENSTE   hands over project data and the storeys, runs the room evaluation in its
//                     two calls, shows, hides and zooms to the first room, asks for the surface
//                     and the radiator frame of its first wall, numbers the elements of the tree
//                     and maps them to drawing keys, lets the user pick an element, and sends two
//                     requests that cannot be served.
//
// Each answer is printed as "== <service>", the reply tree as text, then "== Ende".
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using basekit::CLeaf;
using basekit::CNode;
using namespace host::editor;

constexpr const char* kGroup = "TVXBEISPIEL_GM";

std::unique_ptr<CNode> call(const char* service, CNode* request)
{
    std::unique_ptr<CNode> reply = CTvxArx::callWrapperHandler(service, request);
    CString text;
    reply->WriteToString(text, false, false, false, 0, ':');
    acutPrintf("== %s\n%s== Ende\n", service, text.GetString());
    return reply;
}

// The element key of a node of the project tree: the first value of its "Cad2D" leaf.
CString keyOf(const CNode& node)
{
    const CLeaf* leaf = node.GetLeaf("Cad2D");
    return leaf ? leaf->GetField(1) : CString();
}

// The nodes of that name below `node`, depth first.
void collect(CNode& node, const char* name, std::vector<CNode*>& out)
{
    for (int i = 0; i < node.GetChildCount(); ++i) {
        CNode* child = node.GetChild(i);
        if (child->GetName() == name)
            out.push_back(child);
        collect(*child, name, out);
    }
}

// Gives every element of the tree an element number, as the calculation side does.
void numberElements(CNode& node, int& next)
{
    if (CLeaf* proEl = node.GetLeaf("ProEl"))
        proEl->SetField(2, std::to_string(next++).c_str());
    for (int i = 0; i < node.GetChildCount(); ++i)
        numberElements(*node.GetChild(i), next);
}

void buildingServices()
{
    CNode project("Projektdaten");
    project.AddLeaf("ProGD", "4711");
    project.AddLeaf("Pr_Projekt", "Haus am See\r\nNeubau:Seeweg 1:Potsdam:0331 100:0331 101:"
                                  "bau@see.example");
    project.AddLeaf("Pr_Bauherr", "Familie Kranich:Uferweg 2:Potsdam:0331 200::");
    call("VIzorSetProjektdaten", &project);

    CNode storeys("Geschosse");
    for (const auto& [name, elevation] : {std::pair{"Erdgeschoss", 0}, {"1. Obergeschoss", 2750}}) {
        CNode* storey = storeys.AddChild("Geschoss");
        storey->AddLeaf("Name", name);
        storey->AddLeaf("Kote", elevation);
        storey->AddLeaf("Hoehe", 2750);
    }
    call("VIzorSetGeschosse", &storeys);

    CNode first("BAUTEILTAB");
    call("VIzorRaumauswertung", &first);
    CNode second("HTPROJEKT8");
    std::unique_ptr<CNode> tree = call("VIzorRaumauswertung", &second);

    std::vector<CNode*> rooms;
    collect(*tree, "RAUM", rooms);
    if (rooms.empty()) {
        editor().failCommand("Die Raumauswertung hat keine Räume geliefert.");
        return;
    }
    CNode room(keyOf(*rooms.front()));
    call("VIzorShowElements", &room);
    call("VIzorHideElements", &room);
    call("VIzorZoomElements", &room);

    std::vector<CNode*> components;
    collect(*rooms.front(), "Raumbauteil", components);
    for (CNode* component : components) {
        CNode request(keyOf(*component));
        std::unique_ptr<CNode> frame =
            CTvxArx::callWrapperHandler("VIzorRadiatorCoordSys", &request);
        if (frame->GetName() != "RADIATOR")
            continue;
        call("VIzorRadiatorCoordSys", &request);
        call("VIzorGetAreaAndNormalForHandle", &request);
        break;
    }

    int next = 1;
    numberElements(*tree, next);
    call("VIzorDwgHdlMap", tree.get());
    call("VIzorSelectElement", nullptr);
    call("VIzorRaumUpdateToDwg", nullptr);

    // Two requests that cannot be served: an element the drawing does not know, no storeys.
    CNode unknown("KEIN_ELEMENT");
    call("VIzorShowElements", &unknown);
    CNode empty("Geschosse");
    call("VIzorSetGeschosse", &empty);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* /*pkt*/)
{
    switch (static_cast<host::app::AppMsg>(msg)) {
    case host::app::AppMsg::InitApp:
        editor().commandStack().addCommand(kGroup, "GEBAEUDEDIENSTE", "GEBAEUDEDIENSTE", 0,
                                           buildingServices);
        break;
    case host::app::AppMsg::UnloadApp:
        editor().commandStack().removeGroup(kGroup);
        break;
    default:
        break;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
