// The import of a calculated net: a small heating net of pipes, a radiator and a pump with one
// plant of two flow paths that share a section, checked component by component; and broken nets
// (no tree, missing keys, unknown links, rings of sections, sizes beyond the limits).
#include "plantools/converter/ScNet.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "tests/plantools/converter/ConverterFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using host::geom::Point3d;
using SC::tvxNetBauteil;

// Searches the notes for a substring, so a test can give just the telling part of a message and
// leave out its rest. It says whether such a note exists, not how many there are; a test that
// needs the number compares notes.size() itself.
bool noted(const SC::tNetReport& report, const std::string& text)
{
    for (const CString& note : report.notes)
        if (note.str().find(text) != std::string::npos)
            return true;
    return false;
}

// Puts real entities into the drawing before each test, because the reader looks up every Id there
// and takes a component's kind from the entity it finds. The net texts are built from the handles
// of these entities, so no handle is written down as a constant.
class ScNetImportTest : public ConverterFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the block definition and the entities are
        // added.
        ConverterFixture::SetUp();
        const host::db::ObjectId block = defineBlock("HK_22", {});
        // The definition's own id is kept as well: it is a valid handle in the drawing that names
        // no entity, which the test of broken nets needs.
        m_ids["definition"] = block;
        m_ids["flow"] =
            add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0)));
        m_ids["radiator"] =
            add(std::make_unique<host::db::BlockReference>(Point3d(1000, 0, 0), block));
        // The polyline gets no vertices. Its type alone makes it a pipe, and the positions of its
        // connections come from the net text, not from its geometry.
        m_ids["riser"] = add(std::make_unique<host::db::Polyline3d>());
        m_ids["pump"] = add(std::make_unique<host::db::BlockReference>(Point3d(0, 0, 0), block));
        // An entity that exists but is neither pipe nor block: its component must keep the id and
        // still be of kind kOther, unlike one whose Id finds nothing.
        m_ids["circle"] = add(
            std::make_unique<host::db::Circle>(Point3d(0, 0, 0), host::geom::Vector3d(0, 0, 1), 5));
    }
    // The name has to be one that SetUp stored. operator[] would otherwise insert a default id
    // under the misspelt name and go on with that.
    std::string handle(const char* name) { return m_ids[name].handle().toString(); }

    // Pipes flow (1a) and riser (3c), radiator (2B), pump (4d), a circle (5e) and a component
    // whose Id names nothing (6f); one plant a1 whose flow paths f1 (sections 71, 2) and f2
    // (71, 3) share section 71.
    std::string fixtureNet()
    {
        // Two kinds of reference are mixed here. ConnId names the neighbour by the handle of its
        // entity, while the parts of a section name components by Ptr. The Ptr values are also
        // spelt differently on purpose: 2B is later listed as 2b and 0x3c as 3c, so the match
        // works only if keys are compared as numbers and not as text.
        return "<Netz>\n<Bauteile>\n"
               "<Bt>\nId=" +
               handle("flow") +
               "\nPtr=1a\n"
               "<Ans>\nPtr=101\nPos=0:0:0\nConnId=" +
               handle("pump") +
               "\n</Ans>\n"
               "<Ans>\nPtr=102\nPos=1000:0:0\nConnId=" +
               handle("radiator") +
               "\n</Ans>\n</Bt>\n"
               "<Bt>\nId=" +
               handle("radiator") +
               "\nPtr=2B\n"
               "<Ans>\nPtr=201\nPos=1000:0:0\nConnId=" +
               handle("flow") +
               "\n</Ans>\n"
               "<Ans>\nPtr=202\nPos=1000:500:0\nConnId=" +
               handle("riser") +
               "\n</Ans>\n</Bt>\n"
               "<Bt>\nId=" +
               handle("riser") +
               "\nPtr=0x3c\n"
               "<Ans>\nPtr=301\nPos=1000:500:0\nConnId=" +
               handle("radiator") +
               "\n</Ans>\n"
               "<Ans>\nPtr=302\nPos=0:500:3000\nConnId=\n</Ans>\n</Bt>\n"
               "<Bt>\nId=" +
               handle("pump") +
               "\nPtr=4d\n"
               "<Ans>\nPtr=401\nPos=0:0:0\nConnId=" +
               handle("flow") +
               "\n</Ans>\n</Bt>\n"
               "<Bt>\nId=" +
               handle("circle") +
               "\nPtr=5e\n</Bt>\n"
               "<Bt>\nId=FFFF0\nPtr=6f\n</Bt>\n"
               "</Bauteile>\n<Anlagen>\n<Anl>\nPtr=a1\n"
               "<Fl>\nPtr=f1\n<Ts>\nPtr=71\n<Bt>\nPtr=4d\n</Bt>\n<Bt>\nPtr=1a\n</Bt>\n</Ts>\n"
               "<Ts>\nPtr=2\n<Bt>\nPtr=2b\n</Bt>\n</Ts>\n</Fl>\n"
               "<Fl>\nPtr=f2\n<Ts>\nPtr=71\n<Bt>\nPtr=6f\n</Bt>\n</Ts>\n"
               "<Ts>\nPtr=3\n<Bt>\nPtr=3c\n</Bt>\n<Bt>\nPtr=ff\n</Bt>\n</Ts>\n</Fl>\n"
               "</Anl>\n</Anlagen>\n</Netz>\n";
    }

    // Ids of the entities made in SetUp, under the names that handle() and the expectations use.
    std::map<std::string, host::db::ObjectId> m_ids;
};

TEST_F(ScNetImportTest, TheFixtureNetByHand)
{
    const std::string text = fixtureNet();
    SC::tNet net;
    SC::tNetReport report;
    ASSERT_TRUE(SC::readNetText(text.c_str(), net, report)) << report.failure.GetString();

    // Stops the test here if the number is wrong, since the code below indexes up to c[5]. The
    // component whose Id finds nothing counts too: it is kept, not dropped.
    ASSERT_EQ(net.components.size(), 6u);
    const auto& c = net.components;
    // In the order of the text, which the components must keep. A null entity stands for a
    // component whose id has to stay null.
    const struct {
        std::uint64_t key;
        int kind;
        const char* entity;
        std::size_t connections;
    } expected[] = {
        {0x1a, tvxNetBauteil::kPipe, "flow", 2},    {0x2b, tvxNetBauteil::kBlock, "radiator", 2},
        {0x3c, tvxNetBauteil::kPipe, "riser", 2},   {0x4d, tvxNetBauteil::kBlock, "pump", 1},
        {0x5e, tvxNetBauteil::kOther, "circle", 0}, {0x6f, tvxNetBauteil::kOther, nullptr, 0}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(c[i].key, expected[i].key) << i;
        EXPECT_EQ(c[i].kind, expected[i].kind) << i;
        EXPECT_EQ(c[i].id, expected[i].entity ? m_ids[expected[i].entity] : host::db::ObjectId())
            << i;
        EXPECT_EQ(c[i].connections.size(), expected[i].connections) << i;
        // A block's name and layer are read with it, each name kept once; others have none.
        const bool block = expected[i].kind == tvxNetBauteil::kBlock;
        EXPECT_EQ(c[i].blockName != nullptr, block) << i;
        EXPECT_EQ(c[i].layerName != nullptr, block) << i;
    }
    EXPECT_EQ(*c[1].blockName, "HK_22");
    // Compares the pointers, not the texts: pump and radiator refer to the same block and must
    // share one stored string.
    EXPECT_EQ(c[3].blockName, c[1].blockName);
    host::db::ObjectPtr<host::db::BlockReference> radiator(m_ids["radiator"]);
    ASSERT_TRUE(radiator);
    EXPECT_EQ(c[1].layerName->str(), radiator->layer());
    // Links: flow to pump and radiator, radiator to flow and riser, the riser's open end to
    // nothing, the pump back to the flow.
    EXPECT_EQ(c[0].connections[0].connected, &c[3]);
    EXPECT_EQ(c[0].connections[1].connected, &c[1]);
    EXPECT_EQ(c[1].connections[0].connected, &c[0]);
    EXPECT_EQ(c[1].connections[1].connected, &c[2]);
    EXPECT_EQ(c[2].connections[0].connected, &c[1]);
    EXPECT_EQ(c[2].connections[1].connected, nullptr);
    EXPECT_EQ(c[3].connections[0].connected, &c[0]);
    // Keys of connections are hexadecimal too: the text 202 is 0x202, not decimal 202.
    EXPECT_EQ(c[1].connections[1].key, 0x202u);
    EXPECT_TRUE(c[1].connections[1].position.isEqualTo(Point3d(1000, 500, 0)));
    EXPECT_TRUE(c[2].connections[1].position.isEqualTo(Point3d(0, 500, 3000)));

    // One plant; t1 is read once (its second listing's parts are not read again) and belongs
    // to both flow paths; its next is the one the last flow path set.
    ASSERT_EQ(net.plants.size(), 1u);
    const SC::tvxNetAnlage& plant = *net.plants[0];
    EXPECT_EQ(plant.key, 0xa1u);
    ASSERT_EQ(plant.flowPaths.size(), 2u);
    // The text lists four sections in its two flow paths, 71 and 2, then 71 and 3. The net holds
    // one record for each key, so three remain, in the order in which they first appear.
    ASSERT_EQ(net.sections.size(), 3u);
    const SC::tvxNetTeilstrecke* t1 = net.sections[0].get();
    const SC::tvxNetTeilstrecke* t2 = net.sections[1].get();
    const SC::tvxNetTeilstrecke* t3 = net.sections[2].get();
    EXPECT_EQ(t1->key, 0x71u);
    EXPECT_EQ(t2->key, 0x2u);
    EXPECT_EQ(t3->key, 0x3u);
    EXPECT_EQ(plant.flowPaths[0]->key, 0xf1u);
    // The flow paths hold plain pointers to the records in net.sections. Comparing addresses shows
    // that both paths refer to the same section 71 and not to equal copies.
    EXPECT_EQ(plant.flowPaths[0]->sections,
              (std::vector<SC::tvxNetTeilstrecke*>{net.sections[0].get(), net.sections[1].get()}));
    EXPECT_EQ(plant.flowPaths[1]->sections,
              (std::vector<SC::tvxNetTeilstrecke*>{net.sections[0].get(), net.sections[2].get()}));
    // The parts keep the order of the list, pump before pipe, not the order of the components.
    // Part 6f stands only in the second listing of 71 and therefore must not turn up here.
    EXPECT_EQ(t1->components, (std::vector<tvxNetBauteil*>{&c[3], &c[0]}));
    EXPECT_EQ(t2->components, (std::vector<tvxNetBauteil*>{&c[1]}));
    // Part ff names no component; it is left out, and the section keeps the part it could resolve.
    EXPECT_EQ(t3->components, (std::vector<tvxNetBauteil*>{&c[2]}));
    // The first path sets next of 71 to section 2, the second path then overwrites it with section
    // 3. To follow one certain flow path, use its sections list, because next of a shared section
    // reflects only one of the paths.
    EXPECT_EQ(t1->next, t3);
    EXPECT_EQ(t2->next, nullptr);
    EXPECT_EQ(t3->next, nullptr);
    const auto& sectionOf = plant.graph.sectionOfComponent;
    // Six components, but four entries: the circle is in no section, and 6f is named only in the
    // listing that is not read again.
    EXPECT_EQ(sectionOf.size(), 4u);
    EXPECT_EQ(sectionOf.at(&c[3]), t1);
    EXPECT_EQ(sectionOf.at(&c[0]), t1);
    EXPECT_EQ(sectionOf.at(&c[1]), t2);
    EXPECT_EQ(sectionOf.at(&c[2]), t3);
    EXPECT_EQ(sectionOf.count(&c[5]), 0u);

    // What was wrong is reported: the Id without entity and the section's unknown part.
    EXPECT_TRUE(noted(report, "Id 'FFFF0' nennt kein Objekt der Zeichnung")) << report.notes.size();
    EXPECT_TRUE(noted(report, "Teilstrecke 3 nennt das unbekannte Bauteil ff."));
    // The exact number shows that nothing else is reported: not the riser's open end, not the
    // circle's kind, and not the second listing of section 71.
    EXPECT_EQ(report.notes.size(), 2u);
    // Two connections each for flow, radiator and riser and one for the pump: 2 + 2 + 2 + 1 = 7.
    EXPECT_EQ(net.connectionCount(), 7u);
    EXPECT_EQ(net.flowPathCount(), 2u);
}

// An open end (empty ConnId) links to nothing, even when a component has no Id either; and a
// section part without Ptr does not pick up a component without Ptr.
TEST_F(ScNetImportTest, EmptyIdsAndKeysMatchNothing)
{
    // The first component has a Ptr but no Id, the second an Id but no Ptr. The second has one
    // connection with an empty ConnId and one with none at all, and section 9 lists a part without
    // Ptr. Matching empty against empty would join these wrongly.
    const std::string text =
        "<N>\n<Bauteile>\n<Bt>\nPtr=1\n</Bt>\n<Bt>\nId=" + handle("flow") +
        "\n<Ans>\nConnId=\n</Ans>\n<Ans>\nPtr=2\n</Ans>\n</Bt>\n</Bauteile>\n"
        "<Anlagen>\n<Anl>\n<Fl>\n<Ts>\nPtr=9\n<Bt>\n</Bt>\n<Bt>\nPtr=1\n</Bt>\n</Ts>\n"
        "<Ts>\n<Bt>\nPtr=1\n</Bt>\n</Ts>\n</Fl>\n</Anl>\n</Anlagen>\n</N>\n";
    SC::tNet net;
    SC::tNetReport report;
    ASSERT_TRUE(SC::readNetText(text.c_str(), net, report));
    ASSERT_EQ(net.components.size(), 2u);
    // Both forms of a missing link must stay null, although the first component's Id is just as
    // empty.
    for (const SC::tvxNetAnschluss& connection : net.components[1].connections)
        EXPECT_EQ(connection.connected, nullptr);
    // Notes count components from 1, so this is components[1].
    EXPECT_TRUE(noted(report, "Bauteil 2 (Id '" + handle("flow") + "') hat keinen Ptr"));
    // The section without key is skipped; section 9 holds the first component only.
    ASSERT_EQ(net.sections.size(), 1u);
    EXPECT_EQ(net.sections[0]->components, (std::vector<tvxNetBauteil*>{&net.components[0]}));
    // A missing Ptr is read as key 0, and 0 stands for no key. The part is reported as unknown
    // even though the second component has no key either.
    EXPECT_TRUE(noted(report, "Teilstrecke 9 nennt das unbekannte Bauteil 0."));
}

TEST_F(ScNetImportTest, BrokenNetsAreReportedAndReadAsFarAsTheyGo)
{
    // Unknown links, unreadable keys and duplicate keys.
    {
        // None of these mistakes makes the read fail; each leaves its record in the net and adds a
        // note. The last component's Id is a valid handle, but of a block definition.
        const std::string text = "<N>\n<Bauteile>\n<Bt>\nId=" + handle("flow") +
                                 "\nPtr=zz\n<Ans>\nPtr=1\nConnId=ABCDE\n</Ans>\n</Bt>\n"
                                 "<Bt>\nPtr=7\n</Bt>\n<Bt>\nPtr=7\n</Bt>\n<Bt>\nId=" +
                                 handle("definition") + "\nPtr=8\n</Bt>\n</Bauteile>\n</N>\n";
        SC::tNet net;
        SC::tNetReport report;
        ASSERT_TRUE(SC::readNetText(text.c_str(), net, report));
        // Both components with Ptr 7 are kept, so a key need not be unique in the list of
        // components.
        ASSERT_EQ(net.components.size(), 4u);
        // An Id that names a block definition, no entity: no entity, no kind.
        EXPECT_TRUE(net.components[3].id.isNull());
        EXPECT_EQ(net.components[3].kind, tvxNetBauteil::kOther);
        EXPECT_TRUE(noted(report, "Bauteil 4: Id '" + handle("definition") +
                                      "' nennt kein Objekt der Zeichnung."));
        // A key that cannot be read becomes 0, the same value as a missing one; only the note
        // tells the two apart.
        EXPECT_EQ(net.components[0].key, 0u);
        EXPECT_EQ(net.components[0].connections[0].connected, nullptr);
        EXPECT_TRUE(noted(report, "Bauteil 1: Ptr 'zz' ist keine Hexadezimalzahl."));
        EXPECT_TRUE(noted(report, "ConnId 'ABCDE' nennt kein Bauteil des Rohrnetzes."));
        EXPECT_TRUE(noted(report, "Ptr 7 kommt mehrfach vor"));
        // The text has no Anlagen at all. That gives a net without plants, whereas missing
        // Bauteile make the read fail.
        EXPECT_TRUE(net.plants.empty());
    }
    // Sections that follow one another in a ring: the pointer that closes it is cleared.
    for (const char* paths :
         {"<Fl>\n<Ts>\nPtr=1\n</Ts>\n<Ts>\nPtr=2\n</Ts>\n<Ts>\nPtr=1\n</Ts>\n</Fl>\n",
          "<Fl>\n<Ts>\nPtr=1\n</Ts>\n<Ts>\nPtr=2\n</Ts>\n</Fl>\n"
          "<Fl>\n<Ts>\nPtr=2\n</Ts>\n<Ts>\nPtr=1\n</Ts>\n</Fl>\n",
          "<Fl>\n<Ts>\nPtr=1\n</Ts>\n<Ts>\nPtr=1\n</Ts>\n</Fl>\n"}) {
        // The empty Bauteile must be there, as a net without them is refused before any ring could
        // be looked at.
        const std::string text = std::string("<N>\n<Bauteile>\n</Bauteile>\n<Anlagen>\n<Anl>\n") +
                                 paths + "</Anl>\n</Anlagen>\n</N>\n";
        SC::tNet net;
        SC::tNetReport report;
        ASSERT_TRUE(SC::readNetText(text.c_str(), net, report)) << paths;
        // Walks from every section, since a ring might be reached from one start and not from
        // another.
        for (const auto& start : net.sections) {
            int steps = 0;
            // The limit of ten steps ends the walk if a ring was left in place, so the test fails
            // instead of running forever.
            for (const SC::tvxNetTeilstrecke* at = start.get(); at && steps < 10; at = at->next)
                ++steps;
            // The texts have at most two different sections, so a chain without a ring visits no
            // more than two. With 1 -> 2 -> 1 left uncut the count would reach 10.
            EXPECT_LE(steps, 2) << paths;
        }
        EXPECT_TRUE(noted(report, "der Ring wird dort getrennt")) << paths;
    }
}

TEST_F(ScNetImportTest, ANetThatCannotBeReadIsRefusedWithItsReason)
{
    // Small limits let short texts exceed them. For components, connections and plants the text
    // holds exactly one more than allowed: three, three and two. The other texts stay below 400
    // bytes, so that the size check does not refuse them first. For the flow paths, one path and
    // two sections make only three entries, so the case passes the limit only if the listed parts
    // are counted too.
    SC::tNetLimits small;
    small.textBytes = 400;
    small.components = 2;
    small.connections = 2;
    small.plants = 1;
    small.flowPathEntries = 3;
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "kein lesbarer Baum"},
        {"<Netz>\n<Bauteile>\n", "kein lesbarer Baum"},
        {"<Netz>\n<Anlagen>\n</Anlagen>\n</Netz>\n", "enthält keine \"Bauteile\""},
        {"<N>\n<Bauteile>\n" + std::string(400, ' ') + "\n</Bauteile>\n</N>\n",
         "größer als 400 Bytes"},
        {"<N>\n<Bauteile>\n<Bt>\n</Bt>\n<Bt>\n</Bt>\n<Bt>\n</Bt>\n</Bauteile>\n</N>\n",
         "mehr als 2 Bauteile"},
        {"<N>\n<Bauteile>\n<Bt>\n<Ans>\n</Ans>\n<Ans>\n</Ans>\n<Ans>\n</Ans>\n</Bt>\n</"
         "Bauteile>\n</N>\n",
         "mehr als 2 Anschlüsse"},
        {"<N>\n<Bauteile>\n</Bauteile>\n<Anlagen>\n<Anl>\n</Anl>\n<Anl>\n</Anl>\n</Anlagen>\n</"
         "N>\n",
         "mehr als 1 Anlagen"},
        {"<N>\n<Bauteile>\n</Bauteile>\n<Anlagen>\n<Anl>\n<Fl>\n<Ts>\n<Bt>\n</Bt>\n<Bt>\n</Bt>\n"
         "</Ts>\n<Ts>\n</Ts>\n</Fl>\n</Anl>\n</Anlagen>\n</N>\n",
         "mehr als 3 Einträge"},
    };
    for (const auto& c : cases) {
        // The net is not empty before the read. A refused read must also remove what was there, so
        // that a caller never finds an old net beside a new failure.
        SC::tNet net;
        (void)net.addComponent();
        SC::tNetReport report;
        EXPECT_FALSE(SC::readNetText(c.text.c_str(), net, report, small)) << c.text;
        // The reason is in report.failure, apart from the notes, which hold what a read could get
        // past.
        EXPECT_NE(report.failure.str().find(c.reason), std::string::npos)
            << report.failure.GetString();
        EXPECT_TRUE(net.components.empty());
    }
}

TEST(ScNetRecordsTest, ComponentsKeepTheirPlacesAndConnectionsTheirValues)
{
    SC::tNet net;
    // More components than a block of records holds, each with a connection more than the last
    // few: their connections grow beyond the room first taken and move, and one component's
    // run is longer than a block of the store.
    constexpr std::size_t kCount = 1500;
    // The addresses handed out by addComponent. Links and sections store such pointers, so adding
    // more components must never move the ones already made.
    std::vector<tvxNetBauteil*> made;
    for (std::size_t i = 0; i < kCount; ++i) {
        tvxNetBauteil& component = net.addComponent();
        component.key = i + 1;
        // Every other component reserves room for a single connection and then gets up to five, so
        // both ways of growing are covered, with and without a reservation.
        if (i % 2 == 0)
            component.connections.reserve(1);
        // Between one and five connections, by i % 5 + 1. Key and position are worked out from i
        // and k, so a value that was lost or mixed up in a move shows up when all are read back.
        for (std::size_t k = 0; k <= i % 5; ++k) {
            SC::tvxNetAnschluss& connection = component.connections.add();
            connection.key = 1000 * (i + 1) + k;
            connection.position = Point3d(static_cast<double>(i), static_cast<double>(k), 0);
            // Links to the component made just before; the first has none. The current one is
            // added to made only after this loop.
            connection.connected = made.empty() ? nullptr : made.back();
        }
        made.push_back(&component);
    }
    // After a run far longer than the others, one more component is added with a connection of its
    // own, to show that the long run does not spill into what comes next.
    tvxNetBauteil& wide = net.addComponent();
    for (std::size_t k = 0; k < 5000; ++k)
        wide.connections.add().key = k;
    tvxNetBauteil& after = net.addComponent();
    after.connections.add().key = 7;

    ASSERT_EQ(net.components.size(), kCount + 2);
    std::size_t i = 0;
    // Iteration and indexing are both checked against the stored addresses, as each has to find
    // its way across the blocks. The loop stops before wide and after, which are not in made.
    for (const tvxNetBauteil& component : net.components) {
        if (i == kCount)
            break;
        ASSERT_EQ(&component, made[i]) << i;
        ASSERT_EQ(&net.components[i], made[i]) << i;
        EXPECT_EQ(component.key, i + 1);
        ASSERT_EQ(component.connections.size(), i % 5 + 1) << i;
        for (std::size_t k = 0; k < component.connections.size(); ++k) {
            const SC::tvxNetAnschluss& connection = component.connections[k];
            EXPECT_EQ(connection.key, 1000 * (i + 1) + k);
            EXPECT_TRUE(connection.position.isEqualTo(
                Point3d(static_cast<double>(i), static_cast<double>(k), 0)));
            EXPECT_EQ(connection.connected, i == 0 ? nullptr : made[i - 1]);
        }
        ++i;
    }
    ASSERT_EQ(wide.connections.size(), 5000u);
    for (std::size_t k = 0; k < 5000; ++k)
        ASSERT_EQ(wide.connections[k].key, k);
    // The last connection must lie directly before end().
    EXPECT_EQ(&wide.connections.back(), wide.connections.end() - 1);
    EXPECT_EQ(after.connections.front().key, 7u);
    // The remainders 0 to 4 give 1 + 2 + 3 + 4 + 5 = 15 connections for five components, so 3 on
    // average. 1500 is a multiple of five, which makes the sum exact: 4500 + 5000 + 1 = 9501.
    EXPECT_EQ(net.connectionCount(), 3 * kCount + 5000 + 1);

    // The pointers in made, and the references wide and after, must not be used from here on.
    net.clear();
    EXPECT_TRUE(net.components.empty());
    EXPECT_EQ(net.connectionCount(), 0u);
    // The net is built again after being emptied.
    tvxNetBauteil& again = net.addComponent();
    EXPECT_TRUE(again.connections.empty());
    again.connections.add().key = 3;
    EXPECT_EQ(&net.components.front(), &again);
    EXPECT_EQ(net.connectionCount(), 1u);
}

TEST(ScNetKeyTest, KeysAreHexadecimalUpToSixteenDigits)
{
    // An empty text is accepted as key 0, but a bare 0x is not, as digits must follow the prefix.
    // Sixteen digits fill the 64 bits exactly; a 1 with sixteen zeros needs one digit more and is
    // refused instead of being cut. Spaces around the number are allowed, a sign is not.
    const struct {
        const char* text;
        bool ok;
        std::uint64_t key;
    } cases[] = {{"", true, 0},
                 {"1a", true, 0x1a},
                 {"  2B ", true, 0x2b},
                 {"0x3c", true, 0x3c},
                 {"ffffffffffffffff", true, 0xffffffffffffffffull},
                 {"10000000000000000", false, 0},
                 {"12g", false, 0},
                 {"-1", false, 0},
                 {"0x", false, 0}};
    for (const auto& c : cases) {
        // Starts with a value that no case expects, so the test sees that the key is written every
        // time: a refused text must set it to 0, not leave the 99.
        std::uint64_t key = 99;
        EXPECT_EQ(SC::parseNetKey(c.text, key), c.ok) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
}

} // namespace
