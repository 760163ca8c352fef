// Products, module variants and mounting specialities: the readers on small trees and the
// look-ups in the shipped files of both product lines.
#include "tests/bathsuite/construction/ShippedCatalogues.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bathsuite;
using bathsuite::walls::CIWProduct;

namespace {

// The unique_ptr takes ownership of the raw node that ReadFromString hands back. The check is an
// EXPECT because the fatal ASSERT macros need a function returning void, so after a failed parse
// the test goes on with a null tree.
std::unique_ptr<CNode> tree(const char* text)
{
    std::unique_ptr<CNode> node(CNode::ReadFromString(text));
    EXPECT_NE(node, nullptr);
    return node;
}

} // namespace

TEST(CIWProduct, ReadsTheInstallationValuesOfItsNode)
{
    // The literal is split after \xC2\xAE because a hex escape swallows following hex digits, and
    // the next character is a "b". UNBEKANNT stands in FLAGS without a value, so a reader that
    // stepped strictly in pairs would take BARRIEREFREI for its value.
    auto node = tree("<PRODUKT>\n"
                     "BLOCKNAME=WCX\n"
                     "FLAGS=ANG_USER:1:UNBEKANNT:BARRIEREFREI:1:INVISIBLE:0\n"
                     "MONTAGE=RH:OKRFB:UNTERDECKE\n"
                     "FIXING=400:1200\n"
                     "IW_GEOMETRIE=1:2:3:4:5:6\n"
                     "GEWICHT=3.25\n"
                     "<DWGTEXT>\nZ1=a\xC2\xAE"
                     "b\nZ2=c\n</DWGTEXT>\n"
                     "</PRODUKT>\n");
    CIWProduct product;
    // The node has no ARTNR, and the reader still reports success with 1.
    ASSERT_EQ(product.setFromNode(node.get(), "/nirgends/Katalog/"), 1);
    EXPECT_EQ(product.getArtNr(), CString("WCX")) << "the block name stands in for the number";
    // An unknown item is passed over alone: its neighbour's name is read next.
    EXPECT_EQ(product.flags, walls::kProductAngUser | walls::kProductBarrierFree);
    // MONTAGE holds height, floor reference and position in that order. RH in the height place is
    // not a number and leaves -1, where a number such as 850 would be taken over.
    EXPECT_EQ(product.mountingHeight, -1.0);
    // OKRFB gives 0; the next test shows OKFFB giving 1.
    EXPECT_EQ(product.fromFinishedFloor, 0);
    EXPECT_EQ(product.mountingPosition, 5);
    EXPECT_EQ(product.weight, 3.25);
    // Six values fill indexes 0 to 5, so the sixth number lands in geometry[5] and the index after
    // it stays 0.
    EXPECT_EQ(product.geometry[5], 6.0);
    EXPECT_EQ(product.geometry[6], 0.0);
    // The two bytes between a and b come out as a colon, the character that separates items
    // elsewhere in these nodes. Z1 and Z2 are joined in order, and a line break follows the last
    // one too.
    EXPECT_EQ(product.getDrawingText(), CString("a:b\nc\n"));
    EXPECT_TRUE(product.fixingDrawing.IsEmpty());

    struct Row {
        double height;
        bool allowed;
    };
    // FIXING=400:1200 is an inclusive range with a small tolerance: 1e-11 outside either limit
    // still passes, 0.1 outside does not. Both tiny offsets are large enough to survive in a
    // double at this size, so the rows really test the tolerance.
    for (const Row& row : {Row{400, true}, Row{400 - 1e-11, true}, Row{399.9, false},
                           Row{1200 + 1e-11, true}, Row{1200.1, false}}) {
        SCOPED_TRACE(row.height);
        EXPECT_EQ(product.isMountingHeightAllowed(row.height), row.allowed);
    }
    // With both limits at 0 there is no restriction, so even a negative height is accepted.
    product.fixingMinHeight = product.fixingMaxHeight = 0;
    EXPECT_TRUE(product.isMountingHeightAllowed(-5000));
}

TEST(CIWProduct, PositionWordsAndGeometryCounts)
{
    struct Row {
        const char* montage;
        const char* geometry;
        int position;
        int finished;
        double seventh, eighth;
    };
    // The position words give 0 for INBODEN and 3 for ANWAND, while the unknown SONSTWO falls back
    // to 1. The geometry lists have ten, seven and six numbers: ten fill both checked indexes with
    // 7 and 8, seven leave the eighth at 0, six leave both at 0.
    const Row rows[] = {
        {"850:OKFFB:INBODEN", "1:2:3:4:5:6:7:8:9:10", 0, 1, 7, 8},
        {"850:OKFFB:ANWAND", "1:2:3:4:5:6:7", 3, 1, 7, 0},
        {"850:OKFFB:SONSTWO", "1:2:3:4:5:6", 1, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.montage);
        CString text;
        // The %s arguments are plain char pointers, which is what a variadic Format needs; a
        // CString object would have to be converted first.
        text.Format("<PRODUKT>\nARTNR=1\nMONTAGE=%s\nIW_GEOMETRIE=%s\n</PRODUKT>\n", row.montage,
                    row.geometry);
        auto node = tree(text.GetString());
        CIWProduct product;
        ASSERT_EQ(product.setFromNode(node.get(), "/nirgends/"), 1);
        EXPECT_EQ(product.mountingHeight, 850);
        EXPECT_EQ(product.mountingPosition, row.position);
        EXPECT_EQ(product.fromFinishedFloor, row.finished);
        EXPECT_EQ(product.geometry[6], row.seventh);
        EXPECT_EQ(product.geometry[7], row.eighth);
    }
}

TEST(CIWProduct, TextBeforeBar)
{
    // Without a bar the whole text comes back, and a bar in first place gives an empty text.
    EXPECT_EQ(walls::getTextBeforeBar("4711|A"), CString("4711"));
    EXPECT_EQ(walls::getTextBeforeBar("4711"), CString("4711"));
    EXPECT_EQ(walls::getTextBeforeBar("|A"), CString(""));
}

TEST(CIWProduct, ShippedProductsOfBothLines)
{
    ShippedCatalogues catalogues(1);
    struct Row {
        const char* key;
        const char* article;
        double weight;
        double width;
        double height;
    };
    // WC, washbasin, urinal and shower-drain modules of both lines: 500 wide.
    const Row rows[] = {
        {"TALVO_MONTARO", "910710", 11.5, 500, 1120}, {"TALVO_MONTARO", "910720", 8.2, 500, 1120},
        {"TALVO_MONTARO", "910730", 9.0, 500, 1300},  {"TALVO_MONTARO", "910740", 7.4, 500, 1200},
        {"TALV_STAV", "4501120", 12.0, 500, 1120},    {"TALV_STAV", "4502120", 8.1, 500, 1120},
        {"TALV_STAV", "4503130", 8.8, 500, 1300},     {"TALV_STAV", "4504120", 7.1, 500, 1200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.article);
        // An unknown article gives null, as the 999 look-up below shows, so the fatal check has to
        // come before the pointer is used.
        const CIWProduct* product = ShippedCatalogues::product(row.key, row.article);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->getRootItem()->getName(), CString(row.key));
        EXPECT_DOUBLE_EQ(product->weight, row.weight);
        // The width is the sum of the first two geometry values, not a single field; the height is
        // the third value by itself.
        EXPECT_DOUBLE_EQ(product->geometry[0] + product->geometry[1], row.width);
        EXPECT_DOUBLE_EQ(product->geometry[2], row.height);
        EXPECT_FALSE(product->getKtext().IsEmpty());
    }
    // The Montaro values come from "Mmd\ExtData.prd", the Stavik washbasin's from ".prdx".
    const CIWProduct* wc = ShippedCatalogues::product("TALVO_MONTARO", "910710");
    EXPECT_EQ(wc->getDrawingText(), CString("WC:H 1120\nB 500\n"));
    // Find returns -1 when the text is absent. Just this part of the path is compared, so the
    // folder in front of it may differ from one machine to the next.
    EXPECT_NE(wc->fixingDrawing.Find("Talvo Montaro/3D/WC_Befestigung.dwg"), -1);
    const CIWProduct* basin = ShippedCatalogues::product("TALV_STAV", "4502120");
    EXPECT_EQ(basin->getDrawingText(), CString("WT:H 1120\nB 500\n"));
    const CIWProduct* plate = ShippedCatalogues::product("TALVO_MONTARO", "910790");
    // The comparison is with the whole flag word, so an additional bit on this product would fail
    // here.
    EXPECT_EQ(plate->flags, walls::kProductInvisible);
    EXPECT_FALSE(plate->isMountingHeightAllowed(900));
    EXPECT_TRUE(plate->isMountingHeightAllowed(1000));
    EXPECT_EQ(ShippedCatalogues::product("TALVO_MONTARO", "999"), nullptr);

    // A number with a suffix shows the texts of its base article and keeps its own number.
    const CIWProduct* frame = ShippedCatalogues::product("TALVO_MONTARO", "910702|1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getKtext(), CString("Tragrahmen einseitig"));
    EXPECT_EQ(frame->getArtNr(), CString("910702|1"));
}

TEST(ModulVarianten, FiltersAreInheritedAndMatchOncePerPair)
{
    auto root = tree("<V>\n"
                     "<GRUPPE>\n"
                     "ART_VORFILTER=KAT:100\n"
                     "WAND_VORFILTER=VORWAND:GIBTSNICHT\n"
                     "<VARIANTE>\n"
                     "NAME=Aussen\n"
                     "ART_VORFILTER=KAT:100:200\n"
                     "WAND_VORFILTER=TRENNWAND\n"
                     "WANDHOEHEN=1000:1200\n"
                     "<MODUL>\n"
                     "ARTNR=KAT:100\n"
                     "BEZUG=OKRFB:USER:HMODUL_SWP\n"
                     "EINBAU=VAR:10:FIX:20:ANDERS:VERKLEIDUNGSDICKE\n"
                     "<MODUL>\nARTNR=KAT:101\n</MODUL>\n"
                     "</MODUL>\n"
                     "<VARIANTE>\nNAME=Innen\\r\\nZeile\n</VARIANTE>\n"
                     "</VARIANTE>\n"
                     "</GRUPPE>\n"
                     "<VARIANTE>\nNAME=Ohne Wandfilter\\nzweite\nART_VORFILTER=KAT:100\n"
                     "</VARIANTE>\n"
                     "</V>\n");
    // The group passes its filters down but gives no entry itself: the list holds Aussen, its
    // nested Innen and the variant beside the group, hence three.
    auto list = walls::readModulVarianten(*root);
    ASSERT_EQ(list.size(), 3u);
    const auto& outer = *list[0];
    // The reader ends the name with a carriage return and line feed, even when the file has a
    // single line without one.
    EXPECT_EQ(outer.name, CString("Aussen\r\n"));
    // The first word is the catalogue key, which is joined by a backslash to each number after it.
    // The group's KAT:100 comes first, then the variant's own KAT:100:200. Nothing is merged, so
    // KAT\100 appears twice.
    EXPECT_EQ(outer.articleFilter, (std::vector<CString>{"KAT\\100", "KAT\\100", "KAT\\200"}));
    // The unknown wall type GIBTSNICHT is dropped, leaving VORWAND from the group and TRENNWAND
    // from the variant itself.
    ASSERT_EQ(outer.wallTypeFilter.size(), 2u);
    EXPECT_EQ(outer.wallTypeFilter[0], walls::InstWall::VORWAND);
    EXPECT_EQ(outer.wallTypeFilter[1], walls::InstWall::TRENNWAND);
    ASSERT_EQ(outer.modules.size(), 1u);
    const auto& modul = *outer.modules[0];
    // BEZUG is read by place: OKRFB gives the height reference 2, USER the position reference 3
    // and HMODUL_SWP the height source 1.
    EXPECT_EQ(modul.heightReference, 2);
    EXPECT_EQ(modul.positionReference, 3);
    EXPECT_EQ(modul.heightSource, 1);
    // EINBAU holds three pairs of a word and an offset, one per axis. VAR:10 frees the first axis
    // and FIX:20 fixes the second.
    EXPECT_EQ(modul.fixed1, 0);
    EXPECT_EQ(modul.fixed2, 1);
    EXPECT_EQ(modul.fixed3, 1) << "any other word keeps the axis fixed";
    // Offsets are kept as text because a name can stand in place of a number.
    EXPECT_EQ(modul.offset3, CString("VERKLEIDUNGSDICKE"));
    // A MODUL inside a MODUL belongs to its parent and does not appear in the variant's own list,
    // which therefore has one entry.
    ASSERT_EQ(modul.subModules.size(), 1u);
    EXPECT_EQ(modul.subModules[0]->article, CString("101"));
    // The tree text contains a written-out backslash r and backslash n, which become a real line
    // break inside the name.
    EXPECT_EQ(list[1]->name, CString("Innen\r\nZeile\r\n")) << "nested: after its parent";
    // Innen has no wall filter of its own and takes over both types that Aussen ended up with.
    EXPECT_EQ(list[1]->wallTypeFilter.size(), 2u);
    // A written-out \n alone also becomes the pair of carriage return and line feed.
    EXPECT_EQ(list[2]->name, CString("Ohne Wandfilter\r\nzweite\r\n"));
    EXPECT_EQ(walls::normalizeVariantName(""), CString("\r\n"));
}

TEST(ModulVarianten, ShippedVariantsOfBothLines)
{
    ShippedCatalogues catalogues(1);
    ASSERT_TRUE(walls::loadModulVarianten(false));
    // The search result is handed back here as pointers beside the returned count, and the test
    // empties the vector before it looks at new entries. The first key below is in lower case and
    // still matches.
    std::vector<const walls::CInstWandModulVariante*> found;
    // Wall 1120 high: only the plain WC variant; 1300 high: also the barrier-free one.
    EXPECT_EQ(walls::findModulVarianten(found, "talvo_montaro\\910710", walls::InstWall::VORWAND,
                                        1120, 200),
              1);
    EXPECT_EQ(found[0]->modules.size(), 2u);
    EXPECT_EQ(found[0]->defaultReferenceHeight, 1000);
    found.clear();
    // A depth of -1 does not restrict the search, whereas the real depth of 149 further down rules
    // the variant out.
    EXPECT_EQ(walls::findModulVarianten(found, "TALVO_MONTARO\\910710", walls::InstWall::TRENNWAND,
                                        1300, -1),
              2);
    EXPECT_EQ(found[1]->name, CString("WC-Element barrierefrei\r\nmit Stützgriffen\r\n"));
    found.clear();
    EXPECT_EQ(walls::findModulVarianten(found, "TALVO_MONTARO\\910710", walls::InstWall::ECKWAND,
                                        1300, -1),
              0);
    EXPECT_EQ(walls::findModulVarianten(found, "TALVO_MONTARO\\910710", walls::InstWall::VORWAND,
                                        1120, 149),
              0)
        << "too shallow";

    double value = 0;
    // The measure is found by module type, article and name together. T2 with 910710 has a lateral
    // distance, but T3 with the same article has none.
    EXPECT_TRUE(walls::getModulEinbaumass("T2", "910710", "ABSTAND_SEITLICH", value));
    EXPECT_EQ(value, 105);
    EXPECT_TRUE(walls::getModulEinbaumass("T3", "910730", "ABSTAND_SEITLICH", value));
    EXPECT_EQ(value, 175);
    EXPECT_FALSE(walls::getModulEinbaumass("T3", "910710", "ABSTAND_SEITLICH", value));
    EXPECT_FALSE(walls::getModulEinbaumass("T2", "910720", "ABSTAND_OBEN", value));

    // The choice starts with the first variant and takes each variant's reference height.
    found.clear();
    walls::findModulVarianten(found, "TALVO_MONTARO\\910710", walls::InstWall::VORWAND, 1300, -1);
    walls::ModulVariantenChoice choice(found);
    EXPECT_EQ(choice.selectedIndex(), 0);
    EXPECT_EQ(choice.mountingHeight(), 1000);
    EXPECT_TRUE(choice.select(1));
    EXPECT_EQ(choice.selected(), found[1]);
    // Two variants are offered, so index 2 is out of range. The call is refused and the earlier
    // selection stays.
    EXPECT_FALSE(choice.select(2));
    EXPECT_EQ(choice.selectedIndex(), 1);

    // The other line after a forced load.
    app::montaroModeRef() = 0;
    // The variants of the first line are already loaded, so the mode is switched first and the
    // load is then forced with true.
    ASSERT_TRUE(walls::loadModulVarianten(true));
    found.clear();
    EXPECT_EQ(walls::findModulVarianten(found, "TALV_STAV\\4504120", walls::InstWall::STAENDERWAND,
                                        2000, 150),
              1);
    EXPECT_EQ(found[0]->name, CString("Dusch-Modul mit Wandablauf\r\n"));
}

TEST(ModulVarianten, EveryShippedFlushPlateSitsOnTheWallFaceAboveTheFinishedFloor)
{
    // The plate is the visible part on the cladding: placed by the product's own frame it would
    // turn with the product and stand 1000 along it, away from the face.
    ShippedCatalogues catalogues(1);
    ASSERT_TRUE(walls::loadModulVarianten(false));
    // The checks sit inside a condition, so without this count the test would pass even if no
    // plate were found.
    int plates = 0;
    for (const auto& variant : walls::modulVarianten())
        for (const auto& module : variant->modules)
            if (module->article == "910790") {
                SCOPED_TRACE(variant->name.GetString());
                ++plates;
                EXPECT_EQ(module->positionReference, 2) << "WALL";
                EXPECT_EQ(module->heightReference, 3) << "OKFFB";
                EXPECT_EQ(module->offset2, CString("1000"));
                EXPECT_EQ(module->offset3, CString("VERKLEIDUNGSDICKE"));
            }
    // The WC element's variant and the wall-hung WC's.
    EXPECT_EQ(plates, 2);
}

TEST(MontageBesonderheiten, FiltersOfTheArticleNodesInFileOrder)
{
    // Four backslashes in the literal are two in the tree text, and the reader turns those into
    // the single one of the key K\1.
    auto root = tree("<M>\n"
                     "<Artikel>\nName=K\\\\1\nWAND_VORFILTER=ECKWAND\nHalteprofile=0:0:1:1:1\n"
                     "</Artikel>\n"
                     "<Artikel>\nName=K\\\\1\nWANDHOEHEN=1000:-1\nHalteprofile=1:0:1:0:1\n"
                     "</Artikel>\n"
                     "<Artikel>\nName=K\\\\2\n</Artikel>\n"
                     "</M>\n");
    // The same variable is used for all rows on purpose: values left over from a found row would
    // show up in a later row that expects the defaults.
    construction::HoldingValues values{};
    struct Row {
        const char* key;
        int kind;
        double height;
        bool found;
        construction::HoldingValues values;
    };
    // Kind 4 at height 500 can only match the first K\1 node, since the second starts at 1000.
    // Kind 0 fails the first node's wall filter and goes on to the second, whose -1 leaves the
    // height open upwards, so 99999 matches. At 999.99999 neither node fits. K\2 is found but
    // names no profiles, so the defaults stand although the result is true.
    const Row rows[] = {
        {"K\\1", 4, 500, true, {false, false, true, true, true}},
        {"K\\1", 0, 1000, true, {true, false, true, false, true}},
        {"K\\1", 0, 99999, true, {true, false, true, false, true}},
        {"K\\1", 0, 999.99999, false, construction::kDefaultHoldingValues},
        {"K\\2", 3, 1, true, construction::kDefaultHoldingValues},
        {"K\\3", 0, 1000, false, construction::kDefaultHoldingValues},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + std::to_string(row.height));
        EXPECT_EQ(construction::findMontageBesonderheiten(*root, values, row.key, row.kind,
                                                          row.height, 150),
                  row.found);
        EXPECT_EQ(values, row.values);
    }
}

TEST(MontageBesonderheiten, ShippedFilesFollowTheProductLine)
{
    ShippedCatalogues catalogues(1);
    construction::HoldingValues values{};
    EXPECT_TRUE(
        construction::getMontageBesonderheiten(values, "TALVO_MONTARO\\910720", 0, 1200, 150));
    EXPECT_EQ(values, (construction::HoldingValues{true, true, false, false, true}));
    EXPECT_TRUE(
        construction::getMontageBesonderheiten(values, "TALVO_MONTARO\\910720", 4, 1200, 150));
    EXPECT_EQ(values, (construction::HoldingValues{true, true, true, false, false}));
    // While the first line is active, an article of the other line is not found, although the same
    // call succeeds after the switch below.
    EXPECT_FALSE(
        construction::getMontageBesonderheiten(values, "TALV_STAV\\4502120", 0, 1200, 150));

    // Changing the mode is enough here; unlike the module variants, this test makes no separate
    // load call.
    app::montaroModeRef() = 0;
    EXPECT_TRUE(construction::getMontageBesonderheiten(values, "TALV_STAV\\4502120", 0, 1200, 150));
    EXPECT_EQ(values, (construction::HoldingValues{true, true, false, false, true}));
    EXPECT_FALSE(construction::getMontageBesonderheiten(values, "TALV_STAV\\4502120", 0, 1200, 250))
        << "deeper than the node allows";
    // A failed search resets the values to the defaults and does not keep those of the successful
    // call before it.
    EXPECT_EQ(values, construction::kDefaultHoldingValues);
}

namespace {

class ProductDrawing : public WallTestDrawing {
protected:
    ProductDrawing() : WallTestDrawing("bathsuite_product_drawing") {}
};

} // namespace

TEST_F(ProductDrawing, ValuesComeFromTheSettingsKeptInTheProductsDrawing)
{
    const win::test::TempDir temp;
    const auto path = temp.path() / "Haenge-WC.dxf";
    {
        host::db::Database side;
        // The store works on the database by pointer, so it is declared after it and is destroyed
        // first. The inner block ends both before the file is read back.
        TARVEXVARS store(&side);
        // Just the flags and the height are written. The missing settings are what the later
        // checks on the floor reference and the position depend on.
        store.make_set("BAUTEIL_FLAGS", 0x14, 0);
        store.make_set("BAUTEIL_MONTAGE_HOEHE", 450.0, 0);
        ASSERT_TRUE(host::dxf::writeDxfFile(side, path).ok());
    }
    CIWProduct product;
    ASSERT_EQ(product.setFromFile(CString(path.string())), 1);
    // The article number is the file name without folder and extension.
    EXPECT_EQ(product.getArtNr(), CString("Haenge-WC"));
    // Taking over the file does not yet read its settings: the height stays -1 until
    // readDrawingValues is called, and then becomes 450.
    EXPECT_EQ(product.mountingHeight, -1.0);
    // Set by hand so that the check after reading can tell a value left alone from one reset to 0.
    product.fromFinishedFloor = 1;
    ASSERT_TRUE(product.readDrawingValues());
    // The stored 0x14 is kept and the mark for a drawing as source is added to it.
    EXPECT_EQ(product.flags, 0x14 | walls::kProductFromDrawing);
    EXPECT_EQ(product.mountingHeight, 450.0);
    EXPECT_EQ(product.fromFinishedFloor, 1) << "not in the drawing: unchanged";
    EXPECT_EQ(product.mountingPosition, 3);

    // A drawing that does not read leaves the product as it was and says so.
    std::filesystem::remove(path);
    CIWProduct gone;
    // The path is set directly, without setFromFile, so the failure tested is that of
    // readDrawingValues itself.
    gone.drawingFile = CString(path.string());
    gone.mountingHeight = -1;
    EXPECT_FALSE(gone.readDrawingValues());
    // The line break ends the current command line before the transcript is searched line by line.
    host::editor::acutPrintf("\n");
    EXPECT_EQ(gone.mountingHeight, -1.0);
    EXPECT_EQ(gone.flags, 0);
    // One matching line is enough, because other output may stand in the transcript as well.
    bool told = false;
    for (const std::string& line : host::editor::editor().commandLine().transcript())
        told = told || line.find("kann nicht gelesen werden") != std::string::npos;
    EXPECT_TRUE(told);
}
