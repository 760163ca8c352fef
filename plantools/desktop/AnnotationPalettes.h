// The annotation palettes of the desktop: text reference lines, search and replace, and
// standard texts.
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <filesystem>
#include <string>
#include <vector>

class CListBox;

namespace plantools::desktop {

// The options of TEXTLINIE: node diameter, node dots or slashes, only at the end, media.
class CDlgBezugsLinie : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3009;
    enum : int { kDiameter = 1589, kNodes = 1537, kEndOnly = 1538, kSlashes = 1535, kMedia = 1541 };
    explicit CDlgBezugsLinie(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // A click on one of node or slash clears the other.
    void onExclusive(const char* cleared);
};

// The texts ERSETZEN looks for and puts in, where, and whether case counts.
class CDlgSearchAndReplace : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3051;
    enum : int {
        kSearch = 1821,
        kTakeSearch = 1671,
        kReplace = 1806,
        kTakeReplace = 1670,
        kWholeDrawing = 1824,
        kSelection = 1825,
        kMatchCase = 1750
    };
    explicit CDlgSearchAndReplace(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The standard texts of the current trade: a double click places one, new ones are added and
// unwanted ones deleted; the list lives in the trade's ".txk" file.
class CDlgStandardTexte : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3052;
    enum : int { kSave = 1816, kDelete = 1574, kList = 1718, kNewText = 1864 };
    explicit CDlgStandardTexte(CWnd* parent = nullptr);
    static int CreateWnd(CWnd*& page, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Pressing the list is its double click: the selected text is placed.
    tvx::Status pressButton(const std::string& name) override;

    const std::vector<std::string>& texts() const { return m_texts; }
    // The file the trade's texts are read from; none when the trade has none yet.
    std::filesystem::path fileForReading() const;
    // The file new texts are written to: the user's own copy of the trade's file.
    std::filesystem::path fileForWriting() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void load();
    void save();
    void fillList();
    void onPlace();
    void onSave();
    void onDelete();

    CListBox* m_list = nullptr;
    CString m_trade; // designation of the trade whose texts are shown
    CString m_abbreviation;
    std::vector<std::string> m_texts; // sorted as the list box sorts
};

} // namespace plantools::desktop
