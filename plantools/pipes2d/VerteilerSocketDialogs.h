// The dialogs of one socket of the manifold composition: its data (name, flow or return, load,
// DN, PN) and the component of one of its levels.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"

#include <string>

// "Stutzen - Daten" (dialog 3063).
class CDlgVerteilerStutzen : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3063,
        kName = 1854,
        kVorlauf = 1908,
        kRuecklauf = 1814,
        kLoad = 1696,
        kFlowM3h = 1747,
        kFlowLs = 1723,
        kPn = 1764,
        kDn = 1583,
    };

    CDlgVerteilerStutzen(CWnd* parent, tVerteilerAufbau& aufbau, tVerteilerStutzen& socket,
                         int index);
    ~CDlgVerteilerStutzen() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The flows from the load, or the load and the other flow from one flow; then the DN the
    // load needs.
    void onFlowEdited(int control);
    void onReturnClicked(bool isReturn);

    tVerteilerAufbau& m_aufbau;
    tVerteilerStutzen& m_socket;
    int m_index;
    CString m_name;
    int m_return = 0;
    double m_load = 0.0;
    double m_flowM3h = 0.0;
    double m_flowLs = 0.0;
    mfc::ControlTable<CDlgVerteilerStutzen> m_controls{*this};
};

// "Bauteil - Daten" (dialog 3061).
class CDlgVerteilerBauteil : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3061,
        kKind = 1718,
        kSocketName = 1854,
        kSocketType = 1855,
        kLevel = 1405,
        kDn = 1583,
        kPn = 1764,
        kLength = 1615,
        kNoFitting = 1525,
    };

    CDlgVerteilerBauteil(CWnd* parent, tVerteilerAufbau& aufbau, tVerteilerStutzen& socket,
                         tStutzenBauteil& slot, int socketIndex, int level);
    ~CDlgVerteilerBauteil() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The neighbour socket that got a mixer's connection piece on OK; -1 when none did.
    int partnerSocket() const { return m_partner; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onKindChanged();
    void onDnChanged();
    void fillDnList();
    // The installation-length table of the selected row: 0 F1, 1 F4, 2 KL, -1 none.
    int lengthTable() const;
    void placeConnection();

    tVerteilerAufbau& m_aufbau;
    tVerteilerStutzen& m_socket;
    tStutzenBauteil& m_slot;
    int m_socketIndex;
    int m_level;
    int m_row = -1;
    UINT m_length = 0;
    int m_noFitting = 0;
    int m_partner = -1;
    mfc::ControlTable<CDlgVerteilerBauteil> m_controls{*this};
};

// The partner of a socket that got a mixer's connection piece: size, load and name follow the
// source socket, its gaps are filled with pipe pieces.
void pairReturnSocket(tVerteilerAufbau& aufbau, int source, int partner);
// The DN for a socket of that load from the material's pipe rows (DN 400 at most, with a
// message beyond); the row's index, -1 when none.
int selectStutzenDN(tVerteilerAufbau& aufbau, double load, int& dn);

// Socket moves of the copy, delete and insert dialogs; numbers count from 1. With `withReturn`
// the return socket follows its flow socket. Each sets all level heights and socket distances to
// 0 when it changed the composition.
void copyVerteilerStutzen(tVerteilerAufbau& aufbau, int from, int to, bool withReturn);
void deleteVerteilerStutzen(tVerteilerAufbau& aufbau, int number, bool withReturn);
// False, with nothing changed, when a used socket would be pushed out of the 32 or dropped; the
// number of the first such socket in `lost` then.
bool insertVerteilerStutzen(tVerteilerAufbau& aufbau, int number, bool withReturn,
                            int* lost = nullptr);

// "Stutzen kopieren" (dialog 3066).
class CDlgVerteilerStutzenCopy : public CDialogExt {
public:
    enum : int { kTemplateId = 3066, kFrom = 1638, kTo = 1884, kWithReturn = 1510 };
    CDlgVerteilerStutzenCopy(CWnd* parent, const tVerteilerAufbau& aufbau);
    BOOL OnInitDialog() override;

    int m_from = 1;
    int m_to = 1;
    int m_withReturn = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool m_compact;
    mfc::ControlTable<CDlgVerteilerStutzenCopy> m_controls{*this};
};

// "Stutzen löschen" (dialog 3067) and "Stutzen einfügen" (dialog 3068): one socket number and
// whether the return socket goes with it.
class CDlgVerteilerStutzenNumber : public CDialogExt {
public:
    enum : int { kNumber = 1849, kWithReturn = 1511 };
    BOOL OnInitDialog() override;

    int m_number = 1;
    int m_withReturn = 0;

protected:
    CDlgVerteilerStutzenNumber(int templateId, const char* dialogName, const char* caption,
                               const char* numberLabel, const char* returnLabel, CWnd* parent,
                               const tVerteilerAufbau& aufbau);
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool m_compact;
};

class CDlgVerteilerStutzenDelete : public CDlgVerteilerStutzenNumber {
public:
    enum : int { kTemplateId = 3067 };
    CDlgVerteilerStutzenDelete(CWnd* parent, const tVerteilerAufbau& aufbau);
};

class CDlgVerteilerStutzenInsert : public CDlgVerteilerStutzenNumber {
public:
    enum : int { kTemplateId = 3068 };
    CDlgVerteilerStutzenInsert(CWnd* parent, const tVerteilerAufbau& aufbau);
};
