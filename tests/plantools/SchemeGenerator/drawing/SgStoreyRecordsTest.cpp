// The scheme's storeys and the drawing's storey records kept in step, and the checks before a
// scheme is drawn: the option "Letzter" and where a refused symbol sits.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <cmath>
#include <tuple>

namespace {

CString numbered(const char* prefix, int i)
{
    CString text;
    text.Format("%s%d", prefix, i);
    return text;
}

class SgStoreyRecordsTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        m_previousClock = CSgDrawing::storeyKeyClock();
        // Tick 4711: keys made from the clock are known beforehand.
        CSgDrawing::storeyKeyClock() = [] { return 4711u; };
        m_doc.newScheme(CSgFiler::kSanitary);
        // Neither the framework's own storeys nor the new scheme's.
        const auto& manager = tvxGeschossManager::instance();
        for (const tvxLayerPartsBaseRecord& r : manager.getDict())
            ASSERT_TRUE(manager.eraseRec(r.dictKey).ok());
        ASSERT_EQ(manager.getCount(), 0);
        while (m_doc.getStoreyCount() > 0)
            m_doc.removeStorey(0);
    }
    void TearDown() override
    {
        CSgDrawing::storeyKeyClock() = m_previousClock;
        TradeSchemeFixture::TearDown();
    }
    void addStoreys(std::initializer_list<const char*> names)
    {
        int i = 0;
        for (const char* name : names) {
            m_doc.insertStorey(i);
            SG::tStorey& storey = m_doc.getStorey(i);
            storey.Name = name;
            storey.Height = 2800 + 100 * i;
            storey.Bodenaufbau = 120;
            storey.Abhangdecke = 300 + i;
            storey.Deckendicke = 220;
            ++i;
        }
    }
    static tvxGeschossRecord record(const CString& key, int number, double height)
    {
        tvxGeschossRecord r;
        r.dictKey = r.layerKey = r.designation = key;
        r.number = number;
        r.height = height;
        return r;
    }

    std::function<unsigned()> m_previousClock;
};

TEST_F(SgStoreyRecordsTest, NewRecordsAreNamedAfterTheirStoreyOrByTheClock)
{
    // Names of two letters or more are keys; a one-letter name, an empty one and a name that
    // another storey has already get the clock's key with their index.
    addStoreys({"Erdgeschoss 1", "K", "", "Erdgeschoss 1"});
    const auto& manager = tvxGeschossManager::instance();
    m_doc.getDrawing()->writeStoreyRecords();
    ASSERT_EQ(manager.getCount(), 4);
    const char* keys[] = {"Erdgeschoss_1", "11_01", "11_02", "11_03"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto r = manager.getAtNummer(i);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->dictKey, keys[i]);
        EXPECT_DOUBLE_EQ(r->height, 2800 + 100 * i);
        EXPECT_DOUBLE_EQ(r->floorBuildUp, 120);
        EXPECT_DOUBLE_EQ(r->suspendedCeiling, 300 + i);
        EXPECT_DOUBLE_EQ(r->slabThickness, 220);
    }
    EXPECT_DOUBLE_EQ(manager.getAtNummer(2)->elevation, 2800 + 2900);
}

TEST_F(SgStoreyRecordsTest, RecordsAboveTheSchemesTopStoreyGoAndTheActiveStoreyStaysValid)
{
    const auto& manager = tvxGeschossManager::instance();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(
            manager.appendRec(record(i == 4 ? CString("DG") : numbered("G", i), i, 3000)).ok());
    ASSERT_TRUE(manager.setActSelection("DG").ok());
    addStoreys({"Keller", "Erdgeschoss", "Obergeschoss"});
    m_doc.getDrawing()->writeStoreyRecords();
    ASSERT_EQ(manager.getCount(), 3);
    // The kept records take the storeys' names and levels, under their own keys.
    EXPECT_EQ(manager.getAtNummer(1)->dictKey, "G1");
    EXPECT_EQ(manager.getAtNummer(1)->designation, "Erdgeschoss");
    EXPECT_DOUBLE_EQ(manager.getAtNummer(2)->height, 3000);
    EXPECT_FALSE(manager.getAtNummer(3));
    // The active storey was one of those erased: the lowest takes its place.
    ASSERT_TRUE(manager.getActSelection());
    EXPECT_EQ(manager.getActSelection()->dictKey, "G0");
}

TEST_F(SgStoreyRecordsTest, LoadingTakesTheDrawingsStoreys)
{
    const auto& manager = tvxGeschossManager::instance();
    for (int i = 0; i < 4; ++i) {
        tvxGeschossRecord r = record(numbered("R", i), i, 2500 + i);
        r.designation = numbered("Etage ", i);
        r.floorBuildUp = 90;
        r.slabThickness = 250;
        ASSERT_TRUE(manager.appendRec(r).ok());
    }
    addStoreys({"A", "B"});
    m_doc.loadStoreysFromDrawing();
    ASSERT_EQ(m_doc.getStoreyCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SG::tStorey& storey = m_doc.storey(i);
        EXPECT_EQ(storey.Name, numbered("Etage ", i));
        EXPECT_EQ(storey.LayerKey, numbered("R", i));
        EXPECT_EQ(storey.Height, 2500 + i);
        EXPECT_EQ(storey.Bodenaufbau, 90);
        EXPECT_EQ(storey.Deckendicke, 250);
    }
    // Fewer records than storeys: the document drops the storeys above.
    ASSERT_TRUE(manager.eraseRec("R3").ok());
    ASSERT_TRUE(manager.eraseRec("R2").ok());
    m_doc.loadStoreysFromDrawing();
    EXPECT_EQ(m_doc.getStoreyCount(), 2);
}

// A drawing's storey records hold what its file held: a measure that is no number or far beyond
// any storey's is no measure, and the scheme's storey takes 0 for it rather than an undefined
// conversion.
TEST_F(SgStoreyRecordsTest, LoadingCountsMeasuresThatAreNoNumberAsZero)
{
    const auto& manager = tvxGeschossManager::instance();
    const double values[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -3e9, 2750.4};
    for (int i = 0; i < 6; ++i) {
        tvxGeschossRecord r = record(numbered("R", i), i, values[i]);
        r.elevation = 3000.0 * i;
        r.floorBuildUp = values[5 - i];
        r.suspendedCeiling = values[i];
        r.slabThickness = values[5 - i];
        ASSERT_TRUE(manager.appendRec(r).ok());
    }
    m_doc.loadStoreysFromDrawing();
    ASSERT_EQ(m_doc.getStoreyCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const SG::tStorey& storey = m_doc.storey(i);
        EXPECT_EQ(storey.Height, i == 5 ? 2750 : 0);
        EXPECT_EQ(storey.Abhangdecke, i == 5 ? 2750 : 0);
        EXPECT_EQ(storey.Bodenaufbau, i == 0 ? 2750 : 0);
        EXPECT_EQ(storey.Deckendicke, i == 0 ? 2750 : 0);
    }
}

// The scheme's storeys are the drawing's by height, a basement below the ground floor as its
// lowest: written, the ground floor stays at 0 and the basement reaches down from it; loaded, the
// basement is the scheme's storey 0.
TEST_F(SgStoreyRecordsTest, ABasementIsTheSchemesLowestStoreyAndTheGroundFloorStaysAtZero)
{
    const auto& manager = tvxGeschossManager::instance();
    const std::tuple<const char*, int, double> rows[] = {
        {"OG", 1, 2750}, {"KG", -1, -2750}, {"EG", 0, 0}};
    for (const auto& [key, number, elevation] : rows) {
        tvxGeschossRecord r = record(key, number, 2750);
        r.elevation = elevation;
        ASSERT_TRUE(manager.appendRec(r).ok());
    }
    m_doc.loadStoreysFromDrawing();
    ASSERT_EQ(m_doc.getStoreyCount(), 3);
    EXPECT_EQ(m_doc.storey(0).LayerKey, "KG");
    EXPECT_EQ(m_doc.storey(1).LayerKey, "EG");
    EXPECT_EQ(m_doc.storey(2).LayerKey, "OG");

    // Taller storeys in the scheme, written back: each record keeps its key and number.
    for (int i = 0; i < 3; ++i)
        m_doc.getStorey(i).Height = 3000 + 100 * i;
    m_doc.getDrawing()->writeStoreyRecords();
    const struct {
        const char* key;
        int number;
        double elevation, height;
    } expected[] = {{"KG", -1, -3000, 3000}, {"EG", 0, 0, 3100}, {"OG", 1, 3100, 3200}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.key);
        const auto r = manager.getAtDictkuerzel(row.key);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->number, row.number);
        EXPECT_DOUBLE_EQ(r->elevation, row.elevation);
        EXPECT_DOUBLE_EQ(r->height, row.height);
    }
}

TEST_F(SgStoreyRecordsTest, SeveralLastSymbolsOnASideNeedABranch)
{
    addStoreys({"EG"});
    m_doc.insertStrang(0);
    for (int slot = 0; slot < 2; ++slot) {
        SG::tSymbol& symbol = m_doc.getSymbol({0, 0, 1, slot});
        symbol.setBlockName("S_461");
        symbol.ConnMode = 0;
    }
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    CString message;
    SG::tSymbolPos at;
    EXPECT_FALSE(drawing->checkLastOption(message, at));
    EXPECT_EQ(message, "Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig.");
    EXPECT_EQ(at.side, 1);
    EXPECT_EQ(at.slot, 0);

    // The question names where the symbol sits; No keeps the scheme undrawn.
    auto& ui = host::app::uiDriver();
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    EXPECT_FALSE(drawing->checkCombinations(0));
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig.\n"
              "Etage \"EG\", Strang \"1. Strang\", rechts, Platz 1\n\nDas wird zu einem nicht "
              "berechenbaren Netz führen.\nSoll das Schema trotzdem gezeichnet werden?");
    ui.reset();

    // One of them "Letzter" by itself, or a branch on the side: accepted.
    m_doc.getSymbol({0, 0, 1, 1}).ConnMode = 1;
    ASSERT_TRUE(drawing->prepare());
    EXPECT_TRUE(drawing->checkLastOption(message, at));
    m_doc.getSymbol({0, 0, 1, 1}).ConnMode = 0;
    m_doc.getSymbol({0, 0, 1, 2}).type = SG::eTPeace;
    ASSERT_TRUE(drawing->prepare());
    EXPECT_TRUE(drawing->checkLastOption(message, at));
}

} // namespace
