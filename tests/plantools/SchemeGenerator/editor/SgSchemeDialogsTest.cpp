// The scheme generator's small dialogs, each run as a user runs it (answered by its caption) with
// OK and with Cancel: copies of storeys and strands, storey and strand options, pipe sections,
// strand material, scheme options and the symbol property dialogs.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/SchemeGenerator/editor/CDlgSgCopy.h"
#include "plantools/SchemeGenerator/editor/CDlgSgOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSection.h"
#include "plantools/SchemeGenerator/editor/CDlgSgStoreyOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgStrangOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbolProps.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"
#include "plantools/roof/CQxUiModule.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageWindow.h"
#include "platform/namedvalues/CQxRnAbwasser.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using SgDialogControls = std::vector<std::pair<std::string, std::string>>;

// Queues one reply: the caption of the dialog it is meant for, the controls to set with their new
// values, and the button to press. It has to run before DoModal, which takes the replies in the
// order they were queued. A dialog that stays open after a button needs a further reply to close
// it, for example a refused "OK" followed by "Cancel".
void sgDialogAnswer(const std::string& dialog, SgDialogControls controls, const std::string& button)
{
    host::app::uiDriver().queueDialogAnswer({dialog, std::move(controls), button});
}

// Builds the scheme the tests start from: the trade first, then the strands, then the storeys,
// each added behind the previous one. sgDialogScheme(CSgFiler::kHeating, 2, 2) gives strands 0 and
// 1 on storeys 0 and 1. Several tests count on the modified flag still being 0 afterwards.
CSgFiler sgDialogScheme(int trade, int strands, int storeys)
{
    CSgFiler document;
    document.newScheme(trade);
    for (int strand = 0; strand < strands; ++strand)
        document.insertStrang(strand);
    for (int storey = 0; storey < storeys; ++storey) {
        document.insertStorey(storey);
        // This height is the limit for the floor build-up in the storey options: 120 passes
        // against 2800, 3000 is refused.
        document.getStorey(storey).Height = 2800;
    }
    return document;
}

// Turns the whole scheme into its saved text, so that one comparison before and after a cancelled
// dialog covers every field that is saved. A field that saveToString leaves out would go
// unnoticed, and the tests check the modified flag separately.
CString sgDialogText(const CSgFiler& document)
{
    CString text;
    document.saveToString(text);
    return text;
}

// The waste-water calculation module with two line types; it stays published for the process
// because the facade keeps a module once found.
class SgDialogWasteWater : public CQxRnAbwasser {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return CString(); }
    // Puts both arguments into the name, so kind 1 with index 4 reads "Material 1/4" and a
    // mixed-up argument would show.
    CString getMaterialName(int kind, int index) override
    {
        CString name;
        name.Format("Material %d/%d", kind, index);
        return name;
    }
    // Stands in for the user's choice of a material: it records what the dialog handed over, then
    // reports nextChoice through index. The tests leave the return value at 1, with which the
    // dialog takes the choice over.
    int chooseMaterial(CWnd*, int rigid, int& index, const CString& list) override
    {
        // index is both input and output, so the proposal has to be saved before the choice
        // overwrites it below.
        proposed = index;
        rigidAsked = rigid;
        listSeen = list;
        index = nextChoice;
        return answer;
    }
    // The position in this list matters: "Sammelleitung" stands at index 1, the number the sewer
    // test expects in Sewerage[0].
    std::vector<CString> getLineTypes() override { return {"Fallleitung", "Sammelleitung"}; }
    // Knows values for one line type only; for another name it returns false and leaves the three
    // outputs untouched. The values 2, 3 and 4 differ from each other so that a swapped pair would
    // show in Sewerage[1] to Sewerage[3].
    bool getLineTypeValues(const CString& name, int& second, int& third, int& fourth) override
    {
        if (name != "Sammelleitung")
            return false;
        second = 2;
        third = 3;
        fourth = 4;
        return true;
    }

    // Starts at a number no test proposes, so a value of -99 after a dialog means that
    // chooseMaterial was not called.
    int proposed = -99;
    int rigidAsked = -1;
    CString listSeen;
    // The material the next chooseMaterial call reports; -1 stands for no material. A test sets it
    // before it runs the dialog.
    int nextChoice = 0;
    int answer = 1;
};

// Publishes the module under the key by which it is looked up, and hands it to the test so that it
// can set the choice and read the record. The store holds a bare pointer, so the object is static
// and outlives each test. Its fields therefore keep their values from one test to the next, while
// a repeated call publishes the same address again.
SgDialogWasteWater& sgDialogWasteWater()
{
    static SgDialogWasteWater module;
    NamedValueStore::instance().setPointer("QXRNABWASSER_PTR", &module);
    return module;
}

// The dialog driver and the place being edited in the pipe section dialog are shared by the whole
// process, so the fixture puts them back around each test. Without that, a reply or a position
// left by one test would steer the dialogs of the next.
class SgSchemeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::uiDriver().reset();
        // With no position stored here, a test has to name its section itself, by setStrand or by
        // setting the position.
        CDlgSchemeGenerator::sectionEditPosition().reset();
        CDlgSchemeGenerator::sectionEditLine() = 1;
    }
    void TearDown() override
    {
        // A reply left over means that a dialog closed earlier than the test assumed or did not
        // open at all. The count has to be read before the reset below, and EXPECT is used so that
        // the resets still run when it fails.
        EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u) << "an answer was not used";
        host::app::uiDriver().reset();
        CDlgSchemeGenerator::sectionEditPosition().reset();
    }
};

} // namespace

// Runs the storey copy once with Cancel and once with "Kopieren". The scheme differs from an empty
// one in two places, a symbol on strand 1 and a routing on strand 0, so the copy has to carry more
// than the strand named in setSource.
TEST_F(SgSchemeDialogTest, CopyStoreyMakesTheMissingStoreysAndFillsTheTargets)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 2, 2);
    // The position reads storey, strand, side, slot. getSymbol is used to place a symbol, while
    // findSymbolAt further down only looks for one and gives nullptr where there is none.
    document.getSymbol(SG::tSymbolPos(0, 1, 0, 0)).setBlockName("H_701");
    document.getStrang(0, 0).PipesPos[0] = 2;
    // Taken after the symbol and the routing are set, so that it is the exact state Cancel must
    // leave behind.
    const CString before = sgDialogText(document);

    CDlgSgCopyStorey cancelled(&document, nullptr);
    cancelled.setSource(0, 1);
    sgDialogAnswer("Geschoss kopieren", {{"Anzahl", "2"}}, "Cancel");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(sgDialogText(document), before);

    // Storey 0 into target 3 with two copies: storeys 2, 3 and 4 are made, 3 and 4 filled.
    CString target, shortName;
    // Storey 3 does not exist yet, so its caption in the target list is its default name; asking
    // the document for it keeps the test free of a hard-coded caption.
    document.getDefaultStoreyNames(3, target, shortName);
    CDlgSgCopyStorey dialog(&document, nullptr);
    dialog.setSource(0, 1);
    sgDialogAnswer("Geschoss kopieren", {{"Anzahl", "2"}, {"Ziel", target.str()}}, "Kopieren");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The targets are 3 and 4, so the two storeys present grow to five; storey 2 is made only to
    // close the gap and stays without symbols.
    ASSERT_EQ(document.getStoreyCount(), 5);
    EXPECT_EQ(document.storey(2).strands[1].sides[0].symbols.GetSize(), 0);
    for (int storey : {3, 4}) {
        ASSERT_NE(document.findSymbolAt(SG::tSymbolPos(storey, 1, 0, 0)), nullptr) << storey;
        EXPECT_EQ(document.getStrang(storey, 0).PipesPos[0], 2) << "routing of every strand";
    }
}

// Covers the refused copy of a strand onto itself and a copy onto strands that do not exist yet.
// Symbols travel with the copy, while the name and the length of the strand's own pipe section do
// not.
TEST_F(SgSchemeDialogTest, CopyStrangMakesNewStrandsAndKeepsTheirNames)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 2, 2);
    document.getSymbol(SG::tSymbolPos(1, 0, 1, 0)).setBlockName("H_701");
    // Gives the source a length that differs from the 0 of a new strand, so that a copied length
    // would be seen at the end.
    document.getStrangData(0).Section.Length = 4.5;

    // Source and target the same: a message, the dialog stays; then Close.
    CDlgSgCopyStrang same(&document, nullptr);
    same.setSource(0);
    sgDialogAnswer("Strang kopieren", {{"Ziel", "1. Strang"}}, "Kopieren");
    // The refused copy leaves the dialog open, so a second reply is needed before DoModal can
    // return.
    sgDialogAnswer("Strang kopieren", {}, "Cancel");
    EXPECT_EQ(same.DoModal(), IDCANCEL);
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find(
                  "Quelle und Ziel müssen unterschiedlich sein!"),
              std::string::npos);
    EXPECT_EQ(document.getStrangCount(), 2);

    CDlgSgCopyStrang dialog(&document, nullptr);
    dialog.setSource(0);
    // Captions count from 1, so "3. Strang" is strand 2. Three copies from there make strands 2, 3
    // and 4, which brings the count from 2 to 5.
    sgDialogAnswer("Strang kopieren", {{"Anzahl", "3"}, {"Ziel", "3. Strang (wird angelegt)"}},
                   "Kopieren");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(document.getStrangCount(), 5);
    for (int strand = 2; strand < 5; ++strand) {
        SCOPED_TRACE(strand);
        EXPECT_EQ(document.strangData(strand).Name, CSgFiler::getDefaultStrangName(strand));
        EXPECT_NE(document.findSymbolAt(SG::tSymbolPos(1, strand, 1, 0)), nullptr);
        EXPECT_DOUBLE_EQ(document.strangData(strand).Section.Length, 0.0) << "its own length";
    }
}

// Checks that the storey options write on OK only, that an unchanged OK does not mark the document
// as modified, and that the floor build-up is held against the total height. Routing is written
// for the strand in the position, the heights for the storey.
TEST_F(SgSchemeDialogTest, StoreyOptionsWriteHeightsAndRoutingOnOkOnly)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 2, 2);
    const CString before = sgDialogText(document);
    // Opens a new dialog for storey 1 and strand 0 on each call, so every run loads what the one
    // before it wrote. The -1 for side and slot means that no symbol is addressed. Replies queued
    // before the call are used first, ahead of the one queued here.
    const auto run = [&](SgDialogControls controls, const char* button) {
        CDlgSgStoreyOptions dialog(&document, nullptr);
        dialog.setPosition(SG::tSymbolPos(1, 0, -1, -1));
        sgDialogAnswer("Geschossoptionen", std::move(controls), button);
        return dialog.DoModal();
    };
    EXPECT_EQ(run({{"Bodenaufbau", "120"}, {"oben", "1"}}, "Cancel"), IDCANCEL);
    EXPECT_EQ(sgDialogText(document), before);
    // OK without a change leaves the modified flag as it was.
    EXPECT_EQ(run({}, "OK"), IDOK);
    EXPECT_EQ(document.modified, 0);

    // A floor build-up above the total height is refused and the dialog stays open; 0 as total
    // height switches the check off.
    host::app::uiDriver().queueDialogAnswer({"Geschossoptionen", {{"Bodenaufbau", "3000"}}, "OK"});
    // Two replies meet one dialog: the first enters 3000 and is refused against 2800, the second
    // sets the total height to 0 and is accepted. The 3000 typed first is still in its field and
    // is written with it.
    EXPECT_EQ(run({{"Gesamthoehe", "0"}}, "OK"), IDOK);
    EXPECT_EQ(document.storey(1).Bodenaufbau, 3000);
    // The accepted run stored 3000; it is put back to 0 so that the check below can tell whether a
    // new value was written.
    document.getStorey(1).Bodenaufbau = 0;
    sgDialogAnswer("Geschossoptionen", {}, "Cancel");
    EXPECT_EQ(run({{"Gesamthoehe", "2800"}, {"Bodenaufbau", "3000"}}, "OK"), IDCANCEL);
    EXPECT_EQ(document.storey(1).Bodenaufbau, 0);

    EXPECT_EQ(run({{"Bodenaufbau", "120"}, {"Abhangdecke", "300"}, {"oben", "1"}}, "OK"), IDOK);
    EXPECT_EQ(document.storey(1).Bodenaufbau, 120);
    EXPECT_EQ(document.storey(1).Abhangdecke, 300);
    // "oben" is stored as 1 in PipesPos[0], and the position under the ceiling that goes with it
    // as 1 in PipesPos[1].
    EXPECT_EQ(document.getStrang(1, 0).PipesPos[0], 1);
    EXPECT_EQ(document.getStrang(1, 0).PipesPos[1], 1) << "above: under the ceiling";
    EXPECT_EQ(document.getStrang(1, 1).PipesPos[0], 0) << "the other strand keeps its routing";
    EXPECT_EQ(document.modified, 1);
}

// Opens the dialog without DoModal, so that the state of its controls can be read after each
// change. "unten" and "oben" each fix the ceiling position and lock both buttons;
// "temperaturoptimiert" frees them.
TEST_F(SgSchemeDialogTest, TheCeilingPositionIsAChoiceOnlyForTheTemperatureOptimisedRouting)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 1, 1);
    CDlgSgStoreyOptions dialog(&document, nullptr);
    dialog.setPosition(SG::tSymbolPos(0, 0, -1, -1));
    ASSERT_TRUE(dialog.Create(CDlgSgStoreyOptions::IDD, nullptr));
    const auto enabled = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    // Routing "unten" fixes the position.
    EXPECT_FALSE(enabled(CDlgSgStoreyOptions::kOverSlab));
    EXPECT_FALSE(enabled(CDlgSgStoreyOptions::kUnderSlab));
    // Choosing "temperaturoptimiert" brings up a message box at once, so its answer has to be
    // waiting before the control is set.
    host::app::uiDriver().queueMessageBoxAnswer(IDOK);
    ASSERT_TRUE(dialog.setControlValue("temperaturoptimiert", "1").ok());
    EXPECT_TRUE(enabled(CDlgSgStoreyOptions::kOverSlab));
    EXPECT_TRUE(enabled(CDlgSgStoreyOptions::kUnderSlab));
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("8-10x DN"), std::string::npos);
    ASSERT_TRUE(dialog.setControlValue("oben", "1").ok());
    EXPECT_FALSE(enabled(CDlgSgStoreyOptions::kOverSlab));
    // "oben" does more than lock the buttons: it also selects the position under the slab.
    EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgSgStoreyOptions::kUnderSlab), BST_CHECKED);
    dialog.DestroyWindow();
}

// Runs the strand options of heating, gas and sanitary in turn. The heating and gas dialogs work
// on the data of one strand, whereas the sanitary dialog gets the whole document and steps through
// its strands with ">".
TEST_F(SgSchemeDialogTest, StrandOptionsOfEachTrade)
{
    // Heating: a return temperature above the flow is refused; the strand stays as it was also
    // after the Cancel that follows.
    CSgFiler heating = sgDialogScheme(CSgFiler::kHeating, 2, 1);
    // A reference into the document, and the dialogs below get its address. The checks can read
    // their result here directly, but strands must not be added or removed while it is in use.
    SG::tStrangData& data = heating.getStrangData(0);
    data.VLTemp = 70;
    data.RLTemp = 50;
    {
        CDlgSgStrangOptionsHeating dialog(&data, nullptr);
        // 80 as return temperature lies above the flow temperature of 70, so this OK is refused
        // and the Cancel queued next ends the dialog.
        sgDialogAnswer("Strangoptionen", {{"Ruecklauf", "80"}}, "OK");
        sgDialogAnswer("Strangoptionen", {}, "Cancel");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_DOUBLE_EQ(data.RLTemp, 50);
    }
    {
        CDlgSgStrangOptionsHeating dialog(&data, nullptr);
        sgDialogAnswer("Strangoptionen",
                       {{"Vorlauf", "55"},
                        {"Ruecklauf", "45"},
                        {"Strangventil", "kein Ventil"},
                        {"Pumpe", "Rücklaufleitung"},
                        {"Schmutzfaenger", "1"}},
                       "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(data.VLTemp, 55);
        EXPECT_DOUBLE_EQ(data.RLTemp, 45);
        // "kein Ventil" is stored as 0, for which strangValveBlockName gives an empty name, and
        // the pump in the "Rücklaufleitung" as 2.
        EXPECT_EQ(data.ValveType, 0);
        EXPECT_EQ(data.PumpMedium, 2);
        EXPECT_EQ(data.Filter, 1);
        EXPECT_EQ(strangValveBlockName(data.ValveType), "") << "no valve block in the column";
    }
    // Each valve the strand column shows has its slide among the shipped heating slides.
    for (int valve = 1; valve <= 3; ++valve) {
        const std::filesystem::path slide =
            std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/Symbol Toolbars/Heizung/Slides" /
            (strangValveBlockName(valve).GetString() + std::string(".sld"));
        EXPECT_TRUE(std::filesystem::is_regular_file(slide)) << slide;
    }

    // Gas: the shut-off valve.
    CSgFiler gas = sgDialogScheme(CSgFiler::kGas, 1, 1);
    {
        CDlgSgStrangOptionsGas dialog(&gas.getStrangData(0), nullptr);
        // "mit TAE" is one of the choices for the shut-off valve and is stored as 2.
        sgDialogAnswer("Strangoptionen", {{"mit TAE", "1"}}, "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(gas.strangData(0).CutoffValveType, 2);
    }

    // Sanitary: stepping saves each strand; the own number as outlet stores -1, another strand's
    // number its index; Cancel keeps the saved strands and drops only the shown one's edits.
    CSgFiler sanitary = sgDialogScheme(CSgFiler::kSanitary, 3, 1);
    // The dialog starts at strand 0, and each ">" saves the strand shown before it moves on, so
    // the three replies below belong to strands 0, 1 and 2.
    CDlgSgStrangOptionsSanitary dialog(&sanitary, 0, nullptr);
    sgDialogAnswer("Strangoptionen", {{"Abgang", "1"}, {"Absperrventile fuer Kaltwasser", "0"}},
                   ">");
    sgDialogAnswer("Strangoptionen", {{"Abgang", "1"}}, ">");
    sgDialogAnswer("Strangoptionen", {{"Zirkulationsventile", "0"}}, "Cancel");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Strand 0 is number 1 on screen, so outlet "1" names the strand itself and becomes -1. On
    // strand 1 the same entry names another strand and becomes its index 0.
    EXPECT_EQ(sanitary.strangData(0).OutletNr, -1);
    EXPECT_EQ(sanitary.strangData(0).Valves[0], 0);
    EXPECT_EQ(sanitary.strangData(1).OutletNr, 0);
    // Strand 2 was on screen when Cancel came, so its circulation valve keeps the 1 it started
    // with.
    EXPECT_EQ(sanitary.strangData(2).Valves[2], 1) << "the shown strand's edit is dropped";
}

// Follows the data of a strand's own pipe section from the text fields to the stored numbers and
// back: length, extra bends and diameters, with an unknown diameter, a typed zero and an empty
// field as the edge cases. The heating part at the end shows which boxes are locked.
TEST_F(SgSchemeDialogTest, PipeSectionLengthBendsAndDiameters)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kSanitary, 2, 1);
    document.getStrangData(0).Section.Dim[1] = 33; // no diameter of the table
    const CString before = sgDialogText(document);
    {
        CDlgSgSection dialog(&document, nullptr);
        dialog.setStrand(0, 0);
        sgDialogAnswer("Teilstreckendaten", {{"Laenge", "2,5"}, {"DN0", "25"}}, "Cancel");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(sgDialogText(document), before);
        // The dialog edits a copy of the section. The 33 was replaced by 0 in that copy only, and
        // the comparison above shows that the document still holds the old value after Cancel.
        EXPECT_EQ(dialog.sectionCopy().Dim[1], 0) << "an unknown diameter loads as free";
    }
    // Runs a new dialog on the same strand, expects OK and returns whether it reports a change.
    // Each call loads what the call before it stored.
    const auto run = [&](SgDialogControls controls) {
        CDlgSgSection dialog(&document, nullptr);
        dialog.setStrand(0, 0);
        sgDialogAnswer("Teilstreckendaten", std::move(controls), "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return dialog.changed();
    };
    // The length is typed with a decimal comma and stored as 2.5. DN1 is not touched, yet its 33
    // becomes 0, because OK writes the copy in which the unknown diameter was already replaced.
    EXPECT_TRUE(run({{"Laenge", "2,5"}, {"Zusatzboegen", "2"}, {"DN0", "25"}, {"DN2", "15"}}));
    // Refers to the section inside the document, so the checks after the later runs read the new
    // values through the same name.
    const SG::tSection& section = document.strangData(0).Section;
    EXPECT_DOUBLE_EQ(section.Length, 2.5);
    EXPECT_EQ(section.AddBend90Count, 2);
    EXPECT_EQ(section.Dim[0], 25);
    EXPECT_EQ(section.Dim[1], 0);
    EXPECT_EQ(section.Dim[2], 15);
    // "0" is an explicit zero length and shows as "0" again; an empty field is no length.
    run({{"Laenge", "0"}, {"DN0", "frei"}});
    // The tiny value keeps a typed zero apart from an empty field, which is stored as 0.0. Code
    // that compares a length with 0 has to allow for it, and lengthText turns it back into "0".
    EXPECT_DOUBLE_EQ(section.Length, 0.0001);
    EXPECT_EQ(section.Dim[0], 0);
    EXPECT_EQ(SgDialogs::lengthText(section.Length), "0");
    run({{"Laenge", ""}});
    EXPECT_DOUBLE_EQ(section.Length, 0.0);

    // Heating: only the first box, labelled "Vorlauf/Rücklauf".
    CSgFiler heating = sgDialogScheme(CSgFiler::kHeating, 1, 1);
    CDlgSgSection dialog(&heating, nullptr);
    dialog.setStrand(0, 1);
    ASSERT_TRUE(dialog.Create(CDlgSgSection::IDD, nullptr));
    CString label;
    dialog.GetDlgItemText(CDlgSgSection::kLabel0, label);
    EXPECT_EQ(label, "Vorlauf/Rücklauf");
    EXPECT_FALSE(dialog.GetDlgItem(CDlgSgSection::kDn1)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CDlgSgSection::kLeft)->IsWindowEnabled());
    dialog.DestroyWindow();
}

// Walks through the sections of two symbols on one side with ">". The walk goes from the first
// section of slot 0 to the first section of slot 1, then to the second section of slot 1, where a
// further ">" changes nothing. Edits are kept at each step.
TEST_F(SgSchemeDialogTest, ASymbolSectionWalksAlongTheRowAndSharesItsDiameters)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 1, 1);
    for (int slot = 0; slot < 2; ++slot)
        document.getSymbol(SG::tSymbolPos(0, 0, 1, slot)).setBlockName("H_701");
    // Taken after both symbols are in place, so that adding the second one cannot leave this
    // reference pointing at a moved element.
    SG::tSymbol& inner = document.getSymbol(SG::tSymbolPos(0, 0, 1, 0));
    inner.editFlags[1] = 1; // both sections share their diameters
    // Differs from the 32 entered below, so that the check can tell a section that follows from
    // one that was left alone.
    inner.Section1.Dim[0] = 20;
    CDlgSgSection dialog(&document, nullptr);
    CDlgSchemeGenerator::sectionEditPosition() = SG::tSymbolPos(0, 0, 1, 0);
    CDlgSchemeGenerator::sectionEditLine() = 1;
    // The first section takes the shared diameter; then ">" walks to the next symbol's first
    // section, ">" again to the outermost one's second section, and stays there.
    sgDialogAnswer("Teilstreckendaten", {{"DN0", "32"}}, ">");
    sgDialogAnswer("Teilstreckendaten", {}, ">");
    sgDialogAnswer("Teilstreckendaten", {}, ">");
    // Three ">" came before, and the last of them stayed on the second section of slot 1, so the
    // length of 1.2 ends up there.
    sgDialogAnswer("Teilstreckendaten", {{"Laenge", "1,2"}}, "OK");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(inner.Section0.Dim[0], 32);
    EXPECT_EQ(inner.Section1.Dim[0], 32) << "the shared section follows";
    // The position and the line are shared state that outlives the dialog, so the place where the
    // walk ended can still be read after DoModal.
    EXPECT_EQ(CDlgSchemeGenerator::sectionEditPosition(), SG::tSymbolPos(0, 0, 1, 1));
    EXPECT_EQ(CDlgSchemeGenerator::sectionEditLine(), 0);
    EXPECT_DOUBLE_EQ(document.findSymbolAt(SG::tSymbolPos(0, 0, 1, 1))->Section1.Length, 1.2);
}

// Chooses a line type for a sewer strand, first with Cancel and then with OK. The module published
// at the start supplies both the list of names and the numbers behind the chosen one, so it has to
// be in place before a dialog opens.
TEST_F(SgSchemeDialogTest, TheSewerLineTypeComesFromTheCalculationModule)
{
    sgDialogWasteWater();
    CSgFiler document = sgDialogScheme(CSgFiler::kSewerage, 1, 1);
    const CString before = sgDialogText(document);
    {
        CDlgSgSection cancelled(&document, nullptr);
        cancelled.setStrand(0, 0);
        sgDialogAnswer("Teilstreckendaten", {{"Leitungstyp", "Sammelleitung"}}, "Cancel");
        EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
        EXPECT_EQ(sgDialogText(document), before);
    }
    CDlgSgSection dialog(&document, nullptr);
    dialog.setStrand(0, 0);
    sgDialogAnswer("Teilstreckendaten", {{"Leitungstyp", "Sammelleitung"}}, "OK");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const SG::tSection& section = document.strangData(0).Section;
    EXPECT_EQ(section.Sewerage[0], 1);
    // These three come from getLineTypeValues in its order: second 2, third 3, fourth 4.
    EXPECT_EQ(section.Sewerage[1], 2);
    EXPECT_EQ(section.Sewerage[2], 3);
    EXPECT_EQ(section.Sewerage[3], 4);
}

// Follows the material through the strand section dialog: which material it proposes to the
// module, what it does with the answer, and what reaches the settings. The settings stand alone
// here, since this dialog needs a pointer to them and not a document.
TEST_F(SgSchemeDialogTest, TheStrandMaterialIsChosenInTheCalculationModule)
{
    SgDialogWasteWater& module = sgDialogWasteWater();
    SG::tSettings settings;
    // The default for rigid pipes; it is proposed as long as the strand material has no index of
    // its own.
    settings.MatIndStarr = 4;
    settings.MaterialList = "Stahl;Kupfer";
    settings.StrangMaterial.UseDefaultMat = 0;
    settings.StrangMaterial.Dim[0] = 40;
    {
        CDlgSgStrangSection dialog(CSgFiler::kSewerage, &settings, nullptr);
        module.nextChoice = 2;
        // "Material" calls chooseMaterial and leaves the dialog open, so a second reply has to
        // close it.
        sgDialogAnswer("Teilstreckendaten", {}, "Material");
        sgDialogAnswer("Teilstreckendaten", {}, "Cancel");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(module.proposed, 4) << "no own material: the rigid default is proposed";
        EXPECT_EQ(module.rigidAsked, 1);
        EXPECT_EQ(module.listSeen, "Stahl;Kupfer");
        // The module answered with 2, but that choice stays in the dialog until OK; the settings
        // keep -1.
        EXPECT_EQ(settings.StrangMaterial.MatInd, -1) << "Cancel writes nothing";
    }
    {
        CDlgSgStrangSection dialog(CSgFiler::kSewerage, &settings, nullptr);
        dialog.setMode(1);
        sgDialogAnswer("Teilstreckendaten", {}, "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_FALSE(dialog.changed()) << "nothing changed";
    }
    // With an index of its own the strand material is proposed itself, 3 here, and not the default
    // of 4.
    settings.StrangMaterial.MatInd = 3;
    CDlgSgStrangSection dialog(CSgFiler::kSewerage, &settings, nullptr);
    module.nextChoice = -1;
    sgDialogAnswer("Teilstreckendaten", {}, "Material");
    sgDialogAnswer("Teilstreckendaten", {}, "OK");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(module.proposed, 3);
    EXPECT_TRUE(dialog.changed());
    EXPECT_EQ(settings.StrangMaterial.MatInd, -1);
    // The 40 set at the start belonged to the former material; choosing none clears it together
    // with the index.
    EXPECT_EQ(settings.StrangMaterial.Dim[0], 0) << "no material: no dimensions";
    EXPECT_EQ(settings.StrangMaterial.UseDefaultMat, 0);
}

// Checks the scheme options for heating and sewerage: an unchanged OK leaves the modified flag at
// 0, a value out of range keeps the dialog open, and accepted values reach the settings and set
// the flag.
TEST_F(SgSchemeDialogTest, SchemeOptionsAreWrittenBackOnlyWhenChanged)
{
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 1, 1);
    {
        CDlgSgOptionsHeating dialog(&document, nullptr);
        sgDialogAnswer("Optionen", {}, "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(document.modified, 0);
    }
    {
        // Out of range: the dialog stays; Cancel then writes nothing.
        CDlgSgOptionsHeating dialog(&document, nullptr);
        // 5 lies outside the range allowed for this distance, so the setting stays at its 40.
        sgDialogAnswer("Optionen", {{"Abstand Vorlauf - Ruecklauf", "5"}}, "OK");
        sgDialogAnswer("Optionen", {}, "Cancel");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(document.settings.HorTraceDist, 40);
        EXPECT_EQ(document.modified, 0);
    }
    CDlgSgOptionsHeating dialog(&document, nullptr);
    // Created without DoModal so that the link between two controls can be watched; apply() then
    // writes the values while the window stays open.
    ASSERT_TRUE(dialog.Create(CDlgSgOptionsHeating::IDD, nullptr));
    EXPECT_TRUE(dialog.GetDlgItem(CDlgSgOptionsBase::kLabelHeight)->IsWindowEnabled());
    // The label height has a meaning only while consumers are labelled, so its field is locked
    // together with this box.
    ASSERT_TRUE(dialog.setControlValue("Verbraucher beschriften", "0").ok());
    EXPECT_FALSE(dialog.GetDlgItem(CDlgSgOptionsBase::kLabelHeight)->IsWindowEnabled());
    ASSERT_TRUE(dialog.setControlValue("Kreuz-T-Stueck", "1").ok());
    ASSERT_TRUE(dialog.setControlValue("Symbolabstand", "0.5").ok());
    EXPECT_TRUE(dialog.apply());
    EXPECT_EQ(document.settings.DrawSymbolLabels, 0);
    // "Kreuz-T-Stueck" is stored as connection mode 2.
    EXPECT_EQ(document.settings.StrangConnMode, 2);
    EXPECT_DOUBLE_EQ(document.settings.SymbolDist, 0.5);
    EXPECT_EQ(document.modified, 1);
    dialog.DestroyWindow();

    CSgFiler sewerage = sgDialogScheme(CSgFiler::kSewerage, 1, 1);
    CDlgSgOptionsSewerage sewer(&sewerage, nullptr);
    sgDialogAnswer("Optionen", {{"ohne Fase", "1"}, {"unter Kellerdecke", "1"}}, "OK");
    EXPECT_EQ(sewer.DoModal(), IDOK);
    // Each choice is stored as a number: "ohne Fase" as branch 3, "unter Kellerdecke" as
    // connection position 1.
    EXPECT_EQ(sewerage.settings.SewerBranch, 3);
    EXPECT_EQ(sewerage.settings.SewerConnPos, 1);
}

// Checks the option pages that the facade opens as child windows: the right page for each trade,
// and the apply and reload messages by which the host drives them. The pages have no OK or Cancel,
// so these messages are the way a change gets into the document or out of it.
TEST_F(SgSchemeDialogTest, TheFacadesOptionsAreChildWindowsThatTheHostReloadsAndApplies)
{
    CQxUiModule facade;
    // One dialog per trade; none for a document without one.
    CSgFiler none;
    EXPECT_EQ(facade.openSchemeOptions(&none, nullptr), nullptr);
    EXPECT_EQ(facade.openSchemeOptions(nullptr, nullptr), nullptr);
    const std::pair<int, UINT> trades[] = {{CSgFiler::kSanitary, CDlgSgOptionsSanitaryGt::IDD},
                                           {CSgFiler::kHeating, CDlgSgOptionsHeating::IDD},
                                           {CSgFiler::kGas, CDlgSgOptionsGas::IDD},
                                           {CSgFiler::kSewerage, CDlgSgOptionsSewerage::IDD}};
    for (const auto& [trade, templateId] : trades) {
        CSgFiler document = sgDialogScheme(trade, 1, 1);
        // The caller owns the window it gets back. It is declared after the document, so it is
        // destroyed first and does not outlive the scheme it works on.
        std::unique_ptr<CWnd> window(facade.openSchemeOptions(&document, nullptr));
        auto* dialog = dynamic_cast<CDlgSgOptionsBase*>(window.get());
        ASSERT_NE(dialog, nullptr) << trade;
        EXPECT_EQ(dialog->templateId(), templateId) << trade;
        EXPECT_TRUE(dialog->isOpen()) << trade;
    }

    // The sanitary page: no OK or cancel, the valves, text height and sheet format.
    CSgFiler document = sgDialogScheme(CSgFiler::kSanitary, 1, 1);
    std::unique_ptr<CWnd> window(facade.openSchemeOptions(&document, nullptr));
    // Only a typed view of the window; the unique_ptr above stays the owner.
    auto* dialog = dynamic_cast<CDlgSgOptionsSanitaryGt*>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItem(IDOK), nullptr);
    EXPECT_EQ(dialog->GetDlgItem(IDCANCEL), nullptr);
    const std::string shown = dialog->describe();
    for (const char* caption :
         {"Rohrmaterial...", "Strangmaterial...", "Kellermaterial...", "Konfiguration...",
          "Herstellerwahl...", "Anbindung durchschleifen", "Thermostatisches Ventil",
          "Statisches Ventil", "Texthöhe", "Blattformat zeigen", "Verbraucher beschriften",
          "Armaturen...", "Gesammelte Stranganbindung"})
        EXPECT_NE(shown.find(caption), std::string::npos) << caption;
    // Its storey valve starts as the document's (static); an apply without a change writes
    // nothing.
    EXPECT_EQ(dialog->IsDlgButtonChecked(CDlgSgOptionsBase::kStoreyCircStatic), BST_CHECKED);
    EXPECT_EQ(mfc::SendMessage(dialog, CDlgSgOptionsBase::kApply), 0);
    EXPECT_EQ(document.modified, 0);
    // Out of range: nothing written.
    ASSERT_TRUE(dialog->setControlValue("Symbolabstand", "9").ok());
    // 9 is beyond the range for the symbol distance, so the whole apply writes nothing and 0.3
    // remains. The page stays open with the wrong entry until it is replaced below.
    mfc::SendMessage(dialog, CDlgSgOptionsBase::kApply);
    EXPECT_DOUBLE_EQ(document.settings.SymbolDist, 0.3);
    EXPECT_EQ(document.modified, 0);
    ASSERT_TRUE(dialog->setControlValue("Symbolabstand", "0.4").ok());
    ASSERT_TRUE(dialog->setControlValue("Strang Statisches Ventil", "1").ok());
    ASSERT_TRUE(dialog->setControlValue("Texthoehe", "3.5").ok());
    ASSERT_TRUE(dialog->setControlValue("Blattformat zeigen", "0").ok());
    mfc::SendMessage(dialog, CDlgSgOptionsBase::kApply);
    EXPECT_DOUBLE_EQ(document.settings.SymbolDist, 0.4);
    EXPECT_EQ(document.settings.StrangCircValveType, 1);
    // The strand and the storey each have a circulation valve setting of their own; changing one
    // on the page must not touch the other.
    EXPECT_EQ(document.settings.StoreyCircValveType, 1) << "kept";
    EXPECT_DOUBLE_EQ(document.settings.LabelTextHeight, 3.5);
    EXPECT_EQ(document.settings.DrawSheetFormat, 0);
    EXPECT_EQ(document.modified, 1);
    // The host changed the document: a reload shows it and leaves nothing to write.
    document.settings.StoreyCircValveType = 0;
    // Cleared so that a write by the apply after the reload would show. The reload has to replace
    // both the controls and the state they are compared with, or that apply would find a
    // difference to the changed document.
    document.modified = 0;
    EXPECT_EQ(mfc::SendMessage(dialog, CDlgSgOptionsBase::kReload), 0);
    EXPECT_EQ(dialog->IsDlgButtonChecked(CDlgSgOptionsBase::kStoreyCircThermo), BST_CHECKED);
    mfc::SendMessage(dialog, CDlgSgOptionsBase::kApply);
    EXPECT_EQ(document.modified, 0);

    // A Swiss document gets the Swiss page: no connection modes, no installation type.
    CSgFiler swiss = sgDialogScheme(CSgFiler::kSanitary, 1, 1);
    // The edition name alone decides between the two sanitary pages; trade, strands and storeys
    // are the same as above.
    swiss.EditionName = "Quelmark";
    EXPECT_EQ(CDlgSgOptionsSanitaryGt::ChooseTemplateId(&swiss),
              CDlgSgOptionsSanitaryGt::kSwissTemplate);
    std::unique_ptr<CWnd> swissWindow(facade.openSchemeOptions(&swiss, nullptr));
    auto* swissDialog = dynamic_cast<CDlgSgOptionsSanitaryGt*>(swissWindow.get());
    ASSERT_NE(swissDialog, nullptr);
    EXPECT_EQ(swissDialog->GetDlgItem(CDlgSgOptionsBase::kCollected), nullptr);
    EXPECT_EQ(swissDialog->GetDlgItem(CDlgSgOptionsBase::kEinbauart), nullptr);
    EXPECT_NE(swissDialog->describe().find("Rohrmaterial, Keller..."), std::string::npos);
}

// Checks the storey options as a child window. The host names the storey with the reload message,
// the strand comes from the settings, and the apply message writes. The page leaves out some
// controls of the modal dialog, and values it does not show must survive an apply.
TEST_F(SgSchemeDialogTest, TheFacadesStoreyOptionsFollowTheStoreyTheHostNames)
{
    CQxUiModule facade;
    EXPECT_EQ(facade.openStoreyOptions(nullptr, nullptr), nullptr);
    CSgFiler document = sgDialogScheme(CSgFiler::kHeating, 2, 2);
    document.getStorey(1).Bodenaufbau = 80;
    // The reload message carries only the storey, so this setting decides which strand's routing
    // the page shows and writes.
    document.settings.ActualStrangInd = 1;
    std::unique_ptr<CWnd> window(facade.openStoreyOptions(&document, nullptr));
    auto* dialog = dynamic_cast<CDlgSgStoreyOptionsGt*>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->templateId(), CDlgSgStoreyOptionsGt::IDD);
    // No total height, no fire barrier, no OK or cancel; the transfer reads "Übertragen ...>".
    for (int id : {int(CDlgSgStoreyOptions::kHeight), int(CDlgSgStoreyOptions::kR90),
                   int(CDlgSgStoreyOptions::kTransferR90), int(IDOK), int(IDCANCEL)})
        EXPECT_EQ(dialog->GetDlgItem(id), nullptr) << id;
    EXPECT_NE(dialog->describe().find("Übertragen ...>"), std::string::npos);
    EXPECT_NE(dialog->GetDlgItem(CDlgSgStoreyOptions::kOptimised), nullptr);

    // Before the host names a storey, apply writes nothing.
    const CString before = sgDialogText(document);
    ASSERT_TRUE(dialog->setControlValue("Bodenaufbau", "120").ok());
    // No storey has been named yet, so the 120 typed above has nowhere to go and both the text and
    // the flag stay as they were.
    mfc::SendMessage(dialog, CDlgSgStoreyOptionsGt::kApply);
    EXPECT_EQ(sgDialogText(document), before);
    EXPECT_EQ(document.modified, 0);

    // Storey 1 with the current strand 1.
    EXPECT_EQ(mfc::SendMessage(dialog, CDlgSgStoreyOptionsGt::kReload, 1), 0);
    EXPECT_EQ(dialog->GetDlgItemInt(CDlgSgStoreyOptions::kFloor), 80u);
    ASSERT_TRUE(dialog->setControlValue("Bodenaufbau", "150").ok());
    ASSERT_TRUE(dialog->setControlValue("oben", "1").ok());
    // Escape leaves the window standing.
    dialog->OnCancel();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(mfc::SendMessage(dialog, CDlgSgStoreyOptionsGt::kApply), 0);
    EXPECT_EQ(document.storey(1).Bodenaufbau, 150);
    EXPECT_EQ(document.storey(1).Height, 2800) << "the height the page does not show is kept";
    EXPECT_EQ(document.getStrang(1, 1).PipesPos[0], 1);
    EXPECT_EQ(document.getStrang(1, 0).PipesPos[0], 0) << "another strand";
    EXPECT_EQ(document.modified, 1);
    // A floor build-up above the storey's height is refused.
    document.modified = 0;
    ASSERT_TRUE(dialog->setControlValue("Bodenaufbau", "3000").ok());
    mfc::SendMessage(dialog, CDlgSgStoreyOptionsGt::kApply);
    // 3000 is held against the stored height of 2800 even though the page has no field for it, so
    // the 150 from the last apply remains.
    EXPECT_EQ(document.storey(1).Bodenaufbau, 150);
    EXPECT_EQ(document.modified, 0);
}

// Checks the pressures of the house connection: the fields show kPa while the data holds Pa, the
// operating pressure is worked out anew after each change, and the choices for the meter, the
// reducer and the booster lock or free their fields.
TEST_F(SgSchemeDialogTest, HouseConnectionPressures)
{
    SG::tHouseConnData data;
    // A value the page must carry through unchanged; it is checked again after OK.
    data.last = 1;
    {
        CDlgSgHouseConnection dialog(&data, nullptr);
        sgDialogAnswer("Hausanschluss mit Druckminderer", {{"Mindestdruck", "500"}}, "Cancel");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // 800000 Pa is the 800 kPa the calculation below starts from; the 500 typed before Cancel
        // did not reach the data.
        EXPECT_DOUBLE_EQ(data.minPressure, 800000);
    }
    CDlgSgHouseConnection dialog(&data, nullptr);
    ASSERT_TRUE(dialog.Create(CDlgSgHouseConnection::IDD, nullptr));
    const auto text = [&](int id) {
        CString value;
        dialog.GetDlgItemText(id, value);
        return std::string(value.GetString());
    };
    const auto enabled = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    // 800 - 20 - 65 kPa at the tapping saddle.
    EXPECT_EQ(text(CDlgSgHouseConnection::kOperating), "715");
    ASSERT_TRUE(dialog.setControlValue("Mindestdruck Wasserzaehler", "1").ok());
    // The pressure now counts as measured at the water meter, so the 20 and 65 kPa are no longer
    // taken off and their fields are locked.
    EXPECT_EQ(text(CDlgSgHouseConnection::kOperating), "800");
    EXPECT_FALSE(enabled(CDlgSgHouseConnection::kLineLoss));
    EXPECT_FALSE(enabled(CDlgSgHouseConnection::kMeterLoss));
    // "Ohne" clears the reducer; back to "Redfil" it gets 400 and 40 kPa again.
    ASSERT_TRUE(dialog.setControlValue("Ohne", "1").ok());
    EXPECT_FALSE(enabled(CDlgSgHouseConnection::kReducerSetting));
    EXPECT_EQ(text(CDlgSgHouseConnection::kReducerSetting), "0");
    ASSERT_TRUE(dialog.setControlValue("Redfil", "1").ok());
    EXPECT_EQ(text(CDlgSgHouseConnection::kReducerSetting), "400");
    EXPECT_EQ(text(CDlgSgHouseConnection::kReducerLoss), "40");
    EXPECT_FALSE(enabled(CDlgSgHouseConnection::kFilter)) << "only for \"Einzeln\"";
    EXPECT_FALSE(enabled(CDlgSgHouseConnection::kBoosterSetting));
    ASSERT_TRUE(dialog.setControlValue("Druckerhoehungsanlage", "1").ok());
    EXPECT_TRUE(enabled(CDlgSgHouseConnection::kBoosterSetting));
    ASSERT_TRUE(dialog.setControlValue("Distanz 5LU-Leitung zu Kellerdecke", "0").ok());
    ASSERT_TRUE(dialog.pressButton("OK").ok());
    EXPECT_EQ(data.mode, 1);
    EXPECT_EQ(data.booster, 1);
    // A typed zero is stored as a tiny value, as for the pipe length, so that it remains different
    // from 0.0.
    EXPECT_DOUBLE_EQ(data.ceilingDistance, 0.0001);
    EXPECT_EQ(data.last, 1) << "the water softener stays";
}

// Runs four dialogs that each edit one symbol or one value in place: gas meter, hot water tank,
// water heater and consumer valve. They get a pointer to the object itself, so the object has to
// outlive its dialog.
TEST_F(SgSchemeDialogTest, GasMeterHotWaterTankWaterHeaterAndConsumerValve)
{
    SG::tSymbol meter;
    meter.setBlockName("GasMeter");
    {
        CDlgSgGasMeterOptions dialog(&meter, nullptr);
        sgDialogAnswer("Gaszähler",
                       {{"Zweirohrzaehler", "1"},
                        {"Durchgangsform", "1"},
                        {"mit Ausgangsabsperrhahn", "1"},
                        {"mit GS", "1"}},
                       "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Dereferenced without a check, which relies on the block name given above making the
        // symbol a gas meter.
        const SG::tGasMeterData& data = *meter.getGasMeterData();
        EXPECT_EQ(data.meterKind, 1);
        EXPECT_EQ(data.form, 1);
        EXPECT_EQ(data.outletValve, 1);
        // "mit GS" is stored as 2, one of the choices for the shut-off.
        EXPECT_EQ(data.shutOff, 2);
    }
    {
        // "Eckform" clears the outlet valve.
        CDlgSgGasMeterOptions dialog(&meter, nullptr);
        // Opens on the meter as the first dialog left it, with the outlet valve at 1. Only the
        // form is answered here, so the 0 checked below results from that choice alone.
        sgDialogAnswer("Gaszähler", {{"Eckform", "1"}}, "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(meter.getGasMeterData()->outletValve, 0);
    }

    SG::tSymbol tank;
    tank.setBlockName("X_TE_SIB_V");
    // Points at the numbers inside the symbol; the dialog writes them through this pointer. Index
    // 0 is the control valve, index 1 the pump.
    std::int32_t* values = tank.getHotWaterTankData();
    // Gives the pump a known start, so that the value after Cancel can be told from the
    // "Vorlaufleitung" chosen there.
    values[1] = 0;
    {
        CDlgSgHotWaterTank dialog(values, nullptr);
        sgDialogAnswer("Warmwasserspeicher", {{"Pumpe", "Vorlaufleitung"}}, "Cancel");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(values[1], 0);
    }
    CDlgSgHotWaterTank tankDialog(values, nullptr);
    sgDialogAnswer("Warmwasserspeicher",
                   {{"Regelventil", "3-Wege-Ventil"}, {"Pumpe", "Rücklaufleitung"}}, "OK");
    EXPECT_EQ(tankDialog.DoModal(), IDOK);
    EXPECT_EQ(values[0], 1);
    // The pump in the "Rücklaufleitung" is 2 here as well, the same number as in the heating
    // strand options.
    EXPECT_EQ(values[1], 2);

    CString label = "WW 1";
    CDlgSgWaterHeater heater(&label, nullptr);
    sgDialogAnswer("Wassererwärmer", {{"Beschriftung", "Speicher 300 l"}}, "OK");
    EXPECT_EQ(heater.DoModal(), IDOK);
    EXPECT_EQ(label, "Speicher 300 l");

    SG::tSymbol radiator;
    radiator.setBlockName("Radiator_1");
    {
        CDlgConsumerArmaturesHeating dialog(&radiator, nullptr);
        sgDialogAnswer("Armaturen wählen", {}, "OK");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // DoModal returns IDOK even when nothing was altered, so a caller has to ask changed() to
        // learn whether the symbol differs.
        EXPECT_FALSE(dialog.changed()) << "the same valve: no change";
    }
    CDlgConsumerArmaturesHeating dialog(&radiator, nullptr);
    sgDialogAnswer("Armaturen wählen", {{"Ventil", "Absperrarmatur"}}, "OK");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.changed());
    // "Absperrarmatur" is stored as valve type 3.
    EXPECT_EQ(radiator.ValveType, 3);
}
