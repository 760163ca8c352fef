// Saw labels: one label per cut profile piece, handed to the label library as a node tree.
#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/outputs/SawList.h"
#include "bathsuite/outputs/WallOutputs.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CNode.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/labellib/labellib.h"
#include "platform/mfc/CList.h"

#include <memory>

namespace bathsuite::outputs {

bool printSawLabels(const tSaegeliste& list)
{
    auto root = std::make_unique<CNode>("Data");
    root->AddLeaf("Information", CString());
    const CString railFormat = app::translate("von 5m-Stab Nr. %i");
    const CString positionFormat = app::translate("Pos.Nr. %s");
    // The length line had a registered sign where the colon belongs.
    const CString lengthFormat = app::translate("Länge: %i mm");
    int number = 0;
    for (const t5mStab& rail : list.rails) {
        ++number;
        CString railLine;
        railLine.Format(railFormat.GetString(), number);
        for (const tStabStueck& piece : rail.pieces) {
            CString positionLine;
            positionLine.Format(positionFormat.GetString(), piece.position.GetString());
            CString lengthLine;
            lengthLine.Format(lengthFormat.GetString(), static_cast<int>(piece.length));
            CNode* label = root->AddChild("Label");
            label->AddLeaf("Properties", "1");
            CNode* content = label->AddChild("Content");
            content->AddLeaf("Text", positionLine);
            content->AddLeaf("Text", lengthLine);
            content->AddLeaf("Text", railLine);
        }
    }
    CStringList folders(10);
    if (app::CApp* app = app::application())
        folders.AddTail(app->Get(DllModule::eTemplates));
    labellib2(&folders, root.get());
    // The label program prints into a file of its own; the user is told which, or why not.
    const labellib::PrintResult& printed = labellib::lastResult();
    if (printed.ok) {
        host::editor::acutPrintf(app::translate("\n%d Sägeetiketten gedruckt: %s\n").GetString(),
                                 printed.labels, printed.pdfFile.c_str());
        return true;
    }
    // Nothing printed (an earlier label file stays as it was): the command has failed.
    CString why;
    why.Format(app::translate("Die Sägeetiketten konnten nicht gedruckt werden: %s").GetString(),
               printed.error.c_str());
    host::editor::editor().failCommand(why.str());
    return false;
}

void sawLabelsCommand()
{
    positionComponent();
    tSaegeliste list;
    if (collectSawPieces(list, {}))
        (void)printSawLabels(list);
}

} // namespace bathsuite::outputs
