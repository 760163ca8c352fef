// Radiators drawn into the drawing, redrawn in place and labelled: the reference and its data,
// the pump mark, the alignment of a longer radiator to its pipes, the failures that must leave
// the drawing as it was, and the label's texts and scale.
#include "RadiatorFixture.h"

#include "plantools/app/SettingsDefinitions.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/tConnection.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

std::vector<ObjectId> placementModelSpace(host::db::Database& db)
{
    std::vector<ObjectId> live;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Entity> entity(id); entity && !entity->isErased())
            live.push_back(id);
    return live;
}

// The positions of the reference's attributes by tag.
std::map<std::string, Point3d> placementAttributes(ObjectId reference)
{
    std::map<std::string, Point3d> out;
    ObjectPtr<host::db::BlockReference> ref(reference);
    for (ObjectId id : ref->attributeIds())
        if (ObjectPtr<host::db::Attribute> attribute(id); attribute && !attribute->isErased())
            out[attribute->tag()] = attribute->position();
    return out;
}

// A label drawing with text fields of the given tags, its texts `height` high.
ObjectId placementLabelBlock(const char* name, double height,
                             std::initializer_list<const char*> tags)
{
    auto* block = new host::db::BlockTableRecord(name);
    const ObjectId id = BlockDefEinfuegen(block);
    ObjectPtr<host::db::BlockTableRecord> record(id, host::db::OpenMode::ForWrite);
    double y = 0;
    for (const char* tag : tags) {
        record->appendEntity(std::make_unique<host::db::AttributeDefinition>(Point3d(1, y, 0), "-",
                                                                             tag, tag, height));
        y += height * 1.5;
    }
    return id;
}

class RadiatorPlacementTest : public RadiatorDrawingTest {
protected:
    RadiatorPlacementTest() { Heizkoerper::labelState() = {}; }
    ~RadiatorPlacementTest() override { Heizkoerper::labelState() = {}; }

    // A top-view radiator of the sample data drawn at the point.
    ObjectId drawTopRadiator(const Point3d& at, int length = 1000, int depth = 100)
    {
        store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
        Heizkoerper::tDrawData record;
        record.data = sampleData();
        record.data.length = length;
        record.data.depth = depth;
        return record.drawRadiator(at, 0.0, "Set#1", ObjectId());
    }
};

} // namespace

TEST_F(RadiatorPlacementTest, DrawnRadiatorCarriesItsDataAndPumpMark)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
    Heizkoerper::tDrawData record;
    record.data = sampleData();
    record.pump = 1;
    const ObjectId drawn = record.drawRadiator({5000, 2000, 0}, 0.0, "Set#1", ObjectId());
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(record.blockId, drawn);
    {
        ObjectPtr<host::db::BlockReference> ref(drawn);
        EXPECT_EQ(ref->blockName(), "O_HK_0600_1000_100_ABU");
        EXPECT_TRUE(ref->position().isEqualTo({5000, 2000, 0}));
    }
    // The top view places A at x0 - 110 and B at x0 - 40, on the far side of the base point.
    const auto at = placementAttributes(drawn);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_TRUE(at.at("VLA1.00K").isEqualTo({5000 - 500 - 110, 2000 - 50, 0}));
    EXPECT_TRUE(at.at("RLA1.00K").isEqualTo({5000 - 500 - 40, 2000 - 50, 0}));
    EXPECT_EQ(Heizkoerper::getRedrawPump(drawn), 1);

    Heizkoerper::tDrawData loaded;
    ASSERT_EQ(loaded.loadFromObject(drawn, false), 1);
    EXPECT_EQ(loaded.data.heatOutput, 850);
    EXPECT_EQ(loaded.connectionSetText, "Set#1");

    // Without a pump no mark is written; a second radiator of the same shape reuses the block.
    Heizkoerper::tDrawData plain;
    plain.data = sampleData();
    const ObjectId second = plain.drawRadiator({0, 0, 0}, 0.0, "", ObjectId());
    EXPECT_EQ(Heizkoerper::getRedrawPump(second), -1);
    ObjectPtr<host::db::BlockReference> a(drawn), b(second);
    EXPECT_EQ(a->blockTableRecord(), b->blockTableRecord());
}

TEST_F(RadiatorPlacementTest, InvalidConnectionCodeDrawsNothing)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
    Heizkoerper::tDrawData record;
    record.data = sampleData();
    setRadiatorText(record.data.connectionCode, 5, "AZU");
    EXPECT_TRUE(record.drawRadiator({0, 0, 0}, 0.0, "", ObjectId()).isNull());
    EXPECT_TRUE(placementModelSpace(database).empty());
}

TEST_F(RadiatorPlacementTest, LongerRadiatorIsMovedSoItsConnectionsMeetThePipesAgain)
{
    const ObjectId radiator = drawTopRadiator({3000, 1000, 0});
    ASSERT_FALSE(radiator.isNull());
    // The radiator was connected: it keeps the options it was connected with.
    CConnSettings settings;
    settings.readDefaults(store);
    ASSERT_TRUE(settings.store(store, radiator));
    const auto before = placementAttributes(radiator);
    const std::string handle = radiator.handle().toString();

    Heizkoerper::tDrawData record;
    ASSERT_EQ(record.loadFromObject(radiator, false), 1);
    record.data.length = 1200;
    const ObjectId redrawn = record.redrawRadiator("Set#1", true);
    ASSERT_EQ(redrawn, radiator);
    EXPECT_EQ(redrawn.handle().toString(), handle);

    // Both connections are on the left: 200 longer puts them 100 further left, so the radiator
    // moves 100 to the right and its connections stand where they stood.
    ObjectPtr<host::db::BlockReference> ref(radiator);
    EXPECT_EQ(ref->blockName(), "O_HK_0600_1200_100_ABU");
    EXPECT_TRUE(ref->position().isEqualTo({3100, 1000, 0}));
    ref.close();
    const auto after = placementAttributes(radiator);
    ASSERT_EQ(after.size(), 2u);
    for (const auto& [tag, point] : before)
        EXPECT_TRUE(after.at(tag).isEqualTo(point)) << tag;
    EXPECT_EQ(placementModelSpace(database).size(), 1u) << "the new reference is gone";
}

TEST_F(RadiatorPlacementTest, ConnectionsMovedInYAreNotAligned)
{
    // 200 deep has its connections at y -100 from the base point, 100 deep at -50: 50 up.
    const ObjectId radiator = drawTopRadiator({0, 0, 0}, 1000, 200);
    const ObjectId deeper = drawTopRadiator({0, 0, 0}, 1000, 100);
    CConnSettings settings;
    settings.readDefaults(store);
    ASSERT_TRUE(settings.store(store, radiator));
    Heizkoerper::tDrawData record;
    ASSERT_EQ(record.loadFromObject(radiator, false), 1);
    EXPECT_FALSE(record.alignByConnections(radiator, deeper));
    ObjectPtr<host::db::BlockReference> ref(deeper);
    EXPECT_TRUE(ref->position().isEqualTo({0, 0, 0})) << "nothing moved";
}

// The connection engine of the module with the test drawing's settings and the shipped
// connector boxes.
struct PlacementConnServices : FakeConnServices {
    PlacementConnServices(host::db::Database& database, TARVEXVARS& drawingStore)
        : FakeConnServices(database), drawingStore(drawingStore)
    {
        folder = std::string(TVX_SOURCE_DIR) + "/data/Data/";
    }
    TARVEXVARS* settings() override { return &drawingStore; }
    TARVEXVARS& drawingStore;
};

// The lines of model space that start or end at the point.
std::vector<ObjectId> placementLinesAt(host::db::Database& db, const Point3d& at)
{
    std::vector<ObjectId> found;
    for (ObjectId id : placementModelSpace(db))
        if (ObjectPtr<host::db::Line> line(id);
            line && (line->start().isEqualTo(at) || line->end().isEqualTo(at)))
            found.push_back(id);
    return found;
}

TEST_F(RadiatorPlacementTest, ARedrawnConnectedRadiatorMeetsItsPipesAgain)
{
    PlacementConnServices services(database, store);
    CConnEngine::destroyInstance();
    CConnEngine::setModuleServices(&services);
    // Fittings (and connector boxes) 20 long, as the module's settings have them.
    store.make_set("FITSCALE", 20.0, 2);
    ObjectId layers[2];
    {
        ObjectPtr<host::db::SymbolTable> table(database.layerTableId(),
                                               host::db::OpenMode::ForWrite);
        layers[0] = *table->add(std::make_unique<host::db::LayerTableRecord>("H-VL"));
        layers[1] = *table->add(std::make_unique<host::db::LayerTableRecord>("H-RL"));
    }
    struct Case {
        const char* what;
        int length, depth; // the new size; drawn 1000 long and 200 deep
        double movedX;     // where the radiator's base point goes in x
        double pointY;     // where its connections stand afterwards
        bool reconnected;
    };
    // Drawn at (3000, 1000): connections A and B at x 3000 - 500 - 110 = 2390 and - 40 = 2460,
    // half the depth in front of the wall, y 900; the flow main at y 500, the return at y 350.
    const Case cases[] = {
        // Both connections on the left: 200 longer moves them 100 left, so the radiator moves
        // 100 right, the connections meet the old routes and nothing is traced.
        {"200 longer", 1200, 200, 3100, 900, false},
        // 100 shallower brings the connections 50 up (y 950): no alignment; the routes are traced
        // away and drawn anew from the new points down to the same mains.
        {"50 up in y", 1000, 100, 3000, 950, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ObjectId id : placementModelSpace(database))
            ObjectPtr<host::db::Entity>(id, host::db::OpenMode::ForWrite)->erase();
        const ObjectId flowMain = *database.appendToModelSpace(
            std::make_unique<host::db::Line>(Point3d(0, 500, 0), Point3d(9000, 500, 0)));
        const ObjectId returnMain = *database.appendToModelSpace(
            std::make_unique<host::db::Line>(Point3d(0, 350, 0), Point3d(9000, 350, 0)));
        ObjectPtr<host::db::Entity>(flowMain, host::db::OpenMode::ForWrite)->setLayer(layers[0]);
        ObjectPtr<host::db::Entity>(returnMain, host::db::OpenMode::ForWrite)->setLayer(layers[1]);
        const ObjectId radiator = drawTopRadiator({3000, 1000, 0}, 1000, 200);
        ASSERT_FALSE(radiator.isNull());
        // Connected as ANBINDEN_STARR connects it: each point to the main of its medium, the
        // options kept on the radiator.
        CConnEngine* engine = CConnEngine::getInstance();
        engine->resetDefaults();
        for (const auto& [medium, pipe, x, y] :
             {std::tuple(ConnTypes::kFlow, flowMain, 2390.0, 500.0),
              std::tuple(ConnTypes::kReturn, returnMain, 2460.0, 350.0)}) {
            RigidConn::tConnection target;
            target.m_medium = medium;
            target.m_pipe = pipe;
            target.m_layer = medium == ConnTypes::kFlow ? layers[0] : layers[1];
            target.m_targetPoint = {x, y, 0};
            ASSERT_EQ(engine->connectRigidFromObject(radiator, target, 0), 1);
        }
        CConnSettings settings;
        settings.readDefaults(store);
        ASSERT_TRUE(settings.store(store, radiator));
        const std::vector<ObjectId> oldRoutes = placementLinesAt(database, {2390, 500, 0});
        ASSERT_EQ(oldRoutes.size(), 1u) << "the flow route reaches its main";
        ASSERT_EQ(placementLinesAt(database, {2390, 880, 0}), oldRoutes)
            << "from 20 below the point, past its connector box";

        Heizkoerper::tDrawData record;
        ASSERT_EQ(record.loadFromObject(radiator, false), 1);
        record.data.length = c.length;
        record.data.depth = c.depth;
        ASSERT_EQ(record.redrawRadiator("Set#1", true), radiator);

        ObjectPtr<host::db::BlockReference> ref(radiator);
        EXPECT_TRUE(ref->position().isEqualTo({c.movedX, 1000, 0}));
        ref.close();
        const auto points = placementAttributes(radiator);
        EXPECT_TRUE(points.at("VLA1.00K").isEqualTo({2390, c.pointY, 0}));
        EXPECT_TRUE(points.at("RLA1.00K").isEqualTo({2460, c.pointY, 0}));
        // Each route runs from 20 below its point straight down to its main, which stays whole.
        const std::vector<ObjectId> flow = placementLinesAt(database, {2390, c.pointY - 20, 0});
        const std::vector<ObjectId> back = placementLinesAt(database, {2460, c.pointY - 20, 0});
        ASSERT_EQ(flow.size(), 1u);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(placementLinesAt(database, {2390, 500, 0}), flow);
        EXPECT_EQ(placementLinesAt(database, {2460, 350, 0}), back);
        EXPECT_EQ(flow == oldRoutes, !c.reconnected) << "the old route is kept or replaced";
        if (c.reconnected) {
            EXPECT_FALSE(ObjectPtr<host::db::Line>(oldRoutes[0])) << "the old route is gone";
        }
        ObjectPtr<host::db::Line> main(flowMain);
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->start().isEqualTo({0, 500, 0}) && main->end().isEqualTo({9000, 500, 0}));
        // One box for each connection, at the connection.
        int boxes = 0;
        for (ObjectId id : placementModelSpace(database))
            if (ObjectPtr<host::db::BlockReference> box(id); box && box->blockName() == "Dose") {
                ++boxes;
                EXPECT_DOUBLE_EQ(box->position().y, c.pointY);
            }
        EXPECT_EQ(boxes, 2);
    }
    CConnEngine::destroyInstance();
    CConnEngine::setModuleServices(nullptr);
}

TEST_F(RadiatorPlacementTest, RedrawOfAnOldReferenceThatCannotChangeLeavesNoDuplicate)
{
    const ObjectId radiator = drawTopRadiator({0, 0, 0});
    {
        ObjectPtr<host::db::SymbolTable> layers(database.layerTableId(),
                                                host::db::OpenMode::ForWrite);
        const ObjectId locked = *layers->add(std::make_unique<host::db::LayerTableRecord>("ZU"));
        layers.close();
        ObjectPtr<host::db::Entity> entity(radiator, host::db::OpenMode::ForWrite);
        entity->setLayer(locked);
        entity.close();
        ObjectPtr<host::db::LayerTableRecord>(locked, host::db::OpenMode::ForWrite)
            ->setIsLocked(true);
    }
    Heizkoerper::tDrawData record;
    ASSERT_EQ(record.loadFromObject(radiator, false), 1);
    record.data.length = 1400;
    EXPECT_TRUE(record.redrawRadiator("", false).isNull()) << "a redraw that failed says so";
    const auto left = placementModelSpace(database);
    ASSERT_EQ(left.size(), 1u) << "the new reference does not stay beside the old one";
    ObjectPtr<host::db::BlockReference> ref(radiator);
    EXPECT_EQ(ref->blockName(), "O_HK_0600_1000_100_ABU");
}

TEST_F(RadiatorPlacementTest, LabelTextsFollowTheTable)
{
    struct Case {
        int sections;
        int depth;
        bool withManufacturer;
        const char* typmod;
        const char* maker;
    };
    const Case cases[] = {
        {0, 100, true, "Typ22-600/1000", "Kermi FKO Typ22"},
        {12, 110, true, "12/600/110", "Kermi FKO Typ22"},
        {0, 100, false, "Typ22-600/1000", "FKO Typ22 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typmod);
        Heizkoerper::tDrawData record;
        record.data = sampleData();
        setRadiatorText(record.data.type, 64, "Typ22");
        record.data.sections = c.sections;
        record.data.depth = c.depth;
        std::map<std::string, CString> texts;
        for (auto& [tag, text] : Heizkoerper::radiatorLabelTexts(record, c.withManufacturer))
            texts[tag] = text;
        EXPECT_EQ(texts["TYPMOD"], c.typmod);
        EXPECT_EQ(texts["HERSTELLER_2"], c.maker);
        EXPECT_EQ(texts.count("HER"), c.withManufacturer ? 1u : 0u);
        EXPECT_EQ(texts["HERSTELLER_1"], "0.12/Küche");
        EXPECT_EQ(texts["MS+"], "36.5 kg/h");
        EXPECT_EQ(texts.count("HERSTELLER_4"), 0u) << "no connection set";
    }
    // The connection set's maker parts, unless the set is user-defined.
    Heizkoerper::tDrawData record;
    record.data = sampleData();
    record.connectionSetText = "a.b.Heimeier#x#y#z#Thermo";
    std::map<std::string, CString> texts;
    for (auto& [tag, text] : Heizkoerper::radiatorLabelTexts(record, true))
        texts[tag] = text;
    EXPECT_EQ(texts["HERSTELLER_5"], "Heimeier");
    EXPECT_EQ(texts["HERSTELLER_6"], "Thermo");
    record.connectionSetText = "a.b.Benutzerdefiniert#x#y#z#Thermo";
    for (auto& [tag, text] : Heizkoerper::radiatorLabelTexts(record, true))
        EXPECT_NE(tag, "HERSTELLER_5");
}

TEST_F(RadiatorPlacementTest, LabelScaleFollowsTheLabelDrawingsTextHeight)
{
    store.make_set("MASSSTAB", 50.0, 2);
    store.make_set("RN_LABEL_TEXTHEIGHT", 2.5, 0);
    const struct {
        const char* name;
        double textHeight;
        double scale;
    } cases[] = {{"LABEL_25", 2.5, 50}, {"LABEL_10", 1.0, 125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId block = placementLabelBlock(c.name, c.textHeight, {"RNR"});
        EXPECT_FALSE(Heizkoerper::inspectLabelBlock(block)) << "all right of the base point";
        EXPECT_DOUBLE_EQ(Heizkoerper::getLabelBlockScale(), c.scale);
    }
}

TEST_F(RadiatorPlacementTest, LabelIsLinkedFilledAndKeptWhenANewOneIsRefused)
{
    const ObjectId radiator = drawTopRadiator({0, 0, 0});
    placementLabelBlock("TESTLABEL", 2.5, {"RNR", "TYPMOD", "QHK+"});
    Heizkoerper::labelState().blockPath = "TESTLABEL";
    const ObjectId label = Heizkoerper::insertRadiatorLabel({0, 500, 0}, 0.0, radiator, ObjectId());
    ASSERT_FALSE(label.isNull());
    EXPECT_EQ(Heizkoerper::getLinkedRadiatorId(radiator), label) << "linked by handle";
    std::map<std::string, std::string> texts;
    {
        ObjectPtr<host::db::BlockReference> ref(label);
        for (ObjectId id : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
                texts[attribute->tag()] = attribute->textString();
    }
    EXPECT_EQ(texts["RNR"], "0.12");
    EXPECT_EQ(texts["TYPMOD"], "22-600/1000");
    EXPECT_EQ(texts["QHK+"], "850 W");

    // Relabelling with the prompt refused (no answer) keeps the label the radiator had.
    EXPECT_TRUE(Heizkoerper::labelRadiator(radiator, label, true).isNull());
    ObjectPtr<host::db::BlockReference> kept(label);
    EXPECT_TRUE(kept) << "the old label is not erased before a new one stands";

    // Renewed without asking: a new label in its place, the old one gone, the link updated.
    kept.close();
    const ObjectId renewed = Heizkoerper::labelRadiator(radiator, label, false);
    ASSERT_FALSE(renewed.isNull());
    EXPECT_FALSE(ObjectPtr<host::db::BlockReference>(label));
    EXPECT_EQ(Heizkoerper::getLinkedRadiatorId(radiator), renewed);
    ObjectPtr<host::db::BlockReference> fresh(renewed);
    EXPECT_TRUE(fresh->position().isEqualTo({0, 500, 0}));
}

// Every radiator label drawing shipped carries only tags of the label table, so each of its
// texts shows the radiator's data; a new user's label (the default of HK_LAST_USED_LABEL) shows
// room number, room name and output among them.
TEST_F(RadiatorPlacementTest, TheShippedLabelDrawingsShowTheRadiatorsData)
{
    Heizkoerper::tDrawData record;
    record.data = sampleData();
    record.connectionSetText = "a.b.Heimeier#x#y#z#Thermo";
    std::map<std::string, CString> table;
    for (auto& [tag, text] : Heizkoerper::radiatorLabelTexts(record, true))
        table[tag] = text;

    const std::filesystem::path folder =
        std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Labels";
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.path().stem().string().rfind("Heizung_Heizkoerper", 0) == 0)
            names.push_back(file.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"Heizung_Heizkoerper3", "Heizung_Heizkoerper_Daten",
                                               "Heizung_Heizkoerper_Handwerker"}));

    const ObjectId radiator = drawTopRadiator({0, 0, 0});
    store.make_set("HK_TEXTMITHERSTELLER", 1, 2);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The drawing's tags as written in the file.
        auto drawing = host::dxf::readDxfFile(folder / (name + ".dxf"));
        ASSERT_TRUE(drawing) << drawing.error().message;
        std::vector<std::string> tags;
        {
            ObjectPtr<host::db::BlockTableRecord> space((*drawing)->modelSpaceId());
            for (ObjectId id : space->entityIds())
                if (ObjectPtr<host::db::AttributeDefinition> field(id); field)
                    tags.push_back(field->tag());
        }
        ASSERT_FALSE(tags.empty());
        for (const std::string& tag : tags)
            EXPECT_EQ(table.count(tag), 1u) << tag << " is no tag of the label table";

        // Placed for the radiator, each text shows its part of the data.
        const ObjectId block =
            BlockDefLoad(CString((folder / (name + ".dwg")).string()), CString(name));
        ASSERT_FALSE(block.isNull());
        Heizkoerper::labelState().blockPath = CString(name);
        const ObjectId label =
            Heizkoerper::insertRadiatorLabel({0, 500, 0}, 0.0, radiator, ObjectId());
        ASSERT_FALSE(label.isNull());
        ObjectPtr<host::db::BlockReference> ref(label);
        ASSERT_EQ(ref->attributeIds().size(), tags.size());
        for (ObjectId id : ref->attributeIds()) {
            ObjectPtr<host::db::Attribute> field(id);
            EXPECT_EQ(field->textString(), table[field->tag()].str()) << field->tag();
            EXPECT_FALSE(field->textString().empty()) << field->tag();
        }
    }

    // A new user's label drawing, the one the module defines as HK_LAST_USED_LABEL.
    CString chosen;
    for (const plantools::app::VarDefinition& d : plantools::app::plantoolsVariables1(nullptr))
        if (std::string(d.key) == "HK_LAST_USED_LABEL")
            chosen = std::get<CString>(d.value);
    ASSERT_EQ(chosen, CString("Heizung_Heizkoerper3"));
    auto drawing = host::dxf::readDxfFile(folder / (chosen.str() + ".dxf"));
    ASSERT_TRUE(drawing);
    std::vector<std::string> shown;
    ObjectPtr<host::db::BlockTableRecord> space((*drawing)->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::AttributeDefinition> field(id); field)
            shown.push_back(field->tag());
    for (const char* tag : {"RNR", "RNAME", "QHK+"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), tag), shown.end()) << tag;
}

TEST_F(RadiatorPlacementTest, AnObjectThatIsNoRadiatorStillGetsALabel)
{
    const ObjectId other = insertBlock("SCHRANK", {100, 100, 0});
    placementLabelBlock("TESTLABEL", 2.5, {"RNR"});
    Heizkoerper::labelState().blockPath = "TESTLABEL";
    const ObjectId label = Heizkoerper::insertRadiatorLabel({0, 0, 0}, 0.0, other, ObjectId());
    ASSERT_FALSE(label.isNull());
    ObjectPtr<host::db::BlockReference> ref(label);
    ObjectPtr<host::db::Attribute> field(ref->attributeIds().front());
    EXPECT_EQ(field->textString(), "-") << "the label drawing's own text stays";
}
