// CDlgRohrleitung: the pipe palette: sizes at the start and the end of the pipe, bend type,
// insulation and filled display, and the image buttons that start ROHR with the symbol at the
// start of the pipe (or, while it runs, choose the one at its end).
#pragma once

#include "plantools/pipes2d/CPipeContext.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/mfc/ControlTable.h"

#include <array>
#include <memory>
#include <string>

class CDlgRohrleitung : public CModelessDialog, public deskshell::IDesktopMessageTarget {
public:
    static constexpr UINT kTemplateId = 3000;
    enum : int {
        kDnIn = 1584,
        kPnIn = 1765,
        kDnOut = 1585,
        kPnOut = 1766,
        kBendType = 1422,
        kIsoNone = 1688,
        kIsoHalf = 1686,
        kIsoFull = 1685,
        kIsoFree = 1687,
        kIsoThickness = 1684,
        kChooseFile = 1823,
        kAnschluss = 1427,
        kBeschriften = 1429,
        kSymbolPlace = 1864,
        kTitle = 1751,
        kFill = 1514,
        kTimer = 1024,
        kMaterialChanged = 1135,
    };

    struct ImageButton {
        int controlId;
        const char* caption;
        const char* keyword;
    };
    static const std::array<ImageButton, 17> kImageButtons;

    explicit CDlgRohrleitung(CWnd* parent = nullptr);
    ~CDlgRohrleitung() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    void OnTimer(UINT_PTR id) override;
    LRESULT OnDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, const CString& text) override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    CPipeContext& context() { return *m_context; }
    const CString& dnInText() const { return m_dnIn; }
    const CString& dnOutText() const { return m_dnOut; }
    double insulationThickness() const { return m_thickness; }
    int insulationChoice() const { return m_isoChoice; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onImageButton(std::size_t index);
    void onDnInChanged();
    void onDnOutChanged();
    void onPnInChanged();
    void onPnOutChanged();
    void onInsulation();
    void onChooseFile();
    void onMaterialInfo();
    void onFill();
    void fillSizeLists(bool atStart);
    void fillBendTypes();
    void enableImageButtons();
    // The DN of the table row of that PN at a list position; 0 when there is none.
    int dnAtPosition(const CString& pn, int position) const;

    std::unique_ptr<CPipeContext> m_context;
    std::array<CDesktopButton, 17> m_buttons;
    CDesktopButton m_beschriften, m_anschluss, m_titleButton, m_fileButton;
    CString m_title;
    CString m_bendType = "3D";
    CString m_dnIn = "100";
    CString m_dnOut = "100";
    CString m_pnIn = "6";
    CString m_pnOut = "6";
    double m_thickness = 0.0;
    int m_isoChoice = 0;
    mfc::ControlTable<CDlgRohrleitung> m_controls{*this};
};

// CDlgMatInfo: the material file, its title and its comment.
class CDlgMatInfo : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3045;
    enum : int { kFile = 1932, kTitle = 1933, kComment = 1934 };
    CDlgMatInfo(CWnd* parent, const CString& file, const CString& title, const CString& comment);
    BOOL OnInitDialog() override;

    const CString& comment() const { return m_comment; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CString m_file, m_title, m_comment;
    mfc::ControlTable<CDlgMatInfo> m_controls{*this};
};
