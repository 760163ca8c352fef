// CPrintView and CPrintFrame: a print view without a document and the frame that prints it with
// a preview. Headless, the preview is the printed pages as a PDF in the user's print folder,
// opened through the shell.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

#include <memory>

class CDC;
struct CPrintInfo;

namespace frame3dui {

// A view that prints pages: OnBeginPrinting says how many (CPrintInfo::SetMaxPage), OnDraw
// paints the page the print info names.
class CPrintView : public CWnd {
    DECLARE_DYNCREATE(CPrintView)

public:
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnDraw(CDC* dc);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The job's print info while the frame prints; null otherwise.
    CPrintInfo* printInfo() const { return m_printInfo; }

private:
    friend class CPrintFrame;
    CPrintInfo* m_printInfo = nullptr;
};

class CPrintFrame : public CWnd {
    DECLARE_DYNCREATE(CPrintFrame)

public:
    CPrintFrame();
    ~CPrintFrame() override;

    // The frame owns the view from here on; `owner` is the window printed for.
    void SetView(CPrintView* view, CWnd* owner);
    CPrintView* GetView() const { return m_view.get(); }
    // Prints the view's pages: with `preview` set into "Druckvorschau.pdf" of the user's print
    // folder, which is then opened; without into "Druck.pdf". Returns the number of pages
    // printed; a view without pages gives an empty preview and no file.
    int StartPrinting(int preview);
    // The file of the last printing; empty when nothing was printed.
    const CString& GetOutputFile() const { return m_file; }

private:
    std::unique_ptr<CPrintView> m_view;
    CWnd* m_owner = nullptr;
    CString m_file;
};

} // namespace frame3dui

using frame3dui::CPrintFrame;
using frame3dui::CPrintView;
