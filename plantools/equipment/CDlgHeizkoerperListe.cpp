// The radiator list page: the radiators of a heating project in a grid; the chosen row becomes
// the dialog's radiator, drawn rows are ticked.
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CDlgHeizkoerperPages.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/win/TextConv.h"

// Supplies a grid page with text from the project's radiators and carries the chosen one into the
// owning dialog. The column table and the cell function work as a pair: a column's position in the
// table is the case number that yields its text. Selecting a row copies the radiator straight into
// the dialog's record, then stores the row in the shared selection that selectedEntry also
// exposes. Outside caller mode the copied room number is replaced by one composed from the
// building parts.
CString composeRadiatorRoomNumber(const CHeizkoerper& radiator)
{
    CString composite;
    for (const CString* part :
         {&radiator.sectionNumber, &radiator.storeyNumber, &radiator.flatNumber})
        if (!part->IsEmpty())
            composite += *part + "/";
    // Sections "A", "2" and "" with room "14" give "A/2/14". "Haus1", "EG", "W12" and "R004" would
    // give 17 characters, so only "R004" is returned.
    composite += radiator.roomNumber;
    // The data block's field holds 15 characters.
    return win::toWide(composite.str()).size() > 15 ? radiator.roomNumber : composite;
}

// The order matters: toRadiatorData fills the block first, then the extra text is blanked and,
// outside caller mode, the room number is overwritten. In caller mode the room number stays as
// toRadiatorData left it.
void copyProjectRadiator(const CHeizkoerper& radiator, tRadiatorData& data,
                         tRadiatorHydraulics& hydraulics, bool callerMode)
{
    radiator.toRadiatorData(data);
    setRadiatorText(data.extraText, 16, CString());
    hydraulics.gdLast = radiator.gd63;
    hydraulics.gdSecondLast = radiator.gd62;
    hydraulics.zetaDpSecond = radiator.dp;
    hydraulics.zetaDpFirst = radiator.zeta;
    hydraulics.inputMode = radiator.zetaDpMode;
    hydraulics.gdFraction = radiator.gd61Fraction;
    hydraulics.gdThirdLast = radiator.gd61;
    if (!callerMode)
        setRadiatorText(data.roomNumber, 16, composeRadiatorRoomNumber(radiator));
}

namespace {

const ProjectListColumn kRadiatorListColumns[] = {
    {"", 1, 2},        {"B.\nNr.", 0, 3},     {"G.\nNr.", 0, 3}, {"W.\nNr.", 0, 3},
    {"R.\nNr.", 0, 3}, {"Raum-\nBez.", 0, 8}, {"Az\nHK", 2, 3},  {"Modell-\nBezeichnung", 0, 24},
    {"QHK\nW", 2, 5},
};

const ProjectListPageSetup kRadiatorListSetup = {
    CDlgHeizkoerperListe::IDD, CDlgHeizkoerperListe::kLoad,         CDlgHeizkoerperListe::kClear,
    "HeizkoerperListe",        "Dialogs\\DlgHeizkoerperListe",      "Heizkörperliste",
    kRadiatorListColumns,      "Projekt enthält keine Heizkörper!", MB_ICONERROR,
};

CString radiatorListCell(const CHeizkoerper& r, int column)
{
    CString text;
    switch (column) {
    case 0:
        text.Format("%d", r.drawn ? 1 : 0);
        break;
    case 1:
        return r.sectionNumber;
    case 2:
        return r.storeyNumber;
    case 3:
        return r.flatNumber;
    case 4:
        return r.roomNumber;
    case 5:
        return r.roomName;
    case 6:
        text.Format("%d", r.count);
        break;
    case 7:
        text.Format("%s %s", r.model.GetString(), r.type.GetString());
        break;
    case 8:
        text.Format("%d", r.heatOutput);
        break;
    default:
        break;
    }
    return text;
}

} // namespace

CDlgHeizkoerperListe::CDlgHeizkoerperListe(CDlgHeizkoerper* owner)
    : ProjectListPage(kRadiatorListSetup, owner), m_owner(owner)
{
}

CDlgHeizkoerperListe::~CDlgHeizkoerperListe() = default;

int CDlgHeizkoerperListe::entryCount() const
{
    return static_cast<int>(projectRadiators().size());
}

// The row is not checked here, so it must be at least 0 and below entryCount().
CString CDlgHeizkoerperListe::cellText(int row, int column) const
{
    return radiatorListCell(projectRadiators()[static_cast<std::size_t>(row)], column);
}

int& CDlgHeizkoerperListe::selectedEntry()
{
    return selectedProjectRadiator();
}

void CDlgHeizkoerperListe::enableDrawButtons(bool enable)
{
    m_owner->enableDrawButtons(enable);
}

// A row outside the project, such as -1, changes nothing: record, drawn flag and earlier selection
// all stay. The record is held by reference, so the copy takes effect in the dialog at once.
void CDlgHeizkoerperListe::selectRow(int row)
{
    std::vector<CHeizkoerper>& radiators = projectRadiators();
    if (row < 0 || row >= static_cast<int>(radiators.size()))
        return;
    const CHeizkoerper& radiator = radiators[static_cast<std::size_t>(row)];
    Heizkoerper::tDrawData& record = m_owner->record();
    copyProjectRadiator(radiator, record.data, record.hydraulics, m_owner->callerMode != 0);
    m_owner->alreadyDrawn = radiator.drawn;
    selectedProjectRadiator() = row;
    if (!m_owner->callerMode)
        m_owner->enableDrawButtons(true);
}
