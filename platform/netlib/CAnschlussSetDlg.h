// CAnschlussSetDlg: the connection-set page of the network library. A manufacturer's library
// lists its connection sets ("Anbindeset") and, per set, the connection positions it fits; the
// page offers the sets of one library and the positions of the chosen set. The library is the
// material-data set named by the first part of the data path ("<set name>\<table>"), its table
// "Anbindesets" under that table, one row per connection set: "<name>|<position>;<position>...".
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/mfc/CString.h"

#include <vector>

class CAnschlussSetDlg : public CModelessDialog {
public:
    enum : UINT { IDD = 3460 };
    enum : int { kSetList = 3461, kPositionList = 3462 };

    CAnschlussSetDlg();
    ~CAnschlussSetDlg() override;

    // Opens the page as a child of `parent` with the sets of the data path's library; the
    // current texts choose the set and the position shown. FALSE when the window exists.
    BOOL Create(CWnd* parent);
    using CModelessDialog::Create;
    // Takes a connection-set text ("<library>\<set>") as the current choice: the set of that
    // name becomes current and its positions are offered; with `showPositions` the position
    // list is refilled.
    void Setup(const CString& setText, int showPositions);
    // Forgets the current choice: no set, no text.
    void Reset();

    // "<library>\<table>" of the sets; set before Create.
    CString m_dataPath;
    // The chosen set as "<library>\<set>", and the connection position (at most 4 characters).
    CString m_setText;
    CString m_position;

    // The sets of the library and the positions of one of them, as the page shows them.
    const std::vector<CString>& setNames() const { return m_sets; }
    std::vector<CString> positionsOf(const CString& setName) const;
    int setCount() const { return static_cast<int>(m_sets.size()); }

    BOOL OnInitDialog() override;

private:
    CString libraryName() const;
    void readSets();
    void fillPositions();
    void onSetChosen();
    void onPositionChosen();

    std::vector<CString> m_sets;
    std::vector<std::vector<CString>> m_positions;
};
