// CDlgVerteilerAufbau: the manifold composition dialog of the VERTEILER command: sockets as
// columns of component buttons, distances and level heights, the settings dialogs, drawing and
// labelling.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"
#include "platform/basekit/CDialogExt.h"

#include <memory>

class CDlgVerteilerAufbau : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3064,
        kFirstDistance = 1654,
        kFirstLevelHeight = 1891,
        kFirstComponent = 1308,
        kFirstHead = 1836,
        kScrollLeft = 1711,
        kScrollFirst = 1712,
        kScrollRight = 1808,
        kScrollLast = 1809,
        kDaten = 1902,
        kKonfiguration = 1569,
        kNeu = 1757,
        kZeichnen = 1917,
        kBeschriften = 1410,
        kLaden = 1719,
        kSpeichern = 1816,
        kDrucken = 1771,
        kKopieren = 1851,
        kLoeschen = 1852,
        kEinfuegen = 1853,
        kHilfe = 9,
    };
    static constexpr int kVisible = 8;
    static constexpr int kLastFirstVisible = kVerteilerStutzen - kVisible;

    explicit CDlgVerteilerAufbau(CWnd* parent = nullptr);
    ~CDlgVerteilerAufbau() override;

    BOOL OnInitDialog() override;

    tVerteilerAufbau& aufbau() { return *m_aufbau; }
    int firstVisible() const { return m_first; }

    void refreshColumns();
    void refreshStutzenButtons(int socket);
    void showDistances();
    void showSpindleHeights();
    void takeDistances();
    void takeSpindleHeights();
    void updateTitle();

    void OnZeichnen();
    void OnBeschriften();
    void OnLaden();
    // True when the composition was written.
    bool OnSpeichern();
    void OnDrucken();
    void OnKopieren();
    void OnLoeschen();
    void OnEinfuegen();
    // "Beenden": edited components are saved first; a failed save keeps the dialog open.
    void OnOK() override;
    const CString& path() const { return m_path; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Reads the file last used (VERTEILERNAME) into the composition; it becomes the current path
    // only when it could be read.
    void openLastFile();
    void onScroll(int button);
    void onNeu();
    void onStutzen(int head);
    void onBauteil(int button);
    // After sockets were moved: capacity, layout and the fields.
    void afterSocketMove();
    CString verFilter() const;
    // A file name in the module's user data folder.
    CString userDataFile(const char* name) const;

    std::unique_ptr<tVerteilerAufbau> m_aufbau;
    CString m_path;
    int m_first = 0;
    std::array<int, 9> m_distances{};
    std::array<int, 8> m_levelHeights{};
};

// The VERTEILER command: runs the composition dialog.
void verteilerCommand();
