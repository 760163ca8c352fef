// Tests of the manifold drawing: body length, socket axes and consoles, and a drawn compact
// manifold with its body, sockets and inline parts.
#include "plantools/pipes2d/VerteilerDrawing.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace host::db;
using host::geom::Point3d;

namespace {

// Tests fill a manifold description in memory, have its layout computed where a drawing is wanted,
// draw or label it into the working database, and then read model space back to compare geometry,
// block names and texts. SetUp gives every test a freshly initialised description with its
// material file open. User messages are checked through the list inherited from the base fixture.
// Because the layout writes the socket distances, sockets and slots must be filled before it runs,
// and hand-set distances come after it.
class VerteilerDrawing : public PipeTestHost {
protected:
    VerteilerDrawing() : PipeTestHost("pipes2d_verteiler_draw") {}

    void SetUp() override
    {
        // A fatal failure inside the base call would only leave that call; the wrapper makes this
        // function stop as well.
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        define("VERTEILER_POSNUMMERN", 1, 3);
        // The label test depends on this height: its line pitch of 4.5 is 1.8 x 2.5.
        define("TEXTHOEHE", 2.5, 1);
        define("MASSSTAB", 1.0, 0);
        m_a = std::make_unique<tVerteilerAufbau>();
        m_a->init();
        // The path has to be set before the open call below, which works on the same context.
        m_a->context.m_path = CString((shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd").string());
        ASSERT_EQ(m_a->context.openMaterialFile(), 1);
    }
    void TearDown() override
    {
        // Released before the base teardown; otherwise it would live on until the fixture's
        // destructor, after the base has cleaned up.
        m_a.reset();
        PipeTestHost::TearDown();
    }

    std::vector<ObjectId> modelEntities() const
    {
        // Ids keep the order in which the block table record lists them. The label test compares
        // its texts by index and so relies on that order.
        std::vector<ObjectId> ids;
        ObjectPtr<BlockTableRecord> space(workingDatabase()->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<Entity> e(id); e && !e->isErased())
                ids.push_back(id);
        return ids;
    }

    std::unique_ptr<tVerteilerAufbau> m_a;
};

TEST_F(VerteilerDrawing, BodyLengthAxesAndConsoles)
{
    m_a->distances = {};
    // Three sockets take four distances: edge, two spacings, edge. That gives 100 + 250 + 250 +
    // 100 = 700, and the axes are the running sums 100, 350 and 600.
    for (int i : {0, 1, 2, 3})
        m_a->distances[i] = i == 0 || i == 3 ? 100 : 250;
    EXPECT_DOUBLE_EQ(verteilerBodyLength(*m_a, 3, 60), 700.0);
    EXPECT_EQ(stutzenAxes(*m_a, 3, 0.0), (std::vector<double>{100, 350, 600}));
    // Two consoles share 700 at a spacing of 350, the first half a spacing in, at 175.
    EXPECT_EQ(consoleCentres(700, 2, false), (std::vector<double>{175, 525}));
    // With whole millimetres 701 / 2 = 350.5 is cut to 350, so the centres match those of a 700
    // body; uncut, the first would be at 175.25.
    EXPECT_EQ(consoleCentres(701, 2, true), (std::vector<double>{175, 525}));
    EXPECT_TRUE(consoleCentres(700, 0, false).empty());
    // A round-pipe body adds its two caps; its first socket starts behind the cap.
    m_a->kind = 0;
    // 700 + 2 x 60 = 820. Before the kind changed, the same cap argument of 60 added nothing.
    EXPECT_DOUBLE_EQ(verteilerBodyLength(*m_a, 3, 60), 820.0);
    EXPECT_EQ(stutzenAxes(*m_a, 1, 60.0).front(), 160.0);
}

TEST_F(VerteilerDrawing, ConsolesOfABodyBeyondAnyWholeLengthStayDefined)
{
    // Whole millimetres cut the spacing without going through an int.
    EXPECT_EQ(consoleCentres(1e300, 1, true), (std::vector<double>{5e299}));
    // The cut goes towards zero: -350.5 becomes -350 and the first centre -175. Rounding down
    // would give -175.5.
    EXPECT_EQ(consoleCentres(-701, 2, true), (std::vector<double>{-175, -525}));
    for (double body : {std::nan(""), double(INFINITY)}) {
        const std::vector<double> centres = consoleCentres(body, 2, true);
        // The count must hold even for a body that is not finite, and the element access below
        // needs it.
        ASSERT_EQ(centres.size(), 2u);
        EXPECT_FALSE(std::isfinite(centres[0]));
    }
}

TEST_F(VerteilerDrawing, ABodyNoWholeLengthCanHoldIsADataErrorAndDrawsNothing)
{
    // Each distance is a whole number, but their sum may pass an int's range either way.
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {INT_MAX, 1}, {INT_MAX, INT_MAX}, {INT_MIN, -1}, {INT_MIN, INT_MIN}};
    for (const auto& [first, second] : rows) {
        SCOPED_TRACE(testing::Message() << first << " " << second);
        m_messages.clear();
        m_a->edgeDistance = 100;
        m_a->sockets[0].name = "Vorlauf";
        m_a->sockets[0].dn = 50;
        m_a->sockets[0].pn = 6;
        // The layout runs first because it would overwrite the distances set next.
        computeVerteilerLayout(*m_a);
        // One socket uses two distances. INT_MAX + 1 is just past the range, while INT_MIN twice
        // would wrap to 0 in 32 bits and pass for an ordinary length.
        m_a->distances[0] = first;
        m_a->distances[1] = second;
        const std::size_t before = modelEntities().size();
        EXPECT_FALSE(drawVerteiler(*m_a, Point3d(0, 0, 0)));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "Fehler beim Lesen der Rohrdaten!");
        EXPECT_EQ(modelEntities().size(), before);
    }
}

TEST_F(VerteilerDrawing, SocketWithoutDimensionIsRefused)
{
    // The dimension is left as initialised. The message counts sockets from 1, so index 0 is
    // reported as Nr.1.
    m_a->sockets[0].name = "Vorlauf";
    EXPECT_FALSE(checkStutzenDimensions(*m_a));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
              "Die Verteilerdaten sind unzulässig.\n\nFehler: Stutzen Nr.1, Dimension ist 0");
}

TEST_F(VerteilerDrawing, CompactManifoldWithValvesAndPump)
{
    m_a->edgeDistance = 100;
    m_a->consoleCount = 2;
    for (int i = 0; i < 2; ++i) {
        tVerteilerStutzen& s = m_a->sockets[i];
        s.name = i ? "Rücklauf" : "Vorlauf";
        s.dn = 50;
        s.pn = 6;
        s.isReturn = i;
        // The last value is the part's length; half of it, 115 for the valve and 150 for the pump,
        // separates the part's centre from its ends.
        s.slots[0] = tStutzenBauteil{"Absperrventil F1", 1095, 50, 6, 230};
        s.slots[1] = tStutzenBauteil{"Pumpe", 1104, 50, 6, 300};
    }
    computeVerteilerLayout(*m_a);
    ASSERT_TRUE(checkStutzenDimensions(*m_a));
    ASSERT_TRUE(drawVerteiler(*m_a, Point3d(1000, 0, 0)));
    // 100 + 290 + 100 long; the body from y 400 to 500.
    EXPECT_EQ(m_a->bodyLength, 490);
    bool top = false;
    int parts = 0, flanges = 0, positions = 0;
    for (ObjectId id : modelEntities()) {
        // A pointer opened as the wrong type tests false, so the chain sorts entities into lines,
        // block references and texts.
        if (ObjectPtr<Line> line(id); line) {
            const Point3d a = line->start(), b = line->end();
            // Comparing the absolute x difference accepts the edge drawn in either direction.
            if (std::abs(a.y - 500) < 1e-9 && std::abs(b.y - 500) < 1e-9 &&
                std::abs(std::abs(b.x - a.x) - 490) < 1e-9)
                top = true;
        } else if (ObjectPtr<BlockReference> ref(id); ref) {
            const std::string name = getBlockname(id).str();
            if (name.rfind("V_", 0) == 0) {
                ++parts;
                // The valves stand from their lower ends at 500 + 267 - 115; the return pump from
                // its upper end at 500 + 614 + 150, turned over.
                if (name.rfind("V_P__", 0) == 0 && std::abs(ref->position().x - 1390) < 1e-9) {
                    // The x of 1390 is the insertion point 1000 + edge 100 + spacing 290, the
                    // return socket's axis. The flow pump at 1090 is not checked here.
                    EXPECT_NEAR(ref->position().y, 500 + 764, 1e-9);
                    EXPECT_NEAR(ref->rotation(), 3.14159265358979, 1e-9);
                }
                if (name.rfind("V_AV1", 0) == 0) {
                    EXPECT_NEAR(ref->position().y, 652, 1e-9);
                }
            } else if (name == "S_FL50_6") {
                ++flanges;
            }
        } else if (ObjectPtr<Text> text(id); text && text->textString().rfind("Pos.", 0) == 0) {
            ++positions;
        }
    }
    EXPECT_TRUE(top);
    // Two sockets with a valve and a pump each.
    EXPECT_EQ(parts, 4);
    // Per socket: the socket pipe's flange, the fitting piece's two, the pipe end's one.
    EXPECT_EQ(flanges, 8);
    // Three numbered pieces per socket: socket pipe, fitting piece and pipe end.
    EXPECT_EQ(positions, 6);
}

TEST_F(VerteilerDrawing, AnEmptiedSlotThatKeptItsLengthDrawsNothing)
{
    // Above the valve a pipe piece, then a slot set back to "<leer>" with its old length: the
    // socket has its socket pipe and its pipe end, each once.
    m_a->edgeDistance = 100;
    tVerteilerStutzen& s = m_a->sockets[0];
    s.name = "Vorlauf";
    s.dn = 50;
    s.pn = 6;
    s.slots[0] = tStutzenBauteil{"Absperrventil F1", 1095, 50, 6, 230};
    s.slots[1] = tStutzenBauteil{"Rohr", kBauteilRohr, 50, 6, 0};
    // The length of 300 stays although the kind is empty, so the drawing must go by the kind;
    // counting the slot as a part would add flanges and positions.
    s.slots[2] = tStutzenBauteil{"<leer>", kBauteilLeer, 50, 6, 300};
    computeVerteilerLayout(*m_a);
    ASSERT_TRUE(drawVerteiler(*m_a, Point3d(0, 0, 0)));
    int flanges = 0, positions = 0;
    for (ObjectId id : modelEntities()) {
        if (ObjectPtr<BlockReference>(id) && getBlockname(id) == "S_FL50_6")
            ++flanges;
        else if (ObjectPtr<Text> text(id); text && text->textString().rfind("Pos.", 0) == 0)
            ++positions;
    }
    // One flange on the socket pipe and one on the pipe end.
    EXPECT_EQ(flanges, 2);
    EXPECT_EQ(positions, 2);
}

TEST_F(VerteilerDrawing, LabelListsTheManifoldAndItsSockets)
{
    m_a->edgeDistance = 100;
    for (int i = 0; i < 2; ++i) {
        tVerteilerStutzen& s = m_a->sockets[i];
        s.name = i ? "Rücklauf" : "Vorlauf";
        s.dn = 50;
        s.pn = 6;
        // At a spread of 20 K, 40 kW gives 40 / (1.163 x 20) / 3.6 = 0.478, printed as 0.48 l/s.
        s.load = 40.0;
        s.isReturn = i;
    }
    // Without inline parts the spacing comes to 190, hence 100 + 190 + 100 = 390 in the label.
    computeVerteilerLayout(*m_a);
    // Flow and return carry 40 each, yet the expected total is 40, not 80.
    m_a->load = 40.0;
    ASSERT_TRUE(labelVerteiler(*m_a, Point3d(0, 0, 0), 0.0));
    std::vector<std::pair<double, std::string>> lines;
    for (ObjectId id : modelEntities())
        if (ObjectPtr<Text> text(id); text)
            lines.emplace_back(text->position().y, text->textString());
    // Text height 2.5, lines 1.8 x 2.5 apart; a blank line before the first socket only.
    const std::vector<std::pair<double, std::string>> expected = {
        {0.0, "%%UVerteiler-Aufbau%%U"},
        {-4.5, "Kompaktverteiler 100/100"},
        {-9.0, "Länge: 390 mm"},
        {-13.5, "Gesamt-Wärmeleistung: 40 kW"},
        {-22.5, "Stutzen Vorlauf"},
        {-27.0, "  Dimension: DN 50"},
        {-31.5, "  Heizwasserdurchsatz: 0.48 l/s"},
        {-36.0, "Stutzen Rücklauf"},
        {-40.5, "  Dimension: DN 50"},
        {-45.0, "  Heizwasserdurchsatz: 0.48 l/s"}};
    // Stops the test on a differing count, since the loop indexes both lists together.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_NEAR(lines[i].first, expected[i].first, 1e-9);
        EXPECT_EQ(lines[i].second, expected[i].second);
    }
}

} // namespace
