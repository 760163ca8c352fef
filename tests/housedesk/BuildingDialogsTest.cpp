// The building manager's dialogs and pages: the room data dialog (catalogue lists, number
// proposal, last values, flat list, label block), the north arrow, the drawing-mode page, the
// contour point dialog, the navigator (marking, renaming, room data) and every text they show.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/BuildingPages.h"
#include "housedesk/building/DlgRoomData.h"
#include "housedesk/building/GebaeudeNavigatorDlg.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/building/RoomCatalog.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// Drives dialogs and pages without a user and compares what they leave behind: members, variables,
// the stored flat list, room records, label attributes and tree texts. Modal dialogs take their
// input from answers queued with the UI driver before DoModal runs; pages are opened with Create,
// operated by control name and closed with DestroyWindow. Much of the state is process-wide, so
// the fixture sets it up again before a test. Within a test the order of the dialogs matters,
// since one reads what an earlier one stored. The navigator tests work on a small house built by
// dialogsHouse.
constexpr double kDialogsPi = std::numbers::pi;

// Gives a test freshly defined variables, the shipped room catalogue, an empty building structure
// and the height choice "absolute" (0). The catalogue, the structure and the height choice are
// reached through static functions and outlive the fixture object, so further state of that kind
// has to be reset here as well.
class HousedeskBuildingDialogs : public PrivateHostFixture {
protected:
    HousedeskBuildingDialogs() : PrivateHostFixture("housedesk_dialogs") {}

    // The base class comes first, because the steps after it use the host. A failed catalogue load
    // is fatal here, and googletest then skips the test body, so no test runs against an empty
    // catalogue.
    void SetUp() override
    {
        PrivateHostFixture::SetUp();
        host::app::uiDriver().reset();
        app::defineHousedeskVariables1(app::vars());
        app::defineHousedeskVariables2(app::vars());
        // The module folder is the staged module's; the shipped catalogue is read in place.
        building::CRoomCatalog::instance().clear();
        ASSERT_TRUE(building::CRoomCatalog::instance().Load(TVX_SOURCE_DIR
                                                            "/data/Data/housedesk/RoomTypes.infx"));
        CGebaeudeStruktur::instance().clearAll();
        // The contour point dialog remembers its last choice in a static value; without this line
        // a test that ends on "relative" would change how the dialog opens in the next one.
        CDlgContourPoint::heightChoice() = 0;
    }
    // Undoes the set-up in reverse, with the base class last. The building structure is not
    // cleared here but at the next SetUp.
    void TearDown() override
    {
        host::app::uiDriver().reset();
        building::CRoomCatalog::instance().clear();
        PrivateHostFixture::TearDown();
    }

    // Queues one round of input for a modal dialog: the named controls are given their values,
    // then the button is pressed. It has to be called before the dialog runs. The order of the
    // pairs counts, since setting one control can change another. The button "-" presses nothing
    // that closes the dialog, so the same DoModal goes on to the next queued answer.
    static void answer(const char* dialog,
                       std::vector<std::pair<std::string, std::string>> controls,
                       const char* button = "OK")
    {
        host::app::uiDriver().queueDialogAnswer({dialog, std::move(controls), button});
    }
    // Reads the list through the dialog's own key and value name, so a test sees the stored string
    // itself and not the entries of a combo box.
    static CString flatList()
    {
        return CRegUtil::GetProfileStringCurUser(CDlgRoomData::dialogsRegistryKey(),
                                                 CDlgRoomData::kFlatListValue);
    }
};

// ---- room data dialog

TEST_F(HousedeskBuildingDialogs, NumberProposalCountsOnlyANumberTakenFromTheLastRoom)
{
    // A text that is wholly a positive number is raised by one, and an empty one starts at 1.
    // Other texts come back unchanged: "A7" and "7b" are not plain numbers, "0" and "-3" are not
    // positive.
    const struct {
        const char* last;
        const char* proposed;
    } rows[] = {{"7", "8"}, {"A7", "A7"}, {"", "1"}, {"0", "0"}, {"-3", "-3"}, {"7b", "7b"}};
    for (const auto& row : rows)
        EXPECT_EQ(CDlgRoomData::proposeRoomNumber(row.last), CString(row.proposed)) << row.last;

    // Through the dialog: a new room is offered 8 after 7.
    app::vars()->make_set("ROOMDATA_NUMBER", "7", 0);
    {
        // Nothing is typed, so the 8 can come only from the proposal made out of the stored 7.
        CDlgRoomData dialog;
        answer("CDlgRoomData", {}, "OK");
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_roomData.m_roomNumber, CString("8"));
    }
    // A room that has its number keeps it: editing room 7 must not renumber it.
    app::vars()->make_set("ROOMDATA_NUMBER", "7", 0);
    // OK in the block above stored its own number, hence the 7 set again. The room's number equals
    // the last one on purpose: if the proposal were applied to it, it would become 8.
    CDlgRoomData existing;
    existing.m_roomData.m_roomName = "Bad";
    existing.m_roomData.m_roomNumber = "7";
    answer("CDlgRoomData", {}, "OK");
    ASSERT_EQ(existing.DoModal(), IDOK);
    EXPECT_EQ(existing.m_roomData.m_roomNumber, CString("7"));
}

TEST_F(HousedeskBuildingDialogs, ANewRoomStartsFromTheLastValuesAndOkStoresThem)
{
    // Nothing stored yet: the record's defaults stay.
    {
        // With no last values to take over, the room keeps 20 degrees heating and type 36 from the
        // record. Both differ from or are checked against what the catalogue sets further on.
        CDlgRoomData dialog;
        answer("CDlgRoomData", {}, "OK");
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(dialog.m_roomData.m_heatingTemp, 20.0);
        EXPECT_EQ(dialog.m_roomData.m_roomTypeCode, 36);
    }
    CDlgRoomData first;
    // The check box stands before the height because the height box is enabled by it. No type is
    // given: choosing the name "Küche" brings type 4 from the catalogue, which is checked below.
    answer("CDlgRoomData",
           {{"Nr", "12"},
            {"Bezeichnung", "Küche"},
            {"Wohnung", "W 3"},
            {"AbweichendeRaumhoehe", "1"},
            {"Raumhoehe", "2600"}},
           "OK");
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(app::vars()->getString("ROOMDATA_NAME", 1), CString("Küche"));
    EXPECT_EQ(app::vars()->getInt("ROOMDATA_TYPE", 1), 4);
    EXPECT_EQ(app::vars()->getString("ROOMDATA_NUMBER", 0), CString("12"));
    EXPECT_EQ(app::vars()->getString("ROOMDATA_APARTMENT", 1), CString("W 3"));
    EXPECT_DOUBLE_EQ(app::vars()->getDouble("ROOMDATA_HEATTEMP", 1), 20.0);
    EXPECT_DOUBLE_EQ(app::vars()->getDouble("ROOMDATA_COOLTEMP", 1), 24.0);
    // The differing height is stored as a whole number and is offered to the next room together
    // with the name, type and flat.
    EXPECT_EQ(app::vars()->getInt("ROOMDATA_HEIGHT", 1), 2600);
    EXPECT_EQ(app::vars()->getString("GM_ROOM_LABEL_BLOCK", 1), CString("GMRoomLabel"));

    // The next new room: the same name, type, flat and temperatures, number 13, and its type
    // entry selected.
    CDlgRoomData next;
    // The first round changes nothing and leaves the dialog open, the second closes it with OK, so
    // the values have to survive a pass without input.
    answer("CDlgRoomData", {}, "-");
    answer("CDlgRoomData", {}, "OK");
    ASSERT_EQ(next.DoModal(), IDOK);
    EXPECT_EQ(next.m_roomData.m_roomName, CString("Küche"));
    // The stored 12 is a plain number, so the proposal raises it to 13.
    EXPECT_EQ(next.m_roomData.m_roomNumber, CString("13"));
    EXPECT_EQ(next.m_roomData.m_roomTypeCode, 4);
    EXPECT_EQ(next.m_roomData.m_flatName, CString("W 3"));
    EXPECT_EQ(next.m_roomData.m_roomHeight, 2600);
    // The record's type code alone would not show that the list follows it, so the text of the
    // type box is read as well.
    EXPECT_EQ(CWnd::controlValue(*next.GetDlgItem(CDlgRoomData::kIdType)), "Küche");
}

TEST_F(HousedeskBuildingDialogs, TemplatesAndTypesSetTypeAndTemperaturesWithoutLosingTypedValues)
{
    CDlgRoomData dialog;
    dialog.m_roomData.m_roomName = "Raum";
    // A start value other than 24, so that the 24 expected at the end has to come from the chosen
    // template's type.
    dialog.m_roomData.m_coolingTemp = 26.0;
    // The number typed first survives the refresh a template brings; the bath's type sets 24 °C
    // heating and, as every type does, 24 °C cooling.
    answer("CDlgRoomData", {{"Nr", "0.04"}, {"Bezeichnung", "Dusche"}}, "OK");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_roomData.m_roomName, CString("Dusche"));
    EXPECT_EQ(dialog.m_roomData.m_roomNumber, CString("0.04"));
    // "Dusche" is typed as a name only; its template carries type 5, and that type in turn carries
    // the temperatures.
    EXPECT_EQ(dialog.m_roomData.m_roomTypeCode, 5);
    EXPECT_DOUBLE_EQ(dialog.m_roomData.m_heatingTemp, 24.0);
    EXPECT_DOUBLE_EQ(dialog.m_roomData.m_coolingTemp, 24.0);

    CDlgRoomData byType;
    byType.m_roomData.m_roomName = "Lager";
    // Again a value away from 24, this time below it: choosing a type sets the cooling temperature
    // whether it stood higher or lower before.
    byType.m_roomData.m_coolingTemp = 19.0;
    answer("CDlgRoomData", {{"Raumtyp", "Flur"}}, "OK");
    ASSERT_EQ(byType.DoModal(), IDOK);
    EXPECT_EQ(byType.m_roomData.m_roomName, CString("Lager")); // a type does not rename
    EXPECT_EQ(byType.m_roomData.m_roomTypeCode, 7);
    // "Flur" is type 7 with 15 degrees heating, so both temperatures move although just the type
    // was chosen.
    EXPECT_DOUBLE_EQ(byType.m_roomData.m_heatingTemp, 15.0);
    EXPECT_DOUBLE_EQ(byType.m_roomData.m_coolingTemp, 24.0);

    // A typed name that only begins like a template stays as typed; the height box follows its
    // check box.
    CDlgRoomData typed;
    // A search by prefix, as CComboBox::SelectString makes it, could replace "B" by a longer
    // entry; the name has to be matched as a whole.
    typed.m_roomData.m_roomName = "B";
    answer("CDlgRoomData", {}, "-");
    answer("CDlgRoomData", {}, "OK");
    ASSERT_EQ(typed.DoModal(), IDOK);
    EXPECT_EQ(typed.m_roomData.m_roomName, CString("B"));
    // The check box for a differing height was never set, so the height box has to stay disabled.
    EXPECT_FALSE(typed.GetDlgItem(CDlgRoomData::kIdRoomHeight)->IsWindowEnabled());
}

TEST_F(HousedeskBuildingDialogs, FlatListPutsTheLastFlatFirstAndClearsOnlyOnYes)
{
    // Opens a new dialog for each flat, so the order can pass from one call to the next only
    // through the stored list. The result is checked with EXPECT because googletest's ASSERT
    // macros return without a value and cannot stand in a lambda that returns one.
    const auto enter = [](const char* flat) {
        CDlgRoomData dialog;
        dialog.m_roomData.m_roomName = "Raum";
        answer("CDlgRoomData", {{"Wohnung", flat}}, "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return dialog.m_roomData.m_flatName;
    };
    // The list has to be empty at this point. It then grows at the front: W1, then W2||W1, then
    // W3||W2||W1, with "||" between the entries.
    enter("W1");
    enter("W2");
    enter("W3");
    EXPECT_EQ(flatList(), CString("W3||W2||W1"));
    // A flat already in the list is moved, not added a second time: W1 leaves the end and goes
    // before W3, and the length stays three.
    enter("W1"); // used again: moves up
    EXPECT_EQ(flatList(), CString("W1||W3||W2"));
    // The blanks are removed before the list is searched. Otherwise "  W2 " would count as a new
    // flat and make a fourth entry.
    EXPECT_EQ(enter("  W2 "), CString("W2")); // trimmed
    EXPECT_EQ(flatList(), CString("W2||W1||W3"));

    // The record's own flat is offered even when the list lost it.
    CDlgRoomData own;
    own.m_roomData.m_roomName = "Raum";
    own.m_roomData.m_flatName = "Dach";
    answer("CDlgRoomData", {}, "-");
    answer("CDlgRoomData", {}, "Abbrechen");
    own.DoModal();
    // Four entries are the three stored flats and the record's own "Dach". Cancelling does not
    // store it: the list read further down still has its three entries.
    EXPECT_EQ(static_cast<CComboBox*>(own.GetDlgItem(CDlgRoomData::kIdFlat))->GetCount(), 4);

    // "x" asks; No keeps the list, Yes empties it at once.
    CDlgRoomData clearing;
    clearing.m_roomData.m_roomName = "Raum";
    // The question appears while DoModal is running, so its answer has to be queued beforehand
    // like the dialog's own. Pressing "ListeLeeren" leaves the dialog open, which is why a second
    // answer closes it.
    host::app::uiDriver().queueMessageBoxAnswer(IDNO);
    answer("CDlgRoomData", {}, "ListeLeeren");
    answer("CDlgRoomData", {}, "Abbrechen");
    clearing.DoModal();
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Soll die Liste geleert werden?");
    EXPECT_EQ(clearing.GetTooltip(CDlgRoomData::kIdClearFlats), CString("Liste leeren"));
    EXPECT_EQ(flatList(), CString("W2||W1||W3"));
    CDlgRoomData cleared;
    cleared.m_roomData.m_roomName = "Raum";
    host::app::uiDriver().queueMessageBoxAnswer(IDYES);
    answer("CDlgRoomData", {}, "ListeLeeren");
    answer("CDlgRoomData", {}, "Abbrechen");
    cleared.DoModal();
    // The dialog was left with "Abbrechen" and the list is empty all the same: clearing takes
    // effect on Yes and does not wait for OK.
    EXPECT_EQ(flatList(), CString(""));
    // The record has no flat of its own here, so nothing is added to the box and it is really
    // empty, unlike the case of "Dach" above.
    EXPECT_EQ(static_cast<CComboBox*>(cleared.GetDlgItem(CDlgRoomData::kIdFlat))->GetCount(), 0);
}

TEST_F(HousedeskBuildingDialogs, ChoosingTheSameLabelBlockAgainResetsTheChangedFlag)
{
    CDlgRoomData dialog;
    dialog.m_roomData.m_roomName = "Raum";
    // Read before the dialog is opened: the default block is set by construction, and it is what
    // the first choice differs from.
    EXPECT_EQ(dialog.m_labelBlock, CString("GMRoomLabel"));
    host::app::uiDriver().queueFileAnswer("/tmp/Stempel.dwg");
    answer("CDlgRoomData", {}, "RaumbeschrifterWaehlen");
    host::app::uiDriver().queueFileAnswer("/tmp/Stempel.dwg");
    answer("CDlgRoomData", {}, "-");
    answer("CDlgRoomData", {}, "OK");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_labelBlock, CString("/tmp/Stempel.dwg"));
    // The chosen path differs from the block the dialog began with, so the flag is 1, and OK
    // stores the path as the block for later rooms.
    EXPECT_EQ(dialog.m_labelBlockChanged, 1);
    EXPECT_EQ(app::vars()->getString("GM_ROOM_LABEL_BLOCK", 1), CString("/tmp/Stempel.dwg"));

    CDlgRoomData again;
    again.m_roomData.m_roomName = "Raum";
    // This dialog begins with the very path that is then chosen, so the choice changes nothing and
    // the flag has to end at 0.
    again.m_labelBlock = "/tmp/Stempel.dwg";
    host::app::uiDriver().queueFileAnswer("/tmp/Stempel.dwg");
    answer("CDlgRoomData", {}, "RaumbeschrifterWaehlen");
    answer("CDlgRoomData", {}, "OK");
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.m_labelBlockChanged, 0);
}

// ---- north arrow and drawing mode

TEST_F(HousedeskBuildingDialogs, NorthArrowShowsAndSetsTheNorthAngle)
{
    // The page shows a compass angle, clockwise from the top, while NORDWINKEL holds radians
    // counted the other way from the X axis: north = 90 - compass angle, brought into one turn.
    // The arrays of buttons and labels run clockwise from the top with index 0.
    CGebaeudeNordpfeilDlg page;
    ASSERT_TRUE(page.Create(CGebaeudeNordpfeilDlg::kTemplateId));
    const auto radio = [&](int index) {
        return page.IsDlgButtonChecked(CGebaeudeNordpfeilDlg::kRadioIds[index]);
    };
    const auto label = [&](int index) {
        CString text;
        page.GetDlgItemText(CGebaeudeNordpfeilDlg::kLabelIds[index], text);
        return text;
    };
    const auto box = [&] {
        CString text;
        page.GetDlgItemText(CGebaeudeNordpfeilDlg::kIdCompassAngle, text);
        return text;
    };
    // North up: the top button, N top, O right, S bottom, W left, "0" in the box.
    EXPECT_EQ(radio(0), 1u);
    // The four letters stand two places apart, and the places between them are empty, as label 1
    // shows.
    EXPECT_EQ(label(0), CString("N"));
    EXPECT_EQ(label(2), CString("O"));
    EXPECT_EQ(label(4), CString("S"));
    EXPECT_EQ(label(6), CString("W"));
    EXPECT_EQ(label(1), CString(""));
    EXPECT_EQ(box(), CString("0"));

    // The top-right button: north at 45 degrees, the letters turn with it.
    ASSERT_TRUE(page.pressButton("Richtung2"));
    // The control names count from 1 and the arrays from 0, so "Richtung2" is index 1: compass 45,
    // north 90 - 45 = 45 degrees. The letters move on by one place, which puts N at 1, O at 3 and
    // W at 7, and empties the top.
    EXPECT_NEAR(app::vars()->getDouble("NORDWINKEL", 2), kDialogsPi / 4, 1e-12);
    EXPECT_EQ(label(1), CString("N"));
    EXPECT_EQ(label(3), CString("O"));
    EXPECT_EQ(label(7), CString("W"));
    EXPECT_EQ(label(0), CString(""));
    EXPECT_EQ(box(), CString("45"));

    // Typed compass angles: the box keeps what was typed, the nearest button is selected.
    const struct {
        // The stored angle is brought into 0 to 360: 370 gives 90 - 370 = -280, that is 80, and
        // 180 gives -90, that is 270. The buttons are 45 degrees apart, so the change lies at
        // 22.5: 22 still selects the top one and 23 the next.
        const char* typed;
        double northDegrees;
        int radio;
    } rows[] = {{"30", 60, 1}, {"370", 80, 0}, {"-10", 100, 0},
                {"22", 68, 0}, {"23", 67, 1},  {"180", 270, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        ASSERT_TRUE(page.setControlValue("Altgrad", row.typed));
        EXPECT_NEAR(app::vars()->getDouble("NORDWINKEL", 2), row.northDegrees * kDialogsPi / 180,
                    1e-12);
        EXPECT_EQ(radio(row.radio), 1u);
        // The box must not be rewritten from the stored angle, or 370 would turn into 10 and -10
        // into 350 while the user is typing.
        EXPECT_EQ(box(), CString(row.typed));
    }
    page.DestroyWindow();
}

TEST_F(HousedeskBuildingDialogs, DrawingModePageSetsModeAndDrawingType)
{
    // The framework's drawing type, as a scheme drawing.
    app::vars()->make_set("FR3D_ZEICHNUNGSTYP", 1, 0);
    // Mode 0 is "side by side". The drawing type begins at 1, which neither choice writes, so both
    // changes below can be seen.
    app::vars()->set("GM_DRAWING_MODE", 0, 2);
    CDlgDrawingMode page;
    ASSERT_TRUE(page.Create(CDlgDrawingMode::kTemplateId));
    EXPECT_EQ(page.IsDlgButtonChecked(CDlgDrawingMode::kIdSideBySide), 1u);
    ASSERT_TRUE(page.setControlValue("Uebereinander", "1"));
    EXPECT_EQ(getDrawingMode(), 1);
    // The two settings use different numbers: on top of each other is mode 1 but drawing type 2,
    // side by side is 0 in both.
    EXPECT_EQ(app::vars()->getInt("FR3D_ZEICHNUNGSTYP", 2), 2);
    ASSERT_TRUE(page.setControlValue("Nebeneinander", "1"));
    EXPECT_EQ(getDrawingMode(), 0);
    EXPECT_EQ(app::vars()->getInt("FR3D_ZEICHNUNGSTYP", 2), 0);
    page.DestroyWindow();
}

TEST_F(HousedeskBuildingDialogs, ContourPointDialogAddsTheElevationAndKeepsTheChoice)
{
    CDlgContourPoint first;
    // The start values agree with each other, 3.0 + 1.0 = 4.0. After 2.5 is typed the result has
    // to be 3.0 + 2.5 = 5.5, so neither old height may remain in it.
    first.m_storeyElevation = 3.0;
    first.m_absoluteHeight = 4.0;
    first.m_relativeHeight = 1.0;
    answer("CDlgContourPoint", {{"RelativeHoehe", "1"}, {"Relativ", "2.5"}}, "OK");
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(first.m_absoluteHeight, 5.5);

    // Opened again: relative chosen, only its box enabled.
    CDlgContourPoint second;
    // Opened with Create instead of DoModal, so that the state on opening can be read without an
    // answer. The choice "relative" comes from the first dialog's OK through the static value.
    ASSERT_TRUE(second.Create(CDlgContourPoint::kTemplateId));
    EXPECT_EQ(second.IsDlgButtonChecked(CDlgContourPoint::kIdRelative), 1u);
    EXPECT_EQ(second.IsDlgButtonChecked(CDlgContourPoint::kIdAbsolute), 0u);
    EXPECT_TRUE(second.GetDlgItem(CDlgContourPoint::kIdRelativeHeight)->IsWindowEnabled());
    EXPECT_FALSE(second.GetDlgItem(CDlgContourPoint::kIdAbsoluteHeight)->IsWindowEnabled());
    second.DestroyWindow();

    // Back to absolute: the typed height is the result.
    CDlgContourPoint third;
    third.m_storeyElevation = 3.0;
    answer("CDlgContourPoint", {{"AbsoluteHoehe", "1"}, {"Absolut", "7.25"}}, "OK");
    ASSERT_EQ(third.DoModal(), IDOK);
    // The storey elevation of 3.0 is not added to an absolute height; the result would otherwise
    // be 10.25.
    EXPECT_DOUBLE_EQ(third.m_absoluteHeight, 7.25);
    EXPECT_EQ(CDlgContourPoint::heightChoice(), 0);
}

// ---- navigator

struct tDialogsHouse {
    // Ids of the records and labels the tests look at again. The bedroom has no label, which one
    // test relies on.
    ObjectId flat, kitchen, bath, bedroom, kitchenLabel, bathLabel;
};

// Places a label block at x with empty attributes and lets CRoomData fill them, so the label is
// written in the same way as the room data are. A failure to write is reported but does not stop
// the test, since a function with a return value cannot use ASSERT.
ObjectId dialogsLabel(const char* name, const char* number, const char* flat, double x)
{
    const ObjectId label = housedesk::test::housedeskTestLabel(
        {{"RNAME", ""}, {"RNR", ""}, {"APARTNAME", ""}, {"TI", ""}, {"TIKUEHL", ""}},
        Point3d(x, 0, 0), "GMRoomLabelNav");
    CRoomData data;
    data.m_roomName = name;
    data.m_roomNumber = number;
    data.m_flatName = flat;
    EXPECT_TRUE(data.writeToLabel(label));
    return label;
}

// Builds project, building, section, two storeys with one flat each and three rooms, from the top
// down because each record needs its parent's id. Call it before the navigator is created, as the
// tree is read from this structure.
tDialogsHouse dialogsHouse()
{
    CGebaeudeStruktur& gs = CGebaeudeStruktur::instance();
    const ObjectId section =
        gs.createBauabschnitt(gs.createGebaeude(gs.createProjekt("Projekt"), "Haus"), "BA");
    tDialogsHouse h;
    h.flat = gs.createWohnung(gs.createGeschoss(section, "EG"), "W1");
    const ObjectId flatOG = gs.createWohnung(gs.createGeschoss(section, "OG"), "W2");
    h.kitchen = gs.createRaum(h.flat, "Küche", "1.02", 12.0, 14.0);
    h.bath = gs.createRaum(h.flat, "Bad", "1.01", 6.0, 7.0);
    // No number and no label: the tree shows this room by its name alone, and the navigator has no
    // label to edit its data through.
    h.bedroom = gs.createRaum(flatOG, "Schlafen", "", 15.0, 17.0);
    h.kitchenLabel = dialogsLabel("Küche", "1.02", "W1", 0);
    h.bathLabel = dialogsLabel("Bad", "1.01", "W1", 1000);
    // Links the rooms to their labels, which is how a change in the navigator reaches the drawing.
    // The first pair is written out as std::pair so that the type of the list can be deduced; the
    // braces of the second then convert to it.
    for (auto [room, label] : {std::pair{h.kitchen, h.kitchenLabel}, {h.bath, h.bathLabel}}) {
        tvxGTecRaumRecord record;
        EXPECT_TRUE(record.open(room));
        record.labelId = label;
        // The label id is set in the opened record object, so it has to be written back before the
        // navigator can find it.
        EXPECT_TRUE(record.write());
    }
    return h;
}

// Returns the attribute's text as it stands in the drawing, or an empty string if the id cannot be
// opened as a block reference.
CString dialogsAttribute(ObjectId label, const char* tag)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(label, host::db::OpenMode::ForRead);
    CString text;
    if (ref)
        readBlockAttributeText(*ref, tag, text);
    return text;
}

// Takes the id of a room or of a flat: it is tried as a room first, then as a flat, and an id that
// is neither gives an empty name.
CString dialogsRecordName(ObjectId id)
{
    tvxGTecRaumRecord room;
    if (room.open(id))
        return room.getName();
    tvxGTecWohnungRecord flat;
    return flat.open(id) ? flat.getName() : CString();
}

TEST_F(HousedeskBuildingDialogs, NavigatorRenamesRecordsAndTheirLabels)
{
    const tDialogsHouse h = dialogsHouse();
    // Has to be set before the page is created. With it the tree has a level for the flats and the
    // paths read storey, flat, room; the next test leaves it out and its paths go from the storey
    // straight to the room.
    app::vars()->set("GM_SHOW_APPARTMENTS", 1, 0);
    CGebaeudeNavigatorDlg navigator;
    ASSERT_TRUE(navigator.Create(CGebaeudeNavigatorDlg::kTemplateId));
    EXPECT_EQ(CGebaeudeNavigatorDlg::instance(), &navigator);
    auto* tree = static_cast<CTreeCtrl*>(navigator.GetDlgItem(CGebaeudeNavigatorDlg::kIdTree));
    ASSERT_NE(tree->findItem("EG\\W1\\1.01 Bad"), nullptr);

    // A room: record and label take the new name, the number stays in the item text.
    ASSERT_TRUE(navigator.setControlValue("Baum", "EG\\W1\\1.02 Küche"));
    // Plays the end of editing the selected item. The text given is the bare name without the
    // number, and the navigator puts "1.02" before it again for the item.
    ASSERT_TRUE(navigator.setControlValue("@umbenennen", "Wohnküche"));
    EXPECT_EQ(dialogsRecordName(h.kitchen), CString("Wohnküche"));
    EXPECT_EQ(dialogsAttribute(h.kitchenLabel, "RNAME"), CString("Wohnküche"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), CString("1.02 Wohnküche"));

    // Editing cancelled: the item shows the record again.
    tree->SetItemText(tree->GetSelectedItem(), "halb getippt");
    ASSERT_TRUE(navigator.setControlValue("@umbenennen", ""));
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), CString("1.02 Wohnküche"));

    // A flat: the record and the flat name of every room label in it.
    ASSERT_TRUE(navigator.setControlValue("Baum", "EG\\W1"));
    ASSERT_TRUE(navigator.setControlValue("@umbenennen", "Whg. 1"));
    EXPECT_EQ(dialogsRecordName(h.flat), CString("Whg. 1"));
    // One renamed flat has to reach the labels of both its rooms. The bath's RNAME is checked too,
    // since just the flat's attribute may change.
    EXPECT_EQ(dialogsAttribute(h.kitchenLabel, "APARTNAME"), CString("Whg. 1"));
    EXPECT_EQ(dialogsAttribute(h.bathLabel, "APARTNAME"), CString("Whg. 1"));
    EXPECT_EQ(dialogsAttribute(h.bathLabel, "RNAME"), CString("Bad"));
    navigator.DestroyWindow();
}

TEST_F(HousedeskBuildingDialogs, NavigatorRightClickEditsRoomDataAndHighlightFollowsTheBox)
{
    const tDialogsHouse h = dialogsHouse();
    CGebaeudeNavigatorDlg navigator;
    ASSERT_TRUE(navigator.Create(CGebaeudeNavigatorDlg::kTemplateId));
    auto* tree = static_cast<CTreeCtrl*>(navigator.GetDlgItem(CGebaeudeNavigatorDlg::kIdTree));

    // Selecting marks the record; switching highlighting off takes the mark away.
    ASSERT_TRUE(navigator.setControlValue("Baum", "EG\\1.01 Bad"));
    // The variable holds the handle of the marked record as text, so the room's id is converted in
    // the same way for the comparison.
    EXPECT_EQ(app::vars()->getString("GM_LASTMARKERHANDLE", 0), handleStringFromObjId(h.bath));
    ASSERT_TRUE(navigator.setControlValue("AuswahlHervorheben", "0"));
    EXPECT_EQ(navigator.m_highlight, 0);

    // Queued before the right click, which runs the dialog at once. The type stands before the
    // temperature because choosing "Bad" sets 24 degrees heating; in the other order the typed 26
    // would be overwritten. The cooling temperature is not typed and stays at the type's 24.
    answer("CDlgRoomData", {{"Nr", "1.11"}, {"Raumtyp", "Bad"}, {"Heiztemperatur", "26"}}, "OK");
    ASSERT_TRUE(navigator.pressButton("@rechtsklick"));
    tvxGTecRaumRecord bath;
    // Opened after the dialog, so that the stored record is read and not a state from before the
    // change.
    ASSERT_TRUE(bath.open(h.bath));
    EXPECT_EQ(bath.number, CString("1.11"));
    EXPECT_EQ(dialogsAttribute(h.bathLabel, "RNR"), CString("1.11"));
    EXPECT_EQ(dialogsAttribute(h.bathLabel, "TI"), CString("26°C"));
    EXPECT_EQ(dialogsAttribute(h.bathLabel, "TIKUEHL"), CString("24°C"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), CString("1.11 Bad"));

    // A room without a label: the dialog stays closed and takes no answer.
    answer("CDlgRoomData", {}, "OK");
    ASSERT_TRUE(navigator.setControlValue("Baum", "OG\\Schlafen"));
    ASSERT_TRUE(navigator.pressButton("@rechtsklick"));
    // The answer still waiting in the queue is the proof that no dialog was opened. It is then
    // removed, so that it cannot serve a later one.
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 1u);
    host::app::uiDriver().reset();

    // Clearing the structure: the page refreshed shows an empty tree.
    CGebaeudeStruktur::instance().clearAll();
    // UpdateData(FALSE) goes from the data to the controls; the tree is filled again from the
    // structure, which is now empty.
    navigator.UpdateData(FALSE);
    EXPECT_EQ(tree->GetCount(), 0u);
    navigator.DestroyWindow();
    // The static pointer is set while the page exists and has to be null once its window is
    // destroyed, or callers would reach a page that is gone.
    EXPECT_EQ(CGebaeudeNavigatorDlg::instance(), nullptr);
}

// ---- texts

TEST_F(HousedeskBuildingDialogs, EveryCaptionAndLabelIsTheSystemsOwnText)
{
    // The windows are just constructed, never created or run: their captions and control texts can
    // already be read in this state.
    CDlgRoomData roomData;
    CGebaeudeNordpfeilDlg north;
    CDlgDrawingMode mode;
    CDlgContourPoint point;
    CGebaeudeNavigatorDlg navigator;
    const struct {
        const CWnd* window;
        const char* control; // null: the window's caption
        const char* text;
    } rows[] = {
        {&roomData, nullptr, "Raumangaben"},
        {&roomData, "GruppeRaumangaben", "Raumangaben"},
        {&roomData, "NrText", "Nr."},
        {&roomData, "BezeichnungText", "Bezeichnung"},
        {&roomData, "RaumtypText", "Raumtyp"},
        {&roomData, "TemperaturText", "Heiz-/Kühltemperatur"},
        {&roomData, "WohnungText", "Wohnung"},
        {&roomData, "ListeLeeren", "x"},
        {&roomData, "GruppeErweitert", "Erweiterte Raumangaben"},
        {&roomData, "AbweichendeRaumhoehe", "abweichende Raumhöhe"},
        {&roomData, "mmText", "mm"},
        {&roomData, "NichtFuerLastberechnung",
         "Raum nicht für Heiz-/Kühllastberechnung verwenden, da bereits in anderem Geschoss "
         "berücksichtigt (Beispiel: Treppenhaus)."},
        {&roomData, "GruppeRaumbeschrifter", "Raumbeschrifter"},
        {&roomData, "RaumbeschrifterWaehlen", "..."},
        {&roomData, "OK", "OK"},
        {&roomData, "Abbrechen", "Abbrechen"},
        {&north, "Ueberschrift", "Nordrichtung einstellen"},
        {&north, "AltgradText", "Altgrad"},
        {&north, "Beschriftung1", "1"},
        {&north, "Beschriftung8", "8"},
        {&mode, "Zeichnungstyp", "Zeichnungstyp"},
        {&mode, "Nebeneinander", "Geschosse \"nebeneinander\""},
        {&mode, "NebeneinanderText",
         "Die einzelnen Geschoss-\nzeichnungen eines Gebäudes sind nebeneinander platziert."},
        {&mode, "Uebereinander", "Geschosse \"übereinander\""},
        {&mode, "UebereinanderText",
         "Die einzelnen Geschoss-\nzeichnungen sind in der korrekten "
         "Geschosshöhe  übereinander angeordnet."},
        {&point, nullptr, "Höhe am Konturpunkt"},
        {&point, "AbsoluteHoehe", "Absolute Höhe"},
        {&point, "RelativeHoehe", "Relative Höhe (über OKFB)"},
        {&point, "OK", "OK"},
        {&point, "Abbrechen", "Abbrechen"},
        {&navigator, "AuswahlHervorheben", "Auswahl hervorheben"},
        {&navigator, "AusschnittZoomen", "Ausschnitt zoomen"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const CWnd* control = row.control ? row.window->findControl(row.control) : row.window;
        // Fatal, because the pointer is used on the next line; the trace names the expected text
        // of the row that failed.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetWindowText(), CString(row.text));
    }
    // The ids the pages are known by.
    EXPECT_EQ(roomData.dialogName(), "CDlgRoomData");
    // The name a page is known by need not be its class name: the navigator answers to
    // "DlgGebaeudeTree". Such names and the numbers below are fixed here, so renaming a class must
    // not change them.
    EXPECT_EQ(navigator.dialogName(), "DlgGebaeudeTree");
    EXPECT_EQ(north.dialogName(), "DlgGebaeudeNordpfeil");
    EXPECT_EQ(mode.dialogName(), "DlgDrawingMode");
    EXPECT_EQ(CDlgRoomData::kTemplateId, 3020u);
    EXPECT_EQ(CGebaeudeNavigatorDlg::kTemplateId, 3019u);
    EXPECT_EQ(CGebaeudeNordpfeilDlg::kTemplateId, 3018u);
    EXPECT_EQ(CDlgContourPoint::kTemplateId, 3017u);
    EXPECT_EQ(CDlgDrawingMode::kTemplateId, 3022u);
}

} // namespace
} // namespace housedesk::building
