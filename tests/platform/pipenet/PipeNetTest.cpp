// The calculation modules' stand-in reading a drawn heating plan: components linked where their
// points meet, kinds, plants from the lowest start, flow paths and sections to every consumer;
// radiators joined by the suite's connection tools (connector boxes, pipes, flexible lines);
// points sharing a place, however many and wherever they lie; the parts it leaves out and the
// plans it refuses, with their reasons.
#include "platform/pipenet/PipeNet.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;

class Plan {
public:
    ObjectId pipe(const char* storey, const char* medium, const Point3d& a, const Point3d& b)
    {
        auto line = std::make_unique<host::db::Line>(a, b);
        line->setDatabaseDefaults(db);
        line->setLayer(layer(storey, medium));
        return *db.appendToModelSpace(std::move(line));
    }
    ObjectId block(const char* name, const char* storey, const Point3d& at,
                   const std::vector<std::pair<const char*, Point3d>>& points)
    {
        ObjectId definition = db.findBlock(name);
        if (definition.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> table(db.blockTableId(),
                                                             host::db::OpenMode::ForWrite);
            definition = *table->add(std::make_unique<host::db::BlockTableRecord>(name));
        }
        auto ref = std::make_unique<host::db::BlockReference>(at, definition);
        ref->setDatabaseDefaults(db);
        ref->setLayer(layer(storey, "$OHNE$"));
        const ObjectId id = *db.appendToModelSpace(std::move(ref));
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, p] : points)
            (void)open->appendAttribute(std::make_unique<host::db::Attribute>(p, "", tag));
        return id;
    }
    // A flexible line: a 3D polyline through the points.
    ObjectId hose(const char* storey, const char* medium, const std::vector<Point3d>& points)
    {
        auto poly = std::make_unique<host::db::Polyline3d>();
        poly->setDatabaseDefaults(db);
        poly->setLayer(layer(storey, medium));
        const ObjectId id = *db.appendToModelSpace(std::move(poly));
        host::db::ObjectPtr<host::db::Polyline3d> open(id, host::db::OpenMode::ForWrite);
        for (const Point3d& p : points)
            (void)open->appendVertex(std::make_unique<host::db::Vertex>(p, 32));
        return id;
    }
    // A radiator at x joined as the rigid connection joins it: a connector box at each of its
    // points (its type field at the radiator's point, its second point 20 out towards the
    // pipe), and a pipe from the box down to the main of its medium (flow at y 0, return at
    // y -100), which ends at a tee there.
    struct Joined {
        ObjectId radiator, flowBox, returnBox, flowTee;
    };
    Joined rigidlyJoined(double x, const char* storey, double z)
    {
        Joined j;
        j.radiator =
            block("HK_0600_1000_100_HGU", storey, {x, 500, z},
                  {{"VLA1.00K", {x + 610, 450, z + 560}}, {"RLA1.00K", {x + 540, 450, z + 40}}});
        j.flowBox = block("Dose", storey, {x + 610, 450, z + 560},
                          {{"TYP", {x + 610, 450, z + 560}},
                           {"XW1", {x + 610, 450, z + 560}},
                           {"XW2", {x + 610, 430, z + 560}}});
        j.returnBox = block("Dose", storey, {x + 540, 450, z + 40},
                            {{"TYP", {x + 540, 450, z + 40}},
                             {"XW1", {x + 540, 450, z + 40}},
                             {"XW2", {x + 540, 430, z + 40}}});
        pipe(storey, "VL", {x + 610, 430, z + 560}, {x + 610, 430, z});
        pipe(storey, "VL", {x + 610, 430, z}, {x + 610, 20, z});
        pipe(storey, "RL", {x + 540, 430, z + 40}, {x + 540, -80, z});
        j.flowTee =
            block("FIT_T", storey, {x + 610, 0, z},
                  {{"P1", {x + 590, 0, z}}, {"P2", {x + 630, 0, z}}, {"P3", {x + 610, 20, z}}});
        return j;
    }
    // Any other entity on the layer of a storey and medium.
    ObjectId add(const char* storey, const char* medium, std::unique_ptr<host::db::Entity> entity)
    {
        entity->setDatabaseDefaults(db);
        entity->setLayer(layer(storey, medium));
        return *db.appendToModelSpace(std::move(entity));
    }
    // A flexible line drawn in a plan: a lightweight polyline at the points' height.
    ObjectId planHose(const char* storey, const char* medium, const std::vector<Point3d>& points)
    {
        auto poly = std::make_unique<host::db::LwPolyline>();
        poly->setDatabaseDefaults(db);
        poly->setLayer(layer(storey, medium));
        for (const Point3d& p : points)
            poly->addVertexAt(poly->numVerts(), {p.x, p.y});
        poly->setElevation(points.front().z);
        return *db.appendToModelSpace(std::move(poly));
    }
    // A radiator at x whose flow point (x, 2920, z + 600) has a connector box; the box's far
    // point lies 20 towards the mains (y 0) or, turned away, 20 behind it.
    struct Boxed {
        ObjectId radiator, box;
        Point3d flow, far;
    };
    Boxed boxedRadiator(double x, double z, bool boxTowardsMains)
    {
        Boxed b;
        b.flow = {x, 2920, z + 600};
        b.far = b.flow + host::geom::Vector3d(0, boxTowardsMains ? -20 : 20, 0);
        b.radiator = block("HK_0600_1000_100_HGU", "EG", {x - 600, 2970, z},
                           {{"VLA1.00K", b.flow}, {"RLA1.00K", {x - 70, 2920, z + 80}}});
        b.box = block("Dose", "EG", b.flow, {{"TYP", b.flow}, {"XW1", b.flow}, {"XW2", b.far}});
        return b;
    }
    std::string handle(ObjectId id) const { return id.handle().toString(); }

    host::db::Database db;

private:
    ObjectId layer(const char* storey, const char* medium)
    {
        const auto name = tvxFrameworkManager::instance().getLayername(
            {storey, "1", "H", "GR", "ZEICHNEN", medium}, true, &db);
        EXPECT_TRUE(name.ok());
        return db.findLayer(name ? name->str() : "0");
    }
};

// The components of the tree by handle, with the handles their connections name.
struct Read {
    std::unique_ptr<basekit::CNode> tree;
    std::map<std::string, std::uint64_t> keyOf;
    std::map<std::string, std::vector<std::string>> links;
    std::map<std::string, basekit::CNode*> part;
};

Read parse(const pipenet::tNet& net)
{
    Read read;
    read.tree.reset(basekit::CNode::ReadFromString(CString(net.tree)));
    const basekit::CNode* parts = read.tree ? read.tree->GetChild("Bauteile") : nullptr;
    for (int i = 0; parts && i < parts->GetChildCount(); ++i) {
        basekit::CNode* bt = parts->GetChild(i);
        const std::string id = bt->GetStringLeafValue(nullptr, "Id").str();
        read.keyOf[id] = std::stoull(bt->GetStringLeafValue(nullptr, "Ptr").str(), nullptr, 16);
        read.part[id] = bt;
        for (int c = 0; c < bt->GetChildCount(); ++c)
            read.links[id].push_back(bt->GetChild(c)->GetStringLeafValue(nullptr, "ConnId").str());
    }
    return read;
}

TEST(PipeNet, AHeatingPlanIsReadFromItsPumpToEachRadiator)
{
    // KG: the pump at z 500 between a stub and the flow main, which ends in a tee; one way up to
    // a radiator in EG, the other along to a bend and a radiator in KG. The return pipes come
    // back from both radiators to an open end. A radiator of EG, lower in the drawing's list,
    // stands on its own flow pipe with no way to the pump.
    Plan plan;
    const ObjectId stub = plan.pipe("KG", "VL", {-500, 0, 500}, {-50, 0, 500});
    const ObjectId pump =
        plan.block("Pumpe", "KG", {0, 0, 500}, {{"P1", {-50, 0, 500}}, {"P2", {50, 0, 500}}});
    const ObjectId main = plan.pipe("KG", "VL", {50, 0, 500}, {990, 0, 500});
    const ObjectId tee =
        plan.block("FIT_T", "KG", {1000, 0, 500},
                   {{"P1", {990, 0, 500}}, {"P2", {1010, 0, 500}}, {"P3", {1000, 0, 510}}});
    const ObjectId riser = plan.pipe("EG", "VL", {1000, 0, 510}, {1000, 0, 3100});
    const ObjectId upper = plan.block("HK_0500_1000_100_HGU", "EG", {1000, 0, 3100},
                                      {{"VLA", {1000, 0, 3100}}, {"RLA", {1100, 0, 3100}}});
    const ObjectId along = plan.pipe("KG", "VL", {1010, 0, 500}, {1990, 0, 500});
    const ObjectId bend = plan.block("FIT_R90", "KG", {2000, 0, 500},
                                     {{"P1", {1990, 0, 500}}, {"P2", {2000, 10, 500}}});
    const ObjectId last = plan.pipe("KG", "VL", {2000, 10, 500}, {2000, 500, 500});
    const ObjectId lower = plan.block("HK_0500_1000_100_HGU", "KG", {2000, 500, 500},
                                      {{"VLA", {2000, 500, 500}}, {"RLA", {2100, 500, 500}}});
    const ObjectId back = plan.pipe("EG", "RL", {1100, 0, 3100}, {1100, 0, 400});
    plan.pipe("KG", "RL", {2100, 500, 500}, {2100, 500, 400});
    const ObjectId alone = plan.block("HK_0500_1000_100_HGU", "EG", {5000, 0, 3100},
                                      {{"VLA", {5000, 0, 3100}}, {"RLA", {5100, 0, 3100}}});
    plan.pipe("EG", "VL", {5000, 0, 3100}, {5000, 0, 2000});
    // A block on a layer of no medium whose point meets nothing is no part of the net.
    const ObjectId label = plan.block("HKLABEL", "EG", {0, 0, 0}, {{"TEXT", {7000, 0, 0}}});

    const pipenet::tNet net = pipenet::readNet(plan.db, 1);
    ASSERT_TRUE(net.calculated()) << net.failure;
    EXPECT_EQ(net.plants, 1u);
    EXPECT_EQ(net.consumers, 2u);
    EXPECT_EQ(net.pipes, 8u);
    EXPECT_EQ(net.blocks, 6u);
    const Read read = parse(net);
    ASSERT_TRUE(read.tree);
    // The text, written a piece at a time, is the tree's text as the base library writes it.
    CString again;
    read.tree->WriteToString(again);
    EXPECT_EQ(again.str(), net.tree);
    EXPECT_EQ(read.part.count(plan.handle(label)), 0u);
    ASSERT_EQ(read.part.count(plan.handle(back)), 1u) << "the return is part of the net";
    EXPECT_EQ(read.part.at(plan.handle(back))->GetStringLeafValue(nullptr, "Medium"), "RL");
    EXPECT_EQ(read.part.at(plan.handle(riser))->GetStringLeafValue(nullptr, "Geschoss"), "EG");
    EXPECT_DOUBLE_EQ(read.part.at(plan.handle(riser))->GetDoubleLeafValue(nullptr, "Laenge"),
                     2590.0);

    // Connections name what meets them, a fitting's point before the pipe beyond it; an open end
    // names nothing.
    const auto h = [&](ObjectId id) { return plan.handle(id); };
    EXPECT_EQ(read.links.at(h(pump)), (std::vector<std::string>{h(stub), h(main)}));
    EXPECT_EQ(read.links.at(h(tee)), (std::vector<std::string>{h(main), h(along), h(riser)}));
    EXPECT_EQ(read.links.at(h(stub)), (std::vector<std::string>{"", h(pump)}));
    EXPECT_EQ(read.links.at(h(upper)), (std::vector<std::string>{h(riser), h(back)}));

    // Kinds: the tee branches, the bend bends, the radiators end their ways; the pump is none of
    // them, and neither is the radiator without a way to it... which still ends its own pipe.
    const std::map<std::string, int> kinds = {
        {h(pump), pipenet::kNoKind},        {h(tee), pipenet::kBranchComponent},
        {h(bend), pipenet::kBend},          {h(upper), pipenet::kEndComponent},
        {h(lower), pipenet::kEndComponent}, {h(main), pipenet::kNoKind},
        {h(alone), pipenet::kEndComponent}};
    for (const auto& [id, kind] : kinds)
        EXPECT_EQ(net.kindOf(read.keyOf.at(id)), kind) << id;

    // One plant from the pump: the first flow path starts with the pump's section, which ends
    // at the tee; each way beyond is a section of its own, each listed once; the return pipes and
    // the stub before the pump lie on no way.
    const basekit::CNode* plant = read.tree->GetChild("Anlagen")->GetChild("Anl");
    ASSERT_NE(plant, nullptr);
    std::vector<std::vector<std::string>> sections;
    std::vector<int> pathLengths;
    for (int f = 0; f < plant->GetChildCount(); ++f) {
        const basekit::CNode* flow = plant->GetChild(f);
        pathLengths.push_back(flow->GetChildCount());
        for (int s = 0; s < flow->GetChildCount(); ++s) {
            sections.emplace_back();
            for (int b = 0; b < flow->GetChild(s)->GetChildCount(); ++b) {
                const std::uint64_t key = std::stoull(
                    flow->GetChild(s)->GetChild(b)->GetStringLeafValue(nullptr, "Ptr").str(),
                    nullptr, 16);
                for (const auto& [id, k] : read.keyOf)
                    if (k == key)
                        sections.back().push_back(id);
            }
        }
    }
    EXPECT_EQ(pathLengths, (std::vector<int>{2, 1}));
    const std::vector<std::vector<std::string>> expected = {
        {h(pump), h(main), h(tee)},
        {h(along), h(bend), h(last), h(lower)},
        {h(riser), h(upper)},
    };
    EXPECT_EQ(sections, expected);
    EXPECT_EQ(net.sections, 3u);
}

TEST(PipeNet, ThePlantStartsAtItsLowestBlockThatIsNoFittingOrRadiator)
{
    // A radiator and a tee below the pump do not start the plant; the pump does.
    Plan plan;
    const ObjectId radiator = plan.block("HK_0500_1000_100_HGU", "KG", {0, 0, -100},
                                         {{"VLA", {0, 0, 0}}, {"RLA", {100, 0, 0}}});
    plan.pipe("KG", "VL", {0, 0, 0}, {1000, 0, 0});
    plan.block("FIT_T", "KG", {1000, 0, -50},
               {{"P1", {1000, 0, 0}}, {"P2", {1010, 0, 0}}, {"P3", {1000, 10, 0}}});
    plan.pipe("KG", "VL", {1000, 10, 0}, {1000, 500, 0});
    plan.block("HK_0500_1000_100_HGU", "KG", {1000, 500, -100},
               {{"VLA", {1000, 500, 0}}, {"RLA", {1100, 500, 0}}});
    plan.pipe("KG", "VL", {1010, 0, 0}, {1950, 0, 0});
    const ObjectId pump =
        plan.block("Pumpe", "KG", {2000, 0, 0}, {{"P1", {1950, 0, 0}}, {"P2", {2050, 0, 0}}});
    const pipenet::tNet net = pipenet::readNet(plan.db, 1);
    ASSERT_TRUE(net.calculated()) << net.failure;
    const Read read = parse(net);
    const basekit::CNode* first =
        read.tree->GetChild("Anlagen")->GetChild("Anl")->GetChild("Fl")->GetChild("Ts");
    EXPECT_EQ(
        std::stoull(first->GetChild("Bt")->GetStringLeafValue(nullptr, "Ptr").str(), nullptr, 16),
        read.keyOf.at(plan.handle(pump)));
    EXPECT_EQ(net.consumers, 2u);
    EXPECT_EQ(net.kindOf(read.keyOf.at(plan.handle(radiator))), pipenet::kEndComponent);
}

TEST(PipeNet, APlanWithoutWhatANetNeedsIsRefusedWithTheReason)
{
    struct Case {
        const char* what;
        void (*draw)(Plan&);
        const char* failure;
    };
    const Case cases[] = {
        {"no pipe of the trade's media",
         [](Plan& p) {
             p.pipe("EG", "TWK", {0, 0, 0}, {1000, 0, 0});
             p.block("Pumpe", "EG", {0, 0, 0}, {{"P1", {0, 0, 0}}});
         },
         "Die Zeichnung hat keine Leitungen der Medien VL, RL."},
        {"a radiator and a tee but nothing to start from",
         [](Plan& p) {
             p.pipe("EG", "VL", {0, 0, 0}, {1000, 0, 0});
             p.block("HK_0500_1000_100_HGU", "EG", {0, 0, 0}, {{"VLA", {0, 0, 0}}});
             p.block("FIT_T", "EG", {1000, 0, 0}, {{"P1", {1000, 0, 0}}});
         },
         "Das Rohrnetz hat keinen Anfang: kein Block (Wärmeerzeuger, Pumpe, Zähler) an den "
         "Leitungen des Mediums VL."},
        {"a pump whose pipe leads to no consumer",
         [](Plan& p) {
             p.block("Pumpe", "EG", {0, 0, 0}, {{"P1", {0, 0, 0}}, {"P2", {100, 0, 0}}});
             p.pipe("EG", "VL", {100, 0, 0}, {1000, 0, 0});
             p.block("HK_0500_1000_100_HGU", "EG", {3000, 0, 0}, {{"VLA", {3000, 0, 0}}});
             p.pipe("EG", "RL", {3000, 0, 0}, {3000, 1000, 0});
         },
         "Vom Anfang des Rohrnetzes ist kein Verbraucher zu erreichen."},
    };
    for (const Case& c : cases) {
        Plan plan;
        c.draw(plan);
        const pipenet::tNet net = pipenet::readNet(plan.db, 1);
        EXPECT_FALSE(net.calculated()) << c.what;
        EXPECT_EQ(net.failure, c.failure) << c.what;
    }
    Plan plan;
    EXPECT_EQ(pipenet::readNet(plan.db, 7).failure, "Für diese Netzart gibt es keine Berechnung.");
}

TEST(PipeNet, RadiatorsJoinedByTheSuitesToolsAreTheConsumersNotTheBoxesInFront)
{
    // On a flow main at y 0 from a pump: a radiator joined rigidly (connector boxes between its
    // points and the pipes), one joined by a pipe straight to its point, one by a flexible line.
    Plan plan;
    const ObjectId pump = plan.block("Pumpe", "OG1", {-100, 0, 2900},
                                     {{"P1", {-150, 0, 2900}}, {"P2", {-50, 0, 2900}}});
    plan.pipe("OG1", "VL", {-50, 0, 2900}, {1590, 0, 2900});
    const Plan::Joined rigid = plan.rigidlyJoined(1000, "OG1", 2900);
    plan.pipe("OG1", "VL", {1630, 0, 2900}, {2990, 0, 2900});
    const ObjectId tee =
        plan.block("FIT_T", "OG1", {3000, 0, 2900},
                   {{"P1", {2990, 0, 2900}}, {"P2", {3010, 0, 2900}}, {"P3", {3000, 10, 2900}}});
    plan.pipe("OG1", "VL", {3000, 10, 2900}, {3000, 450, 3460});
    const ObjectId straight =
        plan.block("HK_0600_1000_100_HGU", "OG1", {2400, 500, 2900},
                   {{"VLA1.00K", {3000, 450, 3460}}, {"RLA1.00K", {2930, 450, 2940}}});
    plan.pipe("OG1", "VL", {3010, 0, 2900}, {5000, 0, 2900});
    const ObjectId flexible =
        plan.block("HK_0600_1000_100_HGU", "OG1", {4400, 500, 2900},
                   {{"VLA1.00K", {5000, 450, 3460}}, {"RLA1.00K", {4930, 450, 2940}}});
    const ObjectId hose = plan.hose(
        "OG1", "VL", {{5000, 0, 2900}, {5000, 0, 3200}, {5000, 450, 3200}, {5000, 450, 3460}});

    const pipenet::tNet net = pipenet::readNet(plan.db, 1);
    ASSERT_TRUE(net.calculated()) << net.failure;
    EXPECT_EQ(net.plants, 1u);
    EXPECT_EQ(net.consumers, 3u);
    EXPECT_TRUE(net.notes.empty()) << net.notes.front();
    const Read read = parse(net);
    const auto kindOf = [&](ObjectId id) { return net.kindOf(read.keyOf.at(plan.handle(id))); };
    for (const ObjectId radiator : {rigid.radiator, straight, flexible})
        EXPECT_EQ(kindOf(radiator), pipenet::kEndComponent);
    // The boxes carry the flow on: neither a consumer nor a branch, though the type field shares
    // the connection point.
    EXPECT_EQ(kindOf(rigid.flowBox), pipenet::kNoKind);
    EXPECT_EQ(kindOf(rigid.returnBox), pipenet::kNoKind);
    EXPECT_EQ(kindOf(rigid.flowTee), pipenet::kBranchComponent);
    EXPECT_EQ(kindOf(tee), pipenet::kBranchComponent);
    EXPECT_EQ(kindOf(pump), pipenet::kNoKind);
    EXPECT_EQ(read.part.at(plan.handle(hose))->GetStringLeafValue(nullptr, "Medium"), "VL");

    // Each radiator ends a flow path; the rigid one's way runs through its flow box.
    std::vector<std::vector<std::uint64_t>> ends;
    const basekit::CNode* plant = read.tree->GetChild("Anlagen")->GetChild("Anl");
    std::set<std::uint64_t> onWays;
    for (int f = 0; f < plant->GetChildCount(); ++f)
        for (int s = 0; s < plant->GetChild(f)->GetChildCount(); ++s) {
            const basekit::CNode* section = plant->GetChild(f)->GetChild(s);
            for (int b = 0; b < section->GetChildCount(); ++b)
                onWays.insert(std::stoull(
                    section->GetChild(b)->GetStringLeafValue(nullptr, "Ptr").str(), nullptr, 16));
        }
    for (const ObjectId id : {rigid.radiator, rigid.flowBox, straight, flexible, hose})
        EXPECT_EQ(onWays.count(read.keyOf.at(plan.handle(id))), 1u) << plan.handle(id);
    EXPECT_EQ(onWays.count(read.keyOf.at(plan.handle(rigid.returnBox))), 0u);
}

TEST(PipeNet, AFlexibleLineIsReadAlongItsWholeCourse)
{
    // A flow main at y 0, z 0 from a pump, cut by three tees as the flexible connection sets
    // them: each tee's centre on the main, its run points 20 either side, its branch point P2 20
    // off; the flexible line ends at the centre with its vertex before the last on P2.
    //  - A: a 3D polyline from the far point of A's box, down, along and up onto P2 below the
    //    main;
    //  - B: a plan polyline (drawn in a plan at the height 0) onto P2 beside the main;
    //  - C: a 3D polyline begun at C's own point inside its box, whose far point faces away.
    // D hangs on a pipe that ends on a corner of A's line, where no tee sits: not joined.
    Plan plan;
    plan.block("Pumpe", "EG", {-100, 0, 0}, {{"P1", {-150, 0, 0}}, {"P2", {-50, 0, 0}}});
    std::vector<ObjectId> tees;
    double from = -50;
    for (const auto& [x, branch] : std::vector<std::pair<double, Point3d>>{
             {1000, {1000, 0, -20}}, {2000, {2000, 20, 0}}, {3000, {3000, 0, -20}}}) {
        plan.pipe("EG", "VL", {from, 0, 0}, {x - 20, 0, 0});
        tees.push_back(
            plan.block("FIT_TF", "EG", {x, 0, 0},
                       {{"P1", {x - 20, 0, 0}}, {"P2", branch}, {"P3", {x + 20, 0, 0}}}));
        from = x + 20;
    }
    plan.pipe("EG", "VL", {from, 0, 0}, {4000, 0, 0});

    const Plan::Boxed a = plan.boxedRadiator(1000, 0, true);
    const ObjectId hoseA = plan.hose(
        "EG", "VL", {a.far, {1000, 2900, -100}, {1000, 50, -100}, {1000, 0, -20}, {1000, 0, 0}});
    const Plan::Boxed b = plan.boxedRadiator(2000, -600, true);
    const ObjectId hoseB =
        plan.planHose("EG", "VL", {b.far, {2000, 300, 0}, {2000, 20, 0}, {2000, 0, 0}});
    const Plan::Boxed c = plan.boxedRadiator(3000, 0, false);
    const ObjectId hoseC = plan.hose(
        "EG", "VL", {c.flow, {3000, 2920, -100}, {3000, 50, -100}, {3000, 0, -20}, {3000, 0, 0}});
    const ObjectId toCorner = plan.pipe("EG", "VL", {5000, 50, -100}, {1000, 50, -100});
    const ObjectId d =
        plan.block("HK_0600_1000_100_HGU", "EG", {5000, 50, -100}, {{"VLA", {5000, 50, -100}}});

    const pipenet::tNet net = pipenet::readNet(plan.db, 1);
    ASSERT_TRUE(net.calculated()) << net.failure;
    EXPECT_EQ(net.consumers, 3u);
    const Read read = parse(net);
    const auto h = [&](ObjectId id) { return plan.handle(id); };
    const auto kindOf = [&](ObjectId id) { return net.kindOf(read.keyOf.at(h(id))); };
    for (const ObjectId radiator : {a.radiator, b.radiator, c.radiator})
        EXPECT_EQ(kindOf(radiator), pipenet::kEndComponent) << h(radiator);
    for (const ObjectId tee : tees)
        EXPECT_EQ(kindOf(tee), pipenet::kBranchComponent) << h(tee);

    // A line connects at its ends and where a block joins its course: the box (or C's
    // radiator), the tee's branch point, and its end at the tee's centre, which meets nothing.
    EXPECT_EQ(read.links.at(h(hoseA)), (std::vector<std::string>{h(a.box), h(tees[0]), ""}));
    EXPECT_EQ(read.links.at(h(hoseB)), (std::vector<std::string>{h(b.box), h(tees[1]), ""}));
    EXPECT_EQ(read.links.at(h(hoseC)), (std::vector<std::string>{h(c.radiator), h(tees[2]), ""}));
    EXPECT_EQ(read.links.at(h(tees[0])).at(1), h(hoseA));
    const basekit::CNode* hoseNode = read.part.at(h(hoseA));
    const basekit::CNode* onBranch = hoseNode->GetChild(1);
    EXPECT_EQ(Point3d(onBranch->GetDoubleLeafValue(nullptr, "Pos", 0.0, ':', 1),
                      onBranch->GetDoubleLeafValue(nullptr, "Pos", 0.0, ':', 2),
                      onBranch->GetDoubleLeafValue(nullptr, "Pos", 0.0, ':', 3)),
              Point3d(1000, 0, -20));
    EXPECT_DOUBLE_EQ(hoseNode->GetDoubleLeafValue(nullptr, "Laenge"),
                     700 + 2850 + std::hypot(50.0, 80.0) + 20);
    // The pipe ending on A's corner meets nothing there, and D is named with the reason.
    EXPECT_EQ(read.links.at(h(toCorner)), (std::vector<std::string>{h(d), ""}));
    ASSERT_EQ(net.notes.size(), 1u);
    EXPECT_EQ(net.notes.front(),
              "Der Block \"HK_0600_1000_100_HGU\" " + h(d) +
                  " im Geschoss EG ist vom Anfang des Rohrnetzes nicht zu erreichen: er hängt an "
                  "keinem Rohrnetz mit einem Anfang (Wärmeerzeuger, Pumpe, Zähler); die Leitung " +
                  h(toCorner) + " endet auf der Leitung " + h(hoseA) +
                  " bei 1000:50:-100, wo kein T-Stück sitzt (FITTINGS setzt es ein). Er fehlt in "
                  "der Berechnung.");
}

TEST(PipeNet, PointsSharingAPlaceAreOnePlaceWhereverTheyLie)
{
    // The same plan at the origin, beyond a billion and at 1e300 (laid out along y, x far
    // out): a pump, a main whose two pipes meet 0.3 apart across a cell border (points closer
    // than the tolerance of 0.5 are one place), and a radiator; a pipe end 0.6 from the main's
    // end meets nothing.
    for (const double far : {0.0, 1.0e9 + 0.25, -1.0e300}) {
        Plan plan;
        const auto at = [far](double y, double z) { return Point3d(far, y, z); };
        plan.block("Pumpe", "KG", at(0, 0), {{"P1", at(-50, 0)}, {"P2", at(50, 0)}});
        plan.pipe("KG", "VL", at(50, 0), at(999.8, 0));
        plan.pipe("KG", "VL", at(1000.1, 0), at(2000, 0));
        const ObjectId radiator = plan.block("HK_0500_1000_100_HGU", "KG", at(2000, 0),
                                             {{"VLA", at(2000, 0)}, {"RLA", at(2100, 0)}});
        const ObjectId loose = plan.pipe("KG", "VL", at(2000.6, 0), at(2000.6, 900));
        const pipenet::tNet net = pipenet::readNet(plan.db, 1);
        ASSERT_TRUE(net.calculated()) << far << ": " << net.failure;
        const Read read = parse(net);
        EXPECT_EQ(net.consumers, 1u) << far;
        EXPECT_EQ(net.kindOf(read.keyOf.at(plan.handle(radiator))), pipenet::kEndComponent) << far;
        EXPECT_EQ(read.links.at(plan.handle(loose)), (std::vector<std::string>{"", ""})) << far;
    }

    // Ten thousand pipes from one point, each to a radiator of its own, with the pump there:
    // every pipe meets the pump, and every radiator is a consumer.
    Plan plan;
    const ObjectId pump =
        plan.block("Pumpe", "KG", {0, 0, 0}, {{"P1", {-50, 0, 0}}, {"P2", {0, 0, 0}}});
    plan.pipe("KG", "VL", {-50, 0, 0}, {-500, 0, 0});
    const int n = 10000;
    std::vector<ObjectId> pipes;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        const Point3d end(20000 * std::cos(a), 20000 * std::sin(a), 0);
        pipes.push_back(plan.pipe("KG", "VL", {0, 0, 0}, end));
        if (i % 1000 == 0)
            plan.block("HK_0500_1000_100_HGU", "KG", end, {{"VLA", end}});
    }
    const pipenet::tNet net = pipenet::readNet(plan.db, 1);
    ASSERT_TRUE(net.calculated()) << net.failure;
    EXPECT_EQ(net.consumers, 10u);
    const Read read = parse(net);
    EXPECT_EQ(read.links.at(plan.handle(pipes[n / 2])).front(), plan.handle(pump));
    EXPECT_EQ(read.links.at(plan.handle(pump))[1], plan.handle(pipes.front()));
}

TEST(PipeNet, WhatTheNetLeavesOutIsNamedWithTheReason)
{
    // A pump feeding one radiator; a pipe with a NaN end, a block with an infinite point and
    // curves that are no pipes are left out; a radiator whose branch ends on the main's course,
    // where no tee sits, and one joined only by its return cannot be reached.
    Plan plan;
    plan.block("Pumpe", "EG", {0, 0, 0}, {{"P1", {-50, 0, 0}}, {"P2", {50, 0, 0}}});
    const ObjectId main = plan.pipe("EG", "VL", {50, 0, 0}, {3000, 0, 0});
    plan.block("HK_0500_1000_100_HGU", "EG", {3000, 0, 0}, {{"VLA", {3000, 0, 0}}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ObjectId broken = plan.pipe("EG", "VL", {0, 500, 0}, {nan, 500, 0});
    const ObjectId far = plan.block("FIT_T", "EG", {0, 0, 0},
                                    {{"P1", {std::numeric_limits<double>::infinity(), 0, 0}}});
    const ObjectId branch = plan.pipe("EG", "VL", {1500, 0, 0}, {1500, 800, 0});
    const ObjectId cut = plan.block("HK_0500_1000_100_HGU", "EG", {1500, 800, 0},
                                    {{"VLA", {1500, 800, 0}}, {"RLA", {1600, 800, 0}}});
    const ObjectId dry = plan.block("HK_0500_1000_100_HGU", "EG", {5000, 800, 0},
                                    {{"VLA", {5000, 800, 0}}, {"RLA", {5100, 800, 0}}});
    plan.pipe("EG", "RL", {5100, 800, 0}, {5100, 0, 0});
    // An arc drawn as a bend and a flexible line of one vertex are no pipes; a node dot (a closed
    // polyline) on the pipe is none either, and not said.
    const ObjectId arc = plan.add("EG", "VL",
                                  std::make_unique<host::db::Arc>(Point3d(3000, 500, 0),
                                                                  host::geom::Vector3d::kZAxis, 500,
                                                                  0.0, 1.5707963267948966));
    const ObjectId single = plan.hose("EG", "VL", {{4000, 0, 0}});
    auto dot = std::make_unique<host::db::LwPolyline>();
    dot->addVertexAt(0, {995, 0}, 1.0);
    dot->addVertexAt(1, {1005, 0}, 1.0);
    dot->setClosed(true);
    plan.add("EG", "VL", std::move(dot));

    const pipenet::tNet net = pipenet::readNet(plan.db, 1);
    ASSERT_TRUE(net.calculated()) << net.failure;
    EXPECT_EQ(net.consumers, 1u);
    const auto h = [&](ObjectId id) { return plan.handle(id); };
    const std::vector<std::string> expected = {
        "Die Leitung " + h(broken) +
            " auf dem Layer \"EG_1_H_GR_ZEICHNEN_VL\" hat Koordinaten, die keine endlichen Zahlen "
            "sind: sie fehlt im Rohrnetz.",
        "Der Block \"FIT_T\" " + h(far) +
            " auf dem Layer \"EG_1_H_GR_ZEICHNEN_$OHNE$\" hat Punkte, die keine endlichen Zahlen "
            "sind: er fehlt im Rohrnetz.",
        "Die Leitung " + h(arc) +
            " auf dem Layer \"EG_1_H_GR_ZEICHNEN_VL\" ist ein Kreisbogen, keine Linie oder "
            "Polylinie: sie fehlt im Rohrnetz.",
        "Die Leitung " + h(single) +
            " auf dem Layer \"EG_1_H_GR_ZEICHNEN_VL\" hat weniger als zwei Punkte: sie fehlt im "
            "Rohrnetz.",
        "Der Block \"HK_0500_1000_100_HGU\" " + h(cut) +
            " im Geschoss EG ist vom Anfang des Rohrnetzes nicht zu erreichen: er hängt an keinem "
            "Rohrnetz mit einem Anfang (Wärmeerzeuger, Pumpe, Zähler); die Leitung " +
            h(branch) + " endet auf der Leitung " + h(main) +
            " bei 1500:0:0, wo kein T-Stück sitzt (FITTINGS setzt es ein). Er fehlt in der "
            "Berechnung.",
        "Der Block \"HK_0500_1000_100_HGU\" " + h(dry) +
            " im Geschoss EG hat keinen Anschluss an eine Leitung des Mediums VL: er fehlt in der "
            "Berechnung.",
    };
    EXPECT_EQ(net.notes, expected);
    EXPECT_EQ(net.moreNotes, 0u);
}

} // namespace
