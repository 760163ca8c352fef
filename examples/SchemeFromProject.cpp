// An example module: draws the heating scheme of a heating project through plantools' named
// service "QXDrawScheme", as the heating calculation would, and prints which drawn entity stands
// for which radiator of the project. A scheme saved as a file (".scheme", any trade) is drawn
// through the same service.
//
//   PROJEKTSCHEMA   asks for the project file (".pro") and the scheme's lower left corner.
//   SCHEMADATEI     asks for the scheme file and the scheme's lower left corner.
//
// Each line "EH2D <project number> <handle>" names a radiator and the entity drawn for it.
#include "platform/basekit/CNode.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"

#include <memory>

namespace {

using namespace host::editor;

constexpr const char* kGroup = "TVXBEISPIEL";

// Reads the file asked for with the prompt and has the service draw the scheme it describes.
void drawThroughService(const char* prompt)
{
    char path[1024];
    if (acedGetString(1, prompt, path, sizeof path) != RTNORM)
        return;
    tvx::Status status = tvx::success();
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromFile(path, false, ':', &status));
    if (!tree) {
        editor().failCommand(std::string("Die Datei kann nicht gelesen werden: ") +
                             (status.ok() ? std::string(path) : status.error().message));
        return;
    }
    const auto reply = CTvxArx::callWrapperHandler("QXDrawScheme", tree.get());
    if (reply->GetName() != "DwgHdlMap") {
        editor().failCommand(std::string("Kein Schema gezeichnet: ") + path);
        return;
    }
    for (int i = 0; i < reply->GetLeafCount(); ++i) {
        const CLeaf& leaf = *reply->GetLeaf(i);
        if (leaf.GetName() == "EH2D")
            acutPrintf("EH2D %s %s\n", leaf.GetField(1).GetString(), leaf.GetField(2).GetString());
    }
}

void schemeFromProject()
{
    drawThroughService("Heizungsprojekt: ");
}

void schemeFromFile()
{
    drawThroughService("Schemadatei: ");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* /*pkt*/)
{
    switch (static_cast<host::app::AppMsg>(msg)) {
    case host::app::AppMsg::InitApp:
        editor().commandStack().addCommand(kGroup, "PROJEKTSCHEMA", "PROJEKTSCHEMA", 0,
                                           schemeFromProject);
        editor().commandStack().addCommand(kGroup, "SCHEMADATEI", "SCHEMADATEI", 0, schemeFromFile);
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
