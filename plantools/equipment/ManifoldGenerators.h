// Schematic heating and sprinkler manifolds: a block generated from the number of strands (or
// sockets) and the spacing of their connections, inserted where the user places it.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/ControlTable.h"

namespace ManifoldGen {

// The count and spacing of one generator, kept in the registry between two runs.
class CDlgManifoldGenerator : public basekit::CDialogExt {
public:
    enum : int { kCount = 1001, kSpacing = 1002 };
    BOOL OnInitDialog() override;
    void OnOK() override;
    int count() const { return m_count; }
    int spacing() const { return m_spacing; }

protected:
    // `name` is the dialog's name under the module's "Dialogs" key; `countLabel` the caption of
    // the count.
    CDlgManifoldGenerator(UINT templateId, const char* name, const char* countLabel, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

private:
    CString registryKey() const;

    int m_count = 5;
    int m_spacing = 200;
    mfc::ControlTable<CDlgManifoldGenerator> m_controls{*this};
};

class CDlgHeatingManifoldGenerator : public CDlgManifoldGenerator {
public:
    enum : UINT { IDD = 4151 };
    explicit CDlgHeatingManifoldGenerator(CWnd* parent = nullptr);
};

class CDlgSprinklerManifoldGenerator : public CDlgManifoldGenerator {
public:
    enum : UINT { IDD = 4152 };
    explicit CDlgSprinklerManifoldGenerator(CWnd* parent = nullptr);
};

// The block definition H_VERTEILER_n_w (H_OFFENER_VERTEILER_n_w when open) or B_VERTEILER_n_w of
// the working database: the one there, else a new one; null when it cannot be made.
host::db::ObjectId buildHeatingManifoldBlock(int count, int spacing, bool open);
host::db::ObjectId buildSprinklerManifoldBlock(int count, int spacing);

// HManifoldGen and SprinklerManifoldGen: the generator's dialog, then the block made and placed.
void hManifoldGenCommand();
void sprinklerManifoldGenCommand();

} // namespace ManifoldGen
