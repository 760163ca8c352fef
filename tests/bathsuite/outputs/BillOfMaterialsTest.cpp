// The bill of materials: block names counted by their rules, packages and the unit settings at
// the figures worked out by hand, catalogue products as rows of their own, and a drawing's
// walls collected with a rail too long for stock named.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/BillOfMaterials.h"
#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace bathsuite::outputs;
using host::db::ObjectId;

namespace {

// Builds a product through the catalogue's own node reader, so the tests see its texts and numbers
// just as that reader stores them. A null longText leaves the LTEXT leaf out, while "" adds an
// empty one; both forms are used below and both end in the short text being listed.
std::unique_ptr<tvxCatalogProduct> bomProduct(const char* number, const char* shortText,
                                              const char* longText)
{
    basekit::CNode node("PRODUKT");
    node.AddLeaf("ARTNR", number);
    node.AddLeaf("KTEXT", shortText);
    if (longText != nullptr)
        node.AddLeaf("LTEXT", longText);
    node.AddLeaf("LIEFERANT", "TALV");
    auto product = std::make_unique<tvxCatalogProduct>();
    // The reader returns 1 when it accepts the node. This is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    EXPECT_EQ(product->setFromNode(&node, "/tmp/"), 1);
    return product;
}

} // namespace

class BillOfMaterials : public WallTestDrawing {
protected:
    BillOfMaterials() : WallTestDrawing("bathsuite_bill_of_materials") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        // Swaps the global mode for 0 and keeps the old value, which TearDown puts back so that
        // tests running later in the same process find it unchanged.
        m_montaro = std::exchange(bathsuite::app::montaroModeRef(), 0);
        setInt("IW_VERKLEIDUNGSPLATTE_TYP", 0);
    }
    void TearDown() override
    {
        bathsuite::app::montaroModeRef() = m_montaro;
        WallTestDrawing::TearDown();
    }
    // Writes a setting where the code under test reads it, for tests that cannot reach the units
    // of a CStueckliste directly.
    static void setInt(const char* key, int value)
    {
        bathsuite::app::vars()->make_set(key, value, bathsuite::app::kSaveAnyLevel);
    }
    int m_montaro = 0;
};

TEST_F(BillOfMaterials, PackagesAndTheUnitSettingsGiveTheHandWorkedFigures)
{
    struct Case {
        double connectors;
        int setting;
        double p10, p5, p3, p1, rest;
    };
    // 150: two packages of 10 m² (140), the 10 left are one package of 1 m². 95: one of 10 m²,
    // 25 left give two of 1 m² and 5 single ones, or with setting 2 a third package. 35 with
    // setting 3: half a package of 10 m². 75: one of 10 m², then 5 left.
    const Case cases[] = {
        {150, 1, 2, 0, 0, 1, 0},   {95, 1, 1, 0, 0, 2, 5},  {95, 2, 1, 0, 0, 3, 0},
        {35, 3, 0.5, 0, 0, 0, 35}, {110, 2, 1, 1, 0, 0, 0}, {97, 1, 1, 0, 1, 0, 0},
    };
    // A fresh bill for each row, because countTotals overwrites the connector quantity it starts
    // from.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.connectors) + " / " + std::to_string(c.setting));
        CStueckliste bom;
        bom.units.connectors = c.setting;
        bom.connectors.quantity = c.connectors;
        // With no area, no boards and no rail pieces, only the splitting into packages is at work.
        // After one package of 70, the 40 left of 110 go into one package5, and the 27 left of 97
        // into one package3.
        bom.countTotals(0.0, 0, {});
        EXPECT_DOUBLE_EQ(bom.package10.quantity, c.p10);
        EXPECT_DOUBLE_EQ(bom.package5.quantity, c.p5);
        EXPECT_DOUBLE_EQ(bom.package3.quantity, c.p3);
        EXPECT_DOUBLE_EQ(bom.package1.quantity, c.p1);
        // The field holds the total before the call and the single connectors left over after it:
        // 95 becomes 5 with setting 1 and 0 with setting 2. Setting 3 leaves the 35 standing
        // beside the half package.
        EXPECT_DOUBLE_EQ(bom.connectors.quantity, c.rest);
    }

    // 4.3 m² with single connectors: ceil(137.6) screws, ceil(2.15) sets, 1.29 kg filler or
    // one whole pack of 5 kg for it; boards by area 4.3 / 1.5.
    CStueckliste single;
    single.units.connectors = 0;
    single.units.boards = 2;
    // One connector is enough to have screws and sets counted; their number follows from the area:
    // 4.3 x 32 = 137.6 gives 138 screws, 4.3 x 0.5 = 2.15 gives 3 sets.
    single.connectors.quantity = 1;
    single.countTotals(4.3, 9, {});
    EXPECT_DOUBLE_EQ(single.screws.quantity, 138);
    EXPECT_DOUBLE_EQ(single.mountingSets.quantity, 3);
    EXPECT_DOUBLE_EQ(single.fillerPacks.quantity, 1);
    // Filler is listed either in packs or in kilograms, so the unit not chosen stays at 0.
    EXPECT_DOUBLE_EQ(single.filler.quantity, 0);
    // Boards by area stay a fraction, about 2.87, and the 9 laid-out boards passed in are ignored.
    EXPECT_NEAR(single.boards.quantity, 4.3 / 1.5, 1e-12);
    CStueckliste kilograms;
    kilograms.units.filler = 0;
    kilograms.units.boards = 0;
    kilograms.countTotals(4.3, 9, {});
    // 0.3 kg for each square metre, not rounded up, in contrast to the packs.
    EXPECT_NEAR(kilograms.filler.quantity, 1.29, 1e-12);
    EXPECT_NEAR(kilograms.boardArea.quantity, 4.3, 1e-12);
    // No connector: no screws, no sets; boards as laid out.
    CStueckliste none;
    none.units.connectors = 0;
    none.countTotals(4.3, 9, {});
    EXPECT_DOUBLE_EQ(none.screws.quantity, 0);
    EXPECT_DOUBLE_EQ(none.boards.quantity, 9);
}

// Upper and lower case and one leading underscore make no difference. Most rules look at how the
// name begins, so "Verbinder45" counts but "Profilverbinder" does not; "Doppelverbinder" must
// match as a whole, as the row with a 2 at its end shows. A stavverbi name adds two connectors and
// one joint.
TEST_F(BillOfMaterials, BlockNamesAreCountedByTheirRules)
{
    struct Case {
        const char* name;
        double connectors, joints, parallel, angles;
    };
    const Case cases[] = {
        {"Doppelverbinder", 0, 0, 1, 0},  {"Verbinder45", 1, 0, 0, 0},
        {"_VERBINDER", 1, 0, 0, 0},       {"stavverbinder_2", 2, 1, 0, 0},
        {"_StavVerbiX", 2, 1, 0, 0},      {"Parallelverbinder-L", 0, 0, 1, 0},
        {"Doppelverbinder2", 0, 0, 0, 0}, {"winkel90", 0, 0, 0, 1},
        {"_Winkel", 0, 0, 0, 1},          {"Verbinde", 0, 0, 0, 0},
        {"Profilverbinder", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStueckliste bom;
        std::vector<tStabStueck> pieces;
        bom.countElement(c.name, 1, nullptr, ObjectId(), "01", pieces);
        EXPECT_DOUBLE_EQ(bom.connectors.quantity, c.connectors);
        EXPECT_DOUBLE_EQ(bom.joints.quantity, c.joints);
        EXPECT_DOUBLE_EQ(bom.parallelConnectors.quantity, c.parallel);
        EXPECT_DOUBLE_EQ(bom.angles.quantity, c.angles);
        // Also proves that "Profilverbinder" is not taken for a profile, which would have left a
        // piece here.
        EXPECT_TRUE(pieces.empty());
        // Without a product, a name that fits no rule is dropped and gets no row.
        EXPECT_TRUE(bom.items.empty());
    }

    // Profiles by the rail setting: metres, fractions of 5 m, or pieces for the optimiser.
    CStueckliste metres;
    metres.units.rails = 0;
    CStueckliste fractions;
    fractions.units.rails = 1;
    CStueckliste optimised;
    std::vector<tStabStueck> pieces;
    // The negative length counts by its size: 2500 + 1250.5 = 3750.5 mm, which is 3.7505 m or
    // 0.7501 of a 5 m rail.
    for (const double length : {2500.0, -1250.5}) {
        metres.countElement("PROFIL", length, nullptr, ObjectId(), "01", pieces);
        fractions.countElement("_Profil", length, nullptr, ObjectId(), "01", pieces);
    }
    EXPECT_DOUBLE_EQ(metres.railMetres.quantity, 3.7505);
    EXPECT_DOUBLE_EQ(fractions.rails.quantity, 3750.5 / 5000);
    EXPECT_TRUE(pieces.empty());
    for (const double length : {3000.0, 2000.0, 2999.0})
        optimised.countElement("Profil", length, nullptr, ObjectId(), "01", pieces);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(optimised.countTotals(0, 0, pieces));
    // 3000 + 2000 makes exactly 5000 and 2000 + 2999 makes 4999, yet each piece takes a rail of
    // its own: pieces that would only just fill a rail are not put together.
    EXPECT_DOUBLE_EQ(optimised.rails.quantity, 3);
    // A piece longer than stock: no rails, and which piece it was.
    pieces.push_back({5001, "07"});
    // Starts at -1, which is no valid index, so the 3 below must have been written by the call. It
    // is the zero-based place in pieces, here the fourth.
    int tooLong = -1;
    EXPECT_FALSE(optimised.countTotals(0, 0, pieces, &tooLong));
    // The 3 rails of the earlier call on the same bill are cleared, not left standing.
    EXPECT_DOUBLE_EQ(optimised.rails.quantity, 0);
    EXPECT_EQ(tooLong, 3);
}

TEST_F(BillOfMaterials, ProductsMakeRowsOfTheirOwnAndNameTheSystemArticles)
{
    const auto wc = bomProduct("4501120|A", "WC-Modul H 1120", nullptr);
    const auto rail = bomProduct("4590599", "Schiene aus dem Katalog", "Schiene, lang beschrieben");
    const auto basin = bomProduct(
        "4502120", "Waschtisch-Modul mit einer Bezeichnung, die länger als vierzig Zeichen ist",
        "");
    setInt("STL_LANGTEXT", 1);
    CStueckliste bom;
    std::vector<tStabStueck> pieces;
    bom.countElement("STV_WC112", 1, wc.get(), ObjectId(), "", pieces);
    bom.countElement("Profil", 2000, nullptr, ObjectId(), "01", pieces);
    // The second profile brings a product but still goes into the common rail count: 2000 + 2000
    // fits one rail, hence the single "1.00" row.
    bom.countElement("Profil", 2000, rail.get(), ObjectId(), "02", pieces);
    bom.countElement("STV_WT112", 1, basin.get(), ObjectId(), "", pieces);
    bom.countElement("STV_WC112", 1, wc.get(), ObjectId(), "", pieces);
    bom.countElement("Unbekannt", 1, nullptr, ObjectId(), "", pieces);
    bom.countElement("Verbinder", 1, nullptr, ObjectId(), "", pieces);
    bom.countElement("Winkel", 1, wc.get(), ObjectId(), "", pieces);
    // Can still be set after the counting, since connectors are split into packages only in
    // countTotals.
    bom.units.connectors = 0;
    ASSERT_TRUE(bom.countTotals(0, 0, pieces));
    // Only the WC and the basin become items. The WC counted twice is one item of quantity 2, and
    // the products of the rail and the angle make none.
    ASSERT_EQ(bom.items.size(), 2u);
    EXPECT_DOUBLE_EQ(bom.items[0]->quantity, 2);
    // Needs the totals first. System articles come before the products, products in the order
    // first counted, and quantities of 0 get no row.
    ASSERT_TRUE(bom.makeArticles());

    struct Row {
        const char* quantity;
        const char* unit;
        const char* text;
        const char* number;
    };
    // The later profile's product names the rails (its long text: STL_LANGTEXT); the angle
    // keeps the system's name and number though it carries a product; the WC has no long text,
    // so its short one, and its number is cut at "|"; the basin's short text is wrapped at 40
    // characters.
    const Row expected[] = {
        {"1.00", "Stck", "Schiene, lang beschrieben", "4590599"},
        {"1.00", "Stck", "Stavik Verbinder", "4590510"},
        {"1.00", "Stck", "Stavik Wandwinkel", "4590540"},
        {"2.00", "Stck", "WC-Modul H 1120", "4501120"},
        {"1.00", "Stck",
         "Waschtisch-Modul mit einer Bezeichnung,\ndie länger als vierzig Zeichen ist", "4502120"},
    };
    ASSERT_EQ(bom.articles.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CArticle& article = *bom.articles[i];
        EXPECT_EQ(article.position, CString(std::to_string(i + 1)));
        CString quantity;
        quantity.Format("%.2f", article.quantity);
        EXPECT_EQ(quantity, expected[i].quantity);
        EXPECT_EQ(article.unit, expected[i].unit);
        EXPECT_EQ(article.text, expected[i].text);
        EXPECT_EQ(article.articleNumber, expected[i].number);
    }
}

TEST_F(BillOfMaterials, NothingToListSaysSoAndMakesNoRow)
{
    // Has to come before makeArticles, so that takeShown can hand back the message.
    keepShownMessages();
    CStueckliste bom;
    bom.parallelConnectors.quantity = 0;
    EXPECT_FALSE(bom.makeArticles());
    EXPECT_TRUE(bom.articles.empty());
    EXPECT_NE(takeShown().find("Keine Bauteile erkannt."), std::string::npos);
}

TEST_F(BillOfMaterials, AWallsFrameBlocksAndProductsAreCollectedAndATooLongRailIsNamed)
{
    const CString oldCatalogs = tvxCatalogManager::instance().catalogFolder();
    tvxCatalogManager::instance().setCatalogFolder(TVX_SOURCE_DIR "/data/Data/Kataloge/");
    setInt("STL_GANZEWAND", 1);
    setInt("STL_AUSGABE_SCHIENE_TYP", 2);
    setInt("STL_AUSGABE_VERBINDER_TYP", 1);
    auto wall = addWall(0, 0.0);
    auto other = addWall(0, 3000.0);
    // The length of a profile is the x scale of its block reference, so scaling the part is all it
    // takes to make a rail of that length.
    const auto profile = [&](bathsuite::walls::CInstwand& owner, double length) {
        const ObjectId id = addPart(owner, "S", "BEFEST", "Profil");
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        EXPECT_TRUE(reference->setScaleFactors(host::geom::Scale3d{length, 1, 1}).ok());
        return id;
    };
    const ObjectId first = profile(*wall, 3000);
    profile(*wall, 2000);
    profile(*wall, 2999);
    addPart(*wall, "S", "BEFEST", "StavVerbinder");
    addPart(*wall, "S", "BEFEST", "Verbinder");
    for (int i = 0; i < 2; ++i) {
        const ObjectId module = addPart(*wall, "S", "BEFEST", "STV_WC112");
        // Links the module to its product by catalogue key and article number; collect has to look
        // the product up in the catalogue folder set above.
        RESBUFCLASS link;
        link.Add(1001, bathsuite::app::kAppProduct);
        link.Add(1071, 1);
        link.Add(1000, "TALV_STAV");
        link.Add(1000, "4501120");
        ASSERT_TRUE(XData::SetXData(module, link));
    }
    profile(*other, 5001);
    // Runs once all profiles stand, because the message about the rail that is too long names it
    // by the number given here.
    ASSERT_EQ(positionComponent(), 1);

    // One profile of the first wall picked: every element of that wall, nothing of the other.
    CStueckliste bom;
    // Three profiles, two connectors and two modules.
    EXPECT_EQ(bom.collect({first}), 7);
    EXPECT_DOUBLE_EQ(bom.rails.quantity, 3);
    // StavVerbinder gives two connectors and Verbinder one; 3 are too few for even the smallest
    // package and stay single.
    EXPECT_DOUBLE_EQ(bom.package1.quantity, 0);
    EXPECT_DOUBLE_EQ(bom.connectors.quantity, 3);
    EXPECT_DOUBLE_EQ(bom.joints.quantity, 1);
    ASSERT_EQ(bom.items.size(), 1u);
    EXPECT_DOUBLE_EQ(bom.items[0]->quantity, 2);
    ASSERT_NE(bom.items[0]->product, nullptr);
    EXPECT_EQ(bom.items[0]->product->getKtext(), "WC-Modul H 1120");
    EXPECT_EQ(bom.items[0]->product->getSupplierShortName(), "TALV");
    EXPECT_EQ(bom.items[0]->entities.size(), 2u);

    // The other wall's rail is longer than stock: no rails, and its position is named.
    auto& commandLine = host::editor::editor().commandLine();
    // Flushed before the length is taken, so that output still waiting does not land in the part
    // searched below.
    commandLine.flush();
    const std::size_t from = commandLine.transcript().size();
    CStueckliste tooLong;
    // Finds the other wall's rail again by its x scale, the only one above 5000.
    std::vector<ObjectId> otherWall;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        for (const ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::BlockReference> reference(id);
                reference.ok() && reference->scaleFactors().sx > 5000)
                otherWall.push_back(id);
    }
    ASSERT_EQ(otherWall.size(), 1u);
    // The rail is still counted as an element although it yields no rails.
    EXPECT_EQ(tooLong.collect(otherWall), 1);
    EXPECT_DOUBLE_EQ(tooLong.rails.quantity, 0);
    commandLine.flush();
    std::string shown;
    for (std::size_t i = from; i < commandLine.transcript().size(); ++i)
        shown += commandLine.transcript()[i] + "\n";
    EXPECT_NE(shown.find("Pos.Nr. 04 ist 5001 mm lang"), std::string::npos) << shown;
    tvxCatalogManager::instance().setCatalogFolder(oldCatalogs);
}
