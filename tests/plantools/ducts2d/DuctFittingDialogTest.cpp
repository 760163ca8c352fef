// Tests of the fitting dialog run headless with queued answers: masks, the dependent values, the
// orientation swap, the T-piece forms and counterflow, the checks on OK and the two aids.
#include "plantools/ducts2d/CDlgKanalbauteile.h"
#include "platform/host/app/UiDriver.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// The dialogs run without a user: a test queues its answers first, then calls DoModal(), which
// works through them in order. Results are read from the parameter struct, the controls and
// m_messages, where the texts shown to the user collect.
class DuctFittingDialog : public DuctTestHost {
protected:
    DuctFittingDialog() : DuctTestHost("ducts2d_fitting_dialog") {}

    void SetUp() override
    {
        // A fatal failure in the base set-up ends this one too, so no test body runs on a
        // half-built host.
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        // The driver is shared by the tests of the process; an answer left over from an earlier
        // one would be taken by the next dialog.
        host::app::uiDriver().reset();
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        DuctTestHost::TearDown();
    }

    // An answer fills its controls and then presses its button; with "-" the dialog stays open for
    // the next answer. The controls Wert1 to Wert9 count from one, so Wert2 is values[1].
    static void answer(const std::string& dialog, const std::string& button,
                       std::vector<std::pair<std::string, std::string>> controls = {})
    {
        host::app::uiDriver().queueDialogAnswer(
            host::app::DialogAnswer{dialog, std::move(controls), button});
    }

    // A rectangular bend as the duct command offers it.
    static Kanal2d::tFittingParams fittingBend()
    {
        Kanal2d::tFittingParams p;
        p.title = "Bogen";
        // The colons separate nine labels, one for each value; an empty label marks a field that
        // this fitting does not use, here the first and the fourth.
        p.labels = ":a:b::d:e:f:r:w";
        p.orientations = "LOUR";
        p.images = {"BA_LINKS", "BA_OBEN", "BA_UNTEN", "BA_RECHTS"};
        // Bits 0 to 6 stand for the first seven fields, bits 8 and 9 for the last two. 0x376 has
        // bits 1, 2, 4, 5, 6, 8 and 9 set, which enables a, b, d, e, f, r and w. The required mask
        // 0x316 lacks bits 5 and 6, so e and f may be zero.
        p.shownMask = 0x376;
        p.requiredMask = 0x316;
        p.values = {0, 300, 500, 0, 500, 50, 50, 100, 90};
        return p;
    }

    static Kanal2d::tFittingParams fittingTee()
    {
        Kanal2d::tFittingParams p;
        p.title = "T-Stück";
        p.labels = "l:a:b:d:h:m:n";
        p.orientations = "LOUR";
        p.images = {"TG_LINKS", "TG_OBEN", "TG_UNTEN", "TG_RECHTS"};
        // Seven labels, seven bits: the fields are all shown, and none may be zero.
        p.shownMask = p.requiredMask = 0x7f;
        p.variant = 1;
        p.values = {600, 300, 500, 500, 500, 50, 50, 0, 0};
        return p;
    }
};

TEST_F(DuctFittingDialog, MasksEnableFieldsAndRefuseZerosWhereRequired)
{
    Kanal2d::tFittingParams p = fittingBend();
    // The first two answers each leave a required field at zero, so OK is refused with one message
    // apiece. The third types the angle alone: the 250 typed earlier has to survive the refusal.
    answer("DlgKanalbauteile", "OK", {{"Wert2", "0"}});
    answer("DlgKanalbauteile", "OK", {{"Wert2", "250"}, {"Wert9", "0"}});
    answer("DlgKanalbauteile", "OK", {{"Wert9", "45"}});
    CDlgKanalbauteile dialog(nullptr, &p);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    for (int i = 0; i < 9; ++i) {
        // These indices are the fields that shownMask of the bend switches on; 0 and 3 stay
        // disabled.
        const bool enabled = i == 1 || i == 2 || i == 4 || i == 5 || i == 6 || i == 7 || i == 8;
        EXPECT_EQ(dialog.GetDlgItem(CDlgKanalbauteile::kFirstValue + i)->IsWindowEnabled() != 0,
                  enabled)
            << i;
    }
    EXPECT_EQ(m_messages,
              (std::vector<std::string>{"Ungültiges Kanalmaß!", "Ungültiges Kanalmaß!"}));
    EXPECT_DOUBLE_EQ(p.values[1], 250);
    EXPECT_DOUBLE_EQ(p.values[8], 45);
    EXPECT_EQ(dialog.GetWindowText(), "Bogen");
    EXPECT_EQ(dialog.GetDlgItem(CDlgKanalbauteile::kFirstLabel + 1)->GetWindowText(), "a");
    EXPECT_EQ(dialog.GetDlgItem(CDlgKanalbauteile::kFirstLabel)->GetWindowText(), "");
    EXPECT_FALSE(dialog.GetDlgItem(CDlgKanalbauteile::kFittingDimensions)->IsWindowVisible());
}

TEST_F(DuctFittingDialog, TurningABendOutOfThePlaneSwapsItsHeightAndWidth)
{
    Kanal2d::tFittingParams p = fittingBend();
    // d starts at 400, unlike b, so that the check below can tell a d set from the new b from one
    // left alone.
    p.values[4] = 400;
    // Going through R first shows that L to R swaps nothing. If it did, the second turn would swap
    // a and b back to 300 and 500.
    answer("DlgKanalbauteile", "-", {{"Rechts", "1"}});
    answer("DlgKanalbauteile", "-", {{"Oben", "1"}});
    answer("DlgKanalbauteile", "OK");
    CDlgKanalbauteile dialog(nullptr, &p);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // L to R: the same axis, nothing swapped; R to O: a and b swap, d follows the new b.
    EXPECT_DOUBLE_EQ(p.values[1], 500);
    EXPECT_DOUBLE_EQ(p.values[2], 300);
    EXPECT_DOUBLE_EQ(p.values[4], 300);
    // The chosen letter is written over the first place, and the other three keep theirs.
    EXPECT_EQ(p.orientations, "OOUR");
    EXPECT_EQ(dialog.m_orientation, 1);
}

TEST_F(DuctFittingDialog, DependentValuesFollowTheEditedField)
{
    {
        // A straight T-piece: a branch width not below the length lengthens the piece.
        Kanal2d::tFittingParams p = fittingTee();
        // 700 is not below the length of 600, so the length grows to 800. The offset n is worked
        // out from the old length and is not redone: with 800 it would be 50 instead of -50.
        answer("DlgKanalbauteile", "-", {{"Wert5", "700"}});
        answer("DlgKanalbauteile", "-", {{"Wert3", "400"}});
        answer("DlgKanalbauteile", "OK");
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(p.values[0], 800);
        EXPECT_DOUBLE_EQ(p.values[6], -50); // (600 - 700) / 2, before the length grew
        EXPECT_DOUBLE_EQ(p.values[5], 150); // |400 - 500| + 50
    }
    {
        Kanal2d::tFittingParams p;
        p.title = "Hosenstück";
        p.orientations = "LR";
        p.shownMask = 0x7f;
        p.values = {500, 300, 1000, 500, 500, 0, 50, 0, 0};
        // The outlets are edited one at a time. After this one the formula gives (1000 - (400 +
        // 500 + 50)) / 2 = 25, after the next one 75.
        answer("DlgKanalbauteile", "-", {{"Wert4", "400"}});
        answer("DlgKanalbauteile", "OK", {{"Wert5", "400"}});
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // Each outlet edited: the sides move in by (1000 - (400 + 400 + 50)) / 2.
        EXPECT_DOUBLE_EQ(p.values[5], 75);
    }
    {
        Kanal2d::tFittingParams p;
        p.title = "Übergang";
        p.orientations = "LR";
        p.shownMask = 0x3f;
        p.values = {500, 300, 500, 300, 500, 0, 0, 0, 0};
        answer("DlgKanalbauteile", "OK", {{"Wert5", "300"}});
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // Half the difference of the widths, outlet less inlet: (300 - 500) / 2.
        EXPECT_DOUBLE_EQ(p.values[5], -100);
        EXPECT_TRUE(dialog.GetDlgItem(CDlgKanalbauteile::kFittingDimensions)->IsWindowVisible());
    }
}

// A transition's side offset follows the widths it is computed from; a height or a lead typed
// after it keeps what the user typed.
TEST_F(DuctFittingDialog, ATransitionsSideOffsetFollowsOnlyTheWidths)
{
    struct Case {
        const char* title;
        const char* labels;
        // The edits are kept in the order of typing, since that order decides whether the computed
        // offset or the typed one remains.
        std::vector<std::pair<std::string, std::string>> typed;
        double offset;
    };
    // The offset is half of outlet width less inlet width: (200 - 300) / 2 = -50 for the round
    // case, (300 - 400) / 2 = -50 for the rectangular one. Between the shapes d stays 250, so
    // typing b = 400 gives (250 - 400) / 2 = -75 and replaces the typed -40.
    const Case cases[] = {
        // Round: d1 300 and d2 200 give -50; the lead f typed after e keeps e.
        {"Übergang, rund", "l:d1:d2:::e:f::", {{"Wert2", "300"}, {"Wert3", "200"}}, -50},
        {"Übergang, rund",
         "l:d1:d2:::e:f::",
         {{"Wert2", "300"}, {"Wert3", "200"}, {"Wert6", "-30"}, {"Wert7", "80"}},
         -30},
        // Rectangular: b 400 and d 300 give -50; the heights a and c typed after e keep e.
        {"Übergang", "l:a:b:c:d:e:::", {{"Wert3", "400"}, {"Wert5", "300"}}, -50},
        {"Übergang", "l:a:b:c:d:e:::", {{"Wert6", "-20"}, {"Wert2", "250"}, {"Wert4", "200"}}, -20},
        // Between the shapes: a typed after e keeps it; b typed after it sets it anew.
        {"Übergang auf Rund", "l:a:b::d:e:::", {{"Wert6", "-40"}, {"Wert2", "200"}}, -40},
        {"Übergang auf Rund", "l:a:b::d:e:::", {{"Wert6", "-40"}, {"Wert3", "400"}}, -75},
    };
    for (const Case& c : cases) {
        // Titles repeat among the cases, so the last control typed is added to tell them apart.
        SCOPED_TRACE(std::string(c.title) + " " + c.typed.back().first);
        Kanal2d::tFittingParams p;
        p.title = c.title;
        p.labels = c.labels;
        p.orientations = "LR";
        p.shownMask = 0x7f;
        p.values = {500, 300, 500, 300, 250, 0, 50, 0, 0};
        // One answer for each edit lets the dialog handle the fields one after another, as with a
        // user.
        for (const auto& typed : c.typed)
            answer("DlgKanalbauteile", "-", {typed});
        answer("DlgKanalbauteile", "OK");
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(p.values[5], c.offset);
    }
}

TEST_F(DuctFittingDialog, GeometryChecksKeepTheDialogOpen)
{
    {
        Kanal2d::tFittingParams p;
        p.title = "Übergang";
        p.orientations = "LR";
        p.shownMask = 0x3f;
        p.values = {200, 300, 500, 300, 500, 0, 150, 0, 0};
        // Neither answer types anything. The first OK is refused, but the dialog sets the length
        // to 300 itself, and so the second OK goes through.
        answer("DlgKanalbauteile", "OK");
        answer("DlgKanalbauteile", "OK");
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(m_messages,
                  std::vector<std::string>{"Die Länge ist für den Übergang nicht ausreichend."});
        EXPECT_DOUBLE_EQ(p.values[0], 300);
    }
    // Messages pile up over the whole test, so each block starts with an empty list.
    m_messages.clear();
    {
        // A reducing bend of 30 degrees whose outlet grows cannot be built.
        Kanal2d::tFittingParams p = fittingBend();
        p.values = {0, 300, 300, 0, 600, 50, 50, 100, 30};
        answer("DlgKanalbauteile", "OK");
        // The refused dialog is still open and needs an answer that closes it.
        answer("DlgKanalbauteile", "Cancel");
        CDlgKanalbauteile dialog(nullptr, &p);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].starts_with("Übergangsbogen/-winkel"));
    }
    m_messages.clear();
    {
        Kanal2d::tFittingParams p = fittingTee();
        // A length of 500 equals the branch width h and is refused. Typing the length does not
        // lengthen the piece, whereas typing the branch width does.
        answer("DlgKanalbauteile", "OK", {{"Wert1", "500"}});
        answer("DlgKanalbauteile", "OK", {{"Gegenstromlage", "1"}, {"Wert1", "600"}});
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(m_messages, std::vector<std::string>{"Bauteillänge nicht ausreichend."});
        // Counterflow counts as a fifth position, after 0 to 3 for the letters of "LOUR".
        EXPECT_EQ(dialog.m_orientation, 4);
    }
}

TEST_F(DuctFittingDialog, InsertionModeHidesTheChoicesOfATee)
{
    // Defined before the dialog is built, as the controls depend on it. The dialog is then
    // cancelled, because just the state of its controls matters here.
    define("KANAL2D_EINBAUEN", 1, 0);
    Kanal2d::tFittingParams p = fittingTee();
    answer("DlgKanalbauteile", "Cancel");
    CDlgKanalbauteile dialog(nullptr, &p);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    for (int id : {CDlgKanalbauteile::kLeft, CDlgKanalbauteile::kUp, CDlgKanalbauteile::kDown,
                   CDlgKanalbauteile::kRight, CDlgKanalbauteile::kCounterflow,
                   CDlgKanalbauteile::kTeeStraight, CDlgKanalbauteile::kTeeOblique})
        EXPECT_FALSE(dialog.GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_TRUE(dialog.GetDlgItem(CDlgKanalbauteile::kInsertNote)->IsWindowVisible());
    // The tee's mask shows this field, so it is insertion mode that locks it.
    EXPECT_FALSE(dialog.GetDlgItem(CDlgKanalbauteile::kFirstValue + 1)->IsWindowEnabled());
}

TEST_F(DuctFittingDialog, TheAidsFillLengthsAndSizes)
{
    Kanal2d::tFittingParams p;
    p.title = "@Dialog-Titel@Etage";
    p.orientations = "LOUR";
    p.shownMask = 0x37;
    p.values = {1000, 300, 500, 0, 400, 200, 0, 0, 0};
    // The queue follows the nesting: the length button opens the second dialog, whose answer comes
    // next, and then the outer dialog gets its OK.
    answer("DlgKanalbauteile", "Laenge");
    answer("DlgDimEtage", "OK");
    answer("DlgKanalbauteile", "OK");
    {
        CDlgKanalbauteile dialog(nullptr, &p);
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_DOUBLE_EQ(p.values[0], 465);

    // Without a material file the dimensioning aid gives no sizes: the fields keep theirs.
    Kanal2d::tFittingParams t;
    t.title = "Übergang";
    t.orientations = "LR";
    t.shownMask = 0x3f;
    // The outlet is 200 x 400 against an inlet of 300 x 500, so sizes copied from the inlet would
    // be noticed below.
    t.values = {500, 300, 500, 200, 400, -50, -100, 0, 0};
    answer("DlgKanalbauteile", "Dimensionierung");
    answer("DlgDimHelp", "OK");
    answer("DlgKanalbauteile", "OK");
    CDlgKanalbauteile dialog(nullptr, &t);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(t.values[3], 200);
    EXPECT_DOUBLE_EQ(t.values[4], 400);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Materialdatei konnte nicht geladen werden!"});
}

} // namespace
