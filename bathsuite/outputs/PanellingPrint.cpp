// The panelling list's print topic: list text, print data, callbacks and text export.
#include "bathsuite/outputs/PanellingPrint.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/PanellingPieces.h"
#include "bathsuite/outputs/PanellingRecords.h"
#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/basekit/CDataTree.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CPrintEngine.h"
#include "platform/basekit/CTextStListExport.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/win/WinPaths.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace bathsuite::outputs {
namespace {

constexpr const char* kPanellingLayout = "PrintLayouts\\Saegeliste.prx";
constexpr const char* kPanellingTemplate = "PrintLayouts\\StavikBeplSaegelisteVorlage.txt";

struct PanellingPrintState {
    std::unique_ptr<CPrintEngine> engine;
    CDataTree data;
};

std::unique_ptr<PanellingPrintState>& panellingStateSlot()
{
    static std::unique_ptr<PanellingPrintState> state;
    return state;
}

PanellingPrintState& panellingState()
{
    std::unique_ptr<PanellingPrintState>& state = panellingStateSlot();
    if (!state) {
        state = std::make_unique<PanellingPrintState>();
        state->engine = CPrintEngine::newInstance(app::translationModule());
    }
    return *state;
}

CString& panellingOwnDataFolder()
{
    static CString folder;
    return folder;
}

bool panellingFileExists(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(win::toNativePath(path.str()), ec);
}

} // namespace

basekit::CDataTree& panellingPrintData()
{
    return panellingState().data;
}

// A file of the user's data folder, else the one shipped in the standard data folder: a user
// who never made an own layout prints with the shipped one.
CString wallOutputDataFile(const char* name)
{
    CString folders[3] = {panellingOwnDataFolder(), getUserDataFolder(), CString()};
    if (app::CApp* app = app::application())
        folders[2] = app->Get(DllModule::eStdData);
    for (const CString& folder : folders) {
        if (folder.IsEmpty())
            continue;
        const CString path = CLocalizer::GetLocalizedFile(folder + name, 0);
        if (panellingFileExists(path))
            return path;
    }
    return CString();
}

CString wallOutputPrintTitle()
{
    CString title = app::translate("Vorwandplanung");
    if (HmVersionIs(5))
        title = CString(app::montaroMode() != 0 ? "Montaro " : "Stavik ") + title;
    return title;
}

void setPanellingDataFolder(const CString& folder)
{
    panellingOwnDataFolder() = folder;
}

void releasePanellingPrint()
{
    panellingStateSlot().reset();
}

void makePanellingText(tBeplankungsliste& list)
{
    list.lines.clear();
    int boardType = 0;
    if (TARVEXVARS* store = app::vars())
        boardType = store->getInt("IW_VERKLEIDUNGSPLATTE_TYP", app::kSaveAnyLevel);
    const CString partFormat = app::translate("   %i x %i mm - in %s\n");
    const CString heading = CString(boardType != 0 ? "Aqua-KS-" : "GKFI-") +
                            app::translate("Platte Nr. %i (Rest: %.2f m²)\n");
    const double boardArea = static_cast<double>(boardWidth(boardType)) * boardHeight();
    for (std::size_t i = 0; i < list.boards.size(); ++i) {
        const tGrundPlatte& board = list.boards[i];
        double used = 0.0;
        for (const tPlatte& part : board.parts)
            used += static_cast<double>(part.width) * part.height;
        CString line;
        line.Format(heading.GetString(), static_cast<int>(i + 1), (boardArea - used) / 1e6);
        for (const tPlatte& part : board.parts) {
            const CString surface =
                part.piece >= 0 && part.piece < static_cast<int>(list.pieces.size())
                    ? list.pieces[static_cast<std::size_t>(part.piece)].name
                    : CString();
            CString partLine;
            partLine.Format(partFormat.GetString(), part.width, part.height, surface.GetString());
            line += partLine;
        }
        list.lines.push_back(line);
    }
}

bool preparePanellingPrint(const std::vector<host::db::ObjectId>& ids)
{
    tBeplankungsliste list;
    if (buildPanellingList(list, ids) == 0)
        return false;
    makePanellingText(list);
    const CString layout = wallOutputDataFile(kPanellingLayout);
    if (layout.IsEmpty())
        return false;
    PanellingPrintState& state = panellingState();
    state.engine->SetMaskFilePath(layout);
    state.engine->SetDataPtr(&state.data);
    CDataTree* head = state.data.AddChild("Head");
    CDataTree* body = head->AddChild("Body");
    ApplicationManager::FillPrintMaskHeadData(head, wallOutputPrintTitle());
    head->AddValue("COVERTITLE", app::translate("Beplankungsliste"));
    for (const CString& line : list.lines)
        body->AddChild("Row")->AddValue("TEXT", line);
    return true;
}

int panellingPrintPrepare(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                          int& pages)
{
    pages = 0;
    PanellingPrintState& state = panellingState();
    // A prepare without the cleanup of the one before must not print that one's list again.
    state.data.RemoveAll();
    preparePanellingPrint(ids);
    state.engine->SetCurPage(info ? info->m_nOffsetPage : 0);
    state.engine->SetEngineDC(dc);
    state.engine->WriteTempFile(-1);
    pages = state.engine->GetPageCount();
    return 1;
}

int panellingPrintRender(CDC* dc, CPrintInfo* /*info*/, int firstPage, int lastPage)
{
    PanellingPrintState& state = panellingState();
    state.engine->SetCurPage(firstPage - 1);
    state.engine->SetEngineDC(dc);
    // The engine prints a count of pages: the first to the last page, both included.
    return state.engine->RenderPage(0, lastPage - firstPage + 1);
}

void panellingPrintCleanup(CDC* /*dc*/, CPrintInfo* /*info*/)
{
    CDataTree& root = panellingState().data;
    root.RemoveAll();
}

int writePanellingTextFile(const tBeplankungsliste& list, const CString& path)
{
    ArticleListBuilder articles;
    for (const CString& line : list.lines)
        articles.append().text = line;
    const CProjectInfo project = makeProjectInfo();
    CTextStListExport exporter;
    const CString templatePath = wallOutputDataFile(kPanellingTemplate);
    const int result = exporter.CreateStList(
        articles.list.get(), path,
        templatePath.IsEmpty() ? getUserDataFolder() + kPanellingTemplate : templatePath, &project);
    // The list that was asked for is not there: the command has failed.
    if (result == 0)
        host::editor::editor().failCommand(exporter.LastError().str());
    return result;
}

int panellingExport(const CString& format, const CString& path,
                    const std::vector<host::db::ObjectId>& ids, int& /*pages*/)
{
    if (format != "TXT") {
        CString refused;
        refused.Format(
            app::translate("Die Beplankungsliste wird im Format %s nicht ausgegeben: nur TXT.")
                .GetString(),
            format.GetString());
        host::editor::acutPrintf("\n%s\n", refused.GetString());
        return 0;
    }
    tBeplankungsliste list;
    if (buildPanellingList(list, ids) == 0)
        return 0;
    makePanellingText(list);
    const int result = writePanellingTextFile(list, path);
    if (result == 0)
        host::editor::acutPrintf("\n%s\n", app::translate("Die Beplankungsliste wurde nicht "
                                                          "geschrieben.")
                                               .GetString());
    return result;
}

} // namespace bathsuite::outputs
