// Tests of control tables: controls declared from rows, and the bound members exchanged.
#include "platform/mfc/ControlTable.h"

#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mfc::ControlKind;

// Every kind of exchange, with range checks on three of the values and a text limit.
class CDlgTable : public CDialog {
public:
    // The ids tie rows, GetDlgItem and radioGroup together, so they must differ from one another.
    enum : int {
        kName = 101,
        kCount = 102,
        kLength = 103,
        kLong = 104,
        kFactor = 105,
        kScale = 106,
        kInsulated = 107,
        kLeft = 108,
        kRight = 109,
        kUp = 110,
        kDown = 111,
        kMaterial = 112,
        kMedium = 113,
        kSide = 114,
        kLayer = 115,
        kCaption = 116,
    };

    // The rows are declared in the constructor, so the controls can be found before the dialog is
    // opened. Filling the lists waits for OnInitDialog.
    CDlgTable() : CDialog(3999)
    {
        using D = CDlgTable;
        // A row gives id, name, kind and, where needed, a text, a flag that begins a radio group,
        // and the exchange with a member. The name is what findControl and setControlValue go by.
        // Numbers after the member are the lowest and highest value allowed, both included;
        // MaxChars limits the length of a text. The row order is also the order of exchange, so it
        // decides which bad value is reported first.
        m_controls.declare({
            {kCaption, "Ueberschrift", ControlKind::Static, "Rohrdaten"},
            {kName, "Name", ControlKind::Edit, mfc::exchange(DDX_Text, &D::name, mfc::MaxChars{4})},
            {-1, "AnzahlText", ControlKind::Static, "Anzahl"},
            {kCount, "Anzahl", ControlKind::Edit, mfc::exchange(DDX_Text, &D::count, 1, 10)},
            {kLength, "Laenge", ControlKind::Edit, mfc::exchange(DDX_Text, &D::length, 100, 3000)},
            {kLong, "Nummer", ControlKind::Edit, mfc::exchange(DDX_Text, &D::number)},
            {kFactor, "Faktor", ControlKind::Edit, mfc::exchange(DDX_Text, &D::factor, 0.5, 2.0)},
            {kScale, "Massstab", ControlKind::Edit, mfc::exchange(DDX_Text, &D::scale)},
            {kInsulated, "Daemmung", ControlKind::CheckBox, "Dämmung",
             mfc::exchange(DDX_Check, &D::insulated)},
            {kLeft, "Links", ControlKind::Radio, "links", true,
             mfc::exchange(DDX_Radio, &D::horizontal)},
            {kRight, "Rechts", ControlKind::Radio, "rechts"},
            // A radio after a radio begins a group only when its row says so.
            {kUp, "Oben", ControlKind::Radio, "oben", true, mfc::exchange(DDX_Radio, &D::vertical)},
            {kDown, "Unten", ControlKind::Radio, "unten"},
            {kMaterial, "Material", ControlKind::Combo, mfc::exchange(DDX_CBIndex, &D::material)},
            {kMedium, "Medium", ControlKind::Combo, mfc::exchange(DDX_CBString, &D::medium)},
            {kSide, "Seite", ControlKind::ListBox, mfc::exchange(DDX_LBIndex, &D::side)},
        });
        // A second call adds after the first, in its own order.
        m_controls.declare(
            {{kLayer, "Layer", ControlKind::ListBox, mfc::exchange(DDX_LBString, &D::layer)},
             {IDOK, "OK", ControlKind::Button, "OK"}});
    }

    // The lists have to be filled before the base call, which loads the bound members into the
    // controls. With an empty list, index 2 of material and the text of medium would have no entry
    // to select.
    BOOL OnInitDialog() override
    {
        // The cast is valid because the row with this id declares a Combo; changing the kind there
        // means changing the cast here.
        for (const char* m : {"Kupfer", "Stahl", "Kunststoff"})
            static_cast<CComboBox*>(GetDlgItem(kMaterial))->AddString(m);
        for (const char* m : {"Heizung", "Kaltwasser", "Warmwasser"})
            static_cast<CComboBox*>(GetDlgItem(kMedium))->AddString(m);
        for (const char* s : {"vorne", "hinten"})
            static_cast<CListBox*>(GetDlgItem(kSide))->AddString(s);
        for (const char* l : {"0", "ROHR", "ROHR_TEXT"})
            static_cast<CListBox*>(GetDlgItem(kLayer))->AddString(l);
        return CDialog::OnInitDialog();
    }

    // The name must belong to a declared control, since findControl gives null for others.
    std::string value(const char* control) const { return controlValue(*findControl(control)); }
    // One exchange as UpdateData runs it, without putting back what a failed one changed.
    void exchangeOnce(CDataExchange* dx) { DoDataExchange(dx); }

    CString name = "VL1";
    int count = 3;
    UINT length = 1200;
    long number = -70000;
    double factor = 1.25;
    float scale = 0.5f;
    int insulated = 1;
    // Radio members hold the position within their group, counted from 0, and not a control id: 1
    // stands for kRight here and for kDown in vertical.
    int horizontal = 1;
    int vertical = 0;
    int material = 2;
    // The start of an entry is enough to select it, as with "Warm" for "Warmwasser" in the loading
    // test.
    CString medium = "Kalt";
    int side = 1;
    CString layer = "ROHR_TEXT";

protected:
    // One call serves both directions; the CDataExchange says whether members are loaded or saved.
    void DoDataExchange(CDataExchange* dx) override { m_controls.exchange(dx); }

private:
    // The table holds on to this dialog, so that member pointers in the rows, such as &D::count,
    // are applied to its members.
    mfc::ControlTable<CDlgTable> m_controls{*this};
};

// A record a dialog edits, bound field by field.
struct RoomRecord {
    CString number = "1.01";
    double heating = 20.0;
};

// Declares its controls in one order and exchanges them in another, as a dialog whose DDX_ lines
// do not follow its controls; the variant without a height leaves that control out.
class CDlgOrdered : public CDialog {
public:
    enum : int { kNumber = 201, kHeight = 202, kCount = 203, kFactor = 204, kHeating = 205 };

    // The controls are declared as number, height, count, factor, heating. Without the height the
    // others keep their relative order.
    explicit CDlgOrdered(bool withHeight) : CDialog(3998)
    {
        using D = CDlgOrdered;
        // Two member pointers lead to a field: first the record in the dialog, then the field in
        // the record.
        m_controls.declare({{kNumber, "Nr", ControlKind::Edit,
                             mfc::exchange(DDX_Text, &D::room, &RoomRecord::number)}});
        if (withHeight)
            m_controls.declare({{kHeight, "Hoehe", ControlKind::Edit,
                                 mfc::exchange(DDX_Text, &D::height, 0, 5000)}});
        m_controls.declare({
            {kCount, "Anzahl", ControlKind::Edit, mfc::exchange(DDX_Text, &D::count, 1, 10)},
            {kFactor, "Faktor", ControlKind::Edit, mfc::exchange(DDX_Text, &D::factor, 0.5, 2.0)},
            {kHeating, "Heizen", ControlKind::Edit,
             mfc::exchange(DDX_Text, &D::room, &RoomRecord::heating)},
        });
        // The list names kHeight in both variants. An id without a declared control is passed
        // over, so one list is enough.
        m_controls.setExchangeOrder({kFactor, kHeating, kHeight, kCount, kNumber});
    }

    std::string value(const char* control) const { return controlValue(*findControl(control)); }
    void exchangeOnce(CDataExchange* dx) { DoDataExchange(dx); }

    RoomRecord room;
    // Without its control this member takes no part in the exchange and keeps 2500.
    int height = 2500;
    int count = 3;
    double factor = 1.25;

protected:
    void DoDataExchange(CDataExchange* dx) override { m_controls.exchange(dx); }

private:
    mfc::ControlTable<CDlgOrdered> m_controls{*this};
};

// Opens a table dialog and collects what the UI driver prints, so a test can count the messages of
// a refused save.
class ControlTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_printed.emplace_back(line); });
        m_dialog.OnInitDialog();
        // Drops whatever opening the dialog printed, so later lines come from the test itself.
        m_printed.clear();
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        // The printer captures this fixture and must be taken out before the fixture is destroyed.
        host::app::uiDriver().setPrinter(nullptr);
    }
    void set(const char* control, const char* value)
    {
        // A failed ASSERT leaves this helper but not the calling test, so the control's name is
        // added to the message.
        ASSERT_TRUE(m_dialog.setControlValue(control, value).ok()) << control;
    }

    CDlgTable m_dialog;
    std::vector<std::string> m_printed;
};

// Rows and controls are compared position by position. "Layer" and "OK" come last because they
// were added by the second declare call.
TEST(ControlTable, DeclaresTheRowsInTheirOrderAsTheTemplateWould)
{
    struct Expected {
        int id;
        const char* name;
        ControlKind kind;
        const char* text;
    };
    const Expected expected[] = {
        {CDlgTable::kCaption, "Ueberschrift", ControlKind::Static, "Rohrdaten"},
        {CDlgTable::kName, "Name", ControlKind::Edit, ""},
        {-1, "AnzahlText", ControlKind::Static, "Anzahl"},
        {CDlgTable::kCount, "Anzahl", ControlKind::Edit, ""},
        {CDlgTable::kLength, "Laenge", ControlKind::Edit, ""},
        {CDlgTable::kLong, "Nummer", ControlKind::Edit, ""},
        {CDlgTable::kFactor, "Faktor", ControlKind::Edit, ""},
        {CDlgTable::kScale, "Massstab", ControlKind::Edit, ""},
        {CDlgTable::kInsulated, "Daemmung", ControlKind::CheckBox, "Dämmung"},
        {CDlgTable::kLeft, "Links", ControlKind::Radio, "links"},
        {CDlgTable::kRight, "Rechts", ControlKind::Radio, "rechts"},
        {CDlgTable::kUp, "Oben", ControlKind::Radio, "oben"},
        {CDlgTable::kDown, "Unten", ControlKind::Radio, "unten"},
        {CDlgTable::kMaterial, "Material", ControlKind::Combo, ""},
        {CDlgTable::kMedium, "Medium", ControlKind::Combo, ""},
        {CDlgTable::kSide, "Seite", ControlKind::ListBox, ""},
        {CDlgTable::kLayer, "Layer", ControlKind::ListBox, ""},
        {IDOK, "OK", ControlKind::Button, "OK"},
    };
    // The dialog is never opened; the constructor alone must have made the controls.
    const CDlgTable dialog;
    const std::vector<CWnd*> controls = dialog.controls();
    // Must stop the test on a mismatch, because the loop below indexes the expected rows by the
    // number of controls.
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const mfc::ControlState& state = controls[i]->state();
        EXPECT_EQ(state.id, expected[i].id);
        EXPECT_EQ(state.name, expected[i].name);
        EXPECT_EQ(state.kind, expected[i].kind);
        EXPECT_EQ(state.text.str(), expected[i].text);
    }
    // "Oben" carries the group flag in its row. Without it the four radios would form one group,
    // and vertical would count from the wrong button.
    EXPECT_EQ(dialog.radioGroup(CDlgTable::kLeft),
              (std::vector<int>{CDlgTable::kLeft, CDlgTable::kRight}));
    EXPECT_EQ(dialog.radioGroup(CDlgTable::kUp),
              (std::vector<int>{CDlgTable::kUp, CDlgTable::kDown}));
}

// Setting up already loaded the initial values, so the members changed here show that UpdateData
// loads again. One index sets the whole radio group: horizontal 0 gives "Links" 1 and "Rechts" 0.
TEST_F(ControlTableTest, LoadingPutsEachBoundMemberIntoItsControl)
{
    m_dialog.count = 7;
    m_dialog.factor = 0.75;
    m_dialog.horizontal = 0;
    m_dialog.vertical = 1;
    m_dialog.material = 1;
    m_dialog.medium = "Warm";
    m_dialog.side = 0;
    m_dialog.layer = "ROHR";
    ASSERT_TRUE(m_dialog.UpdateData(FALSE));
    struct Case {
        const char* control;
        const char* expected;
    };
    // Control values are read back as text: 1 or 0 for check boxes and radios, the selected entry
    // for lists, and numbers without trailing zeros.
    const Case cases[] = {
        {"Name", "VL1"},
        {"Anzahl", "7"},
        {"Laenge", "1200"},
        {"Nummer", "-70000"},
        {"Faktor", "0.75"},
        {"Massstab", "0.5"},
        {"Daemmung", "1"},
        {"Links", "1"},
        {"Rechts", "0"},
        {"Oben", "0"},
        {"Unten", "1"},
        {"Material", "Stahl"},
        {"Medium", "Warmwasser"},
        {"Seite", "vorne"},
        {"Layer", "ROHR"},
        // Controls without a member keep their text.
        {"Ueberschrift", "Rohrdaten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(m_dialog.value(c.control), c.expected);
    }
}

// The values 10 and 100 sit right on their limits and are accepted. "2,0" is typed with a decimal
// comma and still saved as 2.0.
TEST_F(ControlTableTest, SavingReadsEachBoundControlIntoItsMember)
{
    set("Name", "RL2");
    set("Anzahl", "10");
    set("Laenge", "100");
    set("Nummer", "123456");
    set("Faktor", "2,0");
    set("Massstab", "0.25");
    set("Daemmung", "0");
    set("Rechts", "1");
    set("Unten", "1");
    set("Material", "Kupfer");
    set("Medium", "Heizung");
    set("Seite", "hinten");
    set("Layer", "0");
    ASSERT_TRUE(m_dialog.UpdateData(TRUE));
    EXPECT_EQ(m_dialog.name, "RL2");
    EXPECT_EQ(m_dialog.count, 10);
    EXPECT_EQ(m_dialog.length, 100u);
    EXPECT_EQ(m_dialog.number, 123456L);
    EXPECT_DOUBLE_EQ(m_dialog.factor, 2.0);
    EXPECT_FLOAT_EQ(m_dialog.scale, 0.25f);
    EXPECT_EQ(m_dialog.insulated, 0);
    // Saving turns the pressed button back into its position in the group, and list selections
    // bound by index into the index of the entry.
    EXPECT_EQ(m_dialog.horizontal, 1);
    EXPECT_EQ(m_dialog.vertical, 1);
    EXPECT_EQ(m_dialog.material, 0);
    EXPECT_EQ(m_dialog.medium, "Heizung");
    EXPECT_EQ(m_dialog.side, 1);
    EXPECT_EQ(m_dialog.layer, "0");
    // A successful save prints no message.
    EXPECT_TRUE(m_printed.empty());
}

TEST_F(ControlTableTest, AFailedCheckTellsTheFirstFailureStopsTheRestAndKeepsTheMembers)
{
    struct Case {
        const char* name;
        // Control names and the values typed into them, applied in this order before the save.
        std::vector<std::pair<const char*, const char*>> values;
        const char* message; // empty when the save succeeds
    };
    const Case cases[] = {
        {"text at its limit", {{"Name", "VL12"}}, ""},
        {"text above its limit", {{"Name", "VL123"}}, "Geben Sie höchstens 4 Zeichen ein."},
        {"int at its lowest", {{"Anzahl", "1"}}, ""},
        {"int below its lowest",
         {{"Anzahl", "0"}},
         "Geben Sie eine ganze Zahl zwischen 1 und 10 ein."},
        {"int above its highest",
         {{"Anzahl", "11"}},
         "Geben Sie eine ganze Zahl zwischen 1 und 10 ein."},
        {"unsigned at its highest", {{"Laenge", "3000"}}, ""},
        {"unsigned above its highest",
         {{"Laenge", "3001"}},
         "Geben Sie eine ganze Zahl zwischen 100 und 3000 ein."},
        {"double below its lowest",
         {{"Faktor", "0,49"}},
         "Geben Sie eine Zahl zwischen 0.5 und 2 ein."},
        {"no number", {{"Nummer", "12a"}}, "Geben Sie eine ganze Zahl ein."},
        // Two refused values: the row declared first is the one the user is told about.
        {"the earlier range is told",
         {{"Faktor", "5"}, {"Anzahl", "50"}},
         "Geben Sie eine ganze Zahl zwischen 1 und 10 ein."},
        {"the earlier number is told",
         {{"Faktor", "5"}, {"Nummer", "x"}},
         "Geben Sie eine ganze Zahl ein."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each row, since a refused value would stay in its control and spoil the
        // next one. The printer set by the fixture still collects the messages.
        CDlgTable dialog;
        dialog.OnInitDialog();
        m_printed.clear();
        // Rows before and after the refused one are changed too.
        ASSERT_TRUE(dialog.setControlValue("Daemmung", "0").ok());
        ASSERT_TRUE(dialog.setControlValue("Layer", "0").ok());
        // The order of typing has no influence: in the last two rows "Faktor" is set first, yet
        // the message is for the control declared earlier.
        for (const auto& [control, value] : c.values)
            ASSERT_TRUE(dialog.setControlValue(control, value).ok());
        const bool saved = dialog.UpdateData(TRUE) != FALSE;
        // An empty expected message stands for a save that must succeed.
        EXPECT_EQ(saved, *c.message == '\0');
        if (saved) {
            EXPECT_TRUE(m_printed.empty());
            // "Layer" is the last bound row, so its new value shows that the exchange ran to the
            // end.
            EXPECT_EQ(dialog.layer, "0");
            continue;
        }
        // One message, for the first refused row; every member keeps its value.
        ASSERT_EQ(m_printed.size(), 1u);
        // Looks for the message within the line, which leaves room for other text around it.
        EXPECT_NE(m_printed[0].find(c.message), std::string::npos) << m_printed[0];
        // UpdateData undoes a failed save as a whole, so rows already saved before the refusal
        // return to their old values as well.
        EXPECT_EQ(dialog.name, "VL1");
        EXPECT_EQ(dialog.count, 3);
        EXPECT_EQ(dialog.length, 1200u);
        EXPECT_EQ(dialog.number, -70000L);
        EXPECT_DOUBLE_EQ(dialog.factor, 1.25);
        EXPECT_EQ(dialog.insulated, 1);
        EXPECT_EQ(dialog.layer, "ROHR_TEXT");
    }
}

TEST_F(ControlTableTest, AFailedRowStopsTheRowsAfterIt)
{
    set("Name", "RL2");
    set("Faktor", "7");
    set("Daemmung", "0");
    // An exchange made by hand shows the state between the refusal and the undo, which UpdateData
    // does not let a caller see. TRUE means saving.
    CDataExchange dx(&m_dialog, TRUE);
    m_dialog.exchangeOnce(&dx);
    EXPECT_TRUE(dx.failed());
    // The rows before the refused one were saved, the ones after it not.
    EXPECT_EQ(m_dialog.name, "RL2");
    // The value is stored before its range is checked, so the refused 7 stands in the member until
    // the undo.
    EXPECT_DOUBLE_EQ(m_dialog.factor, 7.0);
    // The check box was cleared, but its row follows the factor and was not reached.
    EXPECT_EQ(m_dialog.insulated, 1);
    // The exchange remembers the old values of the members it wrote, the refused one included, and
    // puts them back.
    dx.undo();
    EXPECT_EQ(m_dialog.name, "VL1");
    EXPECT_DOUBLE_EQ(m_dialog.factor, 1.25);
}

// Goes through loading and saving for both variants with one exchange order, so the missing height
// must not disturb its neighbours.
TEST_F(ControlTableTest, ExchangesRecordFieldsAndMembersInTheOrderSet)
{
    for (const bool withHeight : {true, false}) {
        SCOPED_TRACE(withHeight ? "with height" : "without height");
        CDlgOrdered dialog(withHeight);
        // Differs from the record's defaults, so the loaded text must come from this record.
        dialog.room = {"2.14", 22.5};
        ASSERT_TRUE(dialog.UpdateData(FALSE));
        EXPECT_EQ(dialog.value("Nr"), "2.14");
        EXPECT_EQ(dialog.value("Heizen"), "22.5");
        EXPECT_EQ(dialog.value("Anzahl"), "3");
        EXPECT_EQ(dialog.value("Faktor"), "1.25");
        if (withHeight) {
            EXPECT_EQ(dialog.value("Hoehe"), "2500");
        } else {
            EXPECT_EQ(dialog.findControl("Hoehe"), nullptr);
        }

        ASSERT_TRUE(dialog.setControlValue("Nr", "0.07").ok());
        ASSERT_TRUE(dialog.setControlValue("Heizen", "18").ok());
        ASSERT_TRUE(dialog.setControlValue("Anzahl", "10").ok());
        // Lies on the lower limit of 0.5 and uses a decimal comma; the height of 0 below sits on
        // its lower limit too.
        ASSERT_TRUE(dialog.setControlValue("Faktor", "0,5").ok());
        if (withHeight) {
            ASSERT_TRUE(dialog.setControlValue("Hoehe", "0").ok());
        }
        ASSERT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_EQ(dialog.room.number, "0.07");
        EXPECT_DOUBLE_EQ(dialog.room.heating, 18.0);
        EXPECT_EQ(dialog.count, 10);
        EXPECT_DOUBLE_EQ(dialog.factor, 0.5);
        // The member follows its control when there is one; otherwise the initial 2500 remains.
        EXPECT_EQ(dialog.height, withHeight ? 0 : 2500);
    }
    EXPECT_TRUE(m_printed.empty());
}

TEST_F(ControlTableTest, TheExchangeOrderDecidesWhichRefusedValueIsTold)
{
    struct Case {
        const char* name;
        bool withHeight;
        std::vector<std::pair<const char*, const char*>> values;
        const char* message;
    };
    const Case cases[] = {
        // The count is declared before the factor but exchanged after it.
        {"factor before count",
         true,
         {{"Anzahl", "50"}, {"Faktor", "5"}},
         "Geben Sie eine Zahl zwischen 0.5 und 2 ein."},
        {"height before count",
         true,
         {{"Anzahl", "50"}, {"Hoehe", "9999"}},
         "Geben Sie eine ganze Zahl zwischen 0 und 5000 ein."},
        // Without its height the variant goes on to the next in the order.
        {"no height: count",
         false,
         {{"Anzahl", "50"}},
         "Geben Sie eine ganze Zahl zwischen 1 und 10 ein."},
    };
    // The exchange runs factor, heating, height, count, number. In the first row the factor 5 is
    // therefore met before the count 50, and in the second the height 9999 is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgOrdered dialog(c.withHeight);
        // Fills the edits from the members, which are all in range, so that a refusal can come
        // just from the values the row sets. The dialog has no lists, so it needs no OnInitDialog.
        dialog.UpdateData(FALSE);
        m_printed.clear();
        for (const auto& [control, value] : c.values)
            ASSERT_TRUE(dialog.setControlValue(control, value).ok());
        EXPECT_FALSE(dialog.UpdateData(TRUE));
        ASSERT_EQ(m_printed.size(), 1u);
        EXPECT_NE(m_printed[0].find(c.message), std::string::npos) << m_printed[0];
    }
}

// Runs a single save by hand to see how far it got. With the count at 0, below its lowest value of
// 1, factor, heating and height have been exchanged and the number has not.
TEST_F(ControlTableTest, ARefusedRowInTheOrderStopsTheRowsAfterItInTheOrder)
{
    CDlgOrdered dialog(true);
    dialog.UpdateData(FALSE);
    ASSERT_TRUE(dialog.setControlValue("Nr", "9.99").ok());
    ASSERT_TRUE(dialog.setControlValue("Anzahl", "0").ok());
    // A factor of 2 is the highest value allowed, so it passes and the count is the first to be
    // refused.
    ASSERT_TRUE(dialog.setControlValue("Faktor", "2").ok());
    ASSERT_TRUE(dialog.setControlValue("Heizen", "19").ok());
    CDataExchange dx(&dialog, TRUE);
    dialog.exchangeOnce(&dx);
    EXPECT_TRUE(dx.failed());
    // Factor and heating come before the refused count, the number after it, although the
    // number is declared first.
    EXPECT_DOUBLE_EQ(dialog.factor, 2.0);
    EXPECT_DOUBLE_EQ(dialog.room.heating, 19.0);
    // The refused 0 was already stored, as with the factor in the test of the other dialog.
    EXPECT_EQ(dialog.count, 0);
    // "9.99" still waits in the control; the record keeps its default.
    EXPECT_EQ(dialog.room.number, "1.01");
    // Restores dialog members and record fields alike. The number needs no undo because it was
    // never written.
    dx.undo();
    EXPECT_DOUBLE_EQ(dialog.factor, 1.25);
    EXPECT_DOUBLE_EQ(dialog.room.heating, 20.0);
    EXPECT_EQ(dialog.count, 3);
}

} // namespace
