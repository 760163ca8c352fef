// The print view and its frame.
#include "platform/frame3dui/CPrintFrame.h"

#include "platform/frame3dui/PrintDialog.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/win/WinPaths.h"
#include "platform/win/WinShell.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace frame3dui {

// Prints a view by having it draw page after page into memory, turning each page into SVG and
// writing them all to one PDF. SetView has to come before StartPrinting, which otherwise returns
// 0. StartPrinting then calls the view's begin, draw and end hooks in that order. The base view's
// hooks are empty, so a derived view supplies both page count and content.
IMPLEMENT_DYNCREATE(CPrintView, CWnd)
IMPLEMENT_DYNCREATE(CPrintFrame, CWnd)

void CPrintView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CPrintView::OnDraw(CDC*) {}
void CPrintView::OnEndPrinting(CDC*, CPrintInfo*) {}

CPrintFrame::CPrintFrame() = default;
CPrintFrame::~CPrintFrame() = default;

void CPrintFrame::SetView(CPrintView* view, CWnd* owner)
{
    // Deletes a view set earlier, so the view must come from new and must not be deleted by the
    // caller.
    m_view.reset(view);
    m_owner = owner;
}

int CPrintFrame::StartPrinting(int preview)
{
    // Cleared before any early return, so a failed or empty job doesn't report the previous job's
    // file.
    m_file = CString();
    if (!m_view)
        return 0;
    CPrintInfo info;
    info.m_bPreview = preview != 0;
    CDC job(kPrintPageWidth, kPrintPageHeight);
    // Points to a local object, so it has to be reset to null before this function returns.
    m_view->m_printInfo = &info;
    m_view->OnBeginPrinting(&job, &info);
    std::vector<std::string> pages;
    // Pages count from 1, and the limit is read after OnBeginPrinting has set it: a maximum of 3
    // draws pages 1, 2 and 3, each on a fresh CDC.
    for (int page = 1; page <= info.GetMaxPage(); ++page) {
        CDC dc(kPrintPageWidth, kPrintPageHeight);
        info.m_nCurPage = page;
        m_view->OnDraw(&dc);
        pages.push_back(dc.toSvg());
    }
    m_view->OnEndPrinting(&job, &info);
    m_view->m_printInfo = nullptr;
    host::app::UiDriver& ui = host::app::uiDriver();
    if (pages.empty()) {
        ui.print(preview ? "Druckvorschau: keine Seite" : "Nichts zu drucken.");
        return 0;
    }
    const std::filesystem::path folder =
        std::filesystem::path(win::localAppDataFolder()) / "TARVEX" / "Druck";
    std::error_code ec;
    // The error_code overload reports a failure without throwing.
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / (preview ? "Druckvorschau.pdf" : "Druck.pdf")).string();
    if (const std::string error = writePrintedPagesPdf(pages, file); !error.empty()) {
        // Nothing printed (an earlier file stays as it was): the command has failed.
        host::editor::editor().failCommand("Der Druck nach " + file +
                                           " ist fehlgeschlagen: " + error);
        return 0;
    }
    m_file = CString(file);
    ui.print((preview ? "Druckvorschau: " : "Gedruckt: ") + std::to_string(pages.size()) +
             " Seite(n): " + file);
    if (preview)
        ShellExecuteW(nullptr, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return static_cast<int>(pages.size());
}

} // namespace frame3dui
