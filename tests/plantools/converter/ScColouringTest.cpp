// The colouring of the recognised pipe runs: a colour per section of each flow path from the
// net type's list, a line weight per pipe entity of a section, all of it undone in one step.
#include "plantools/converter/CScConverter.h"

#include "plantools/converter/CScConfig.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "tests/plantools/converter/ConverterFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::geom::Point3d;

class ScColouringTest : public ConverterFixture {
protected:
    void SetUp() override
    {
        ConverterFixture::SetUp();
        writeFile("Symbol Toolbars/Heizung/Converter_Heating.inf", "<Converter>\n</Converter>\n");
        writeFile("Symbol Toolbars/Sanitaer/Converter_Sanitary.inf", "<Converter>\n</Converter>\n");
        m_valve = defineBlock("VENTIL", {});
    }
    host::db::ObjectId line(const Point3d& a, const Point3d& b)
    {
        return add(std::make_unique<host::db::Line>(a, b));
    }
    host::db::ObjectId valve(const Point3d& at)
    {
        return add(std::make_unique<host::db::BlockReference>(at, m_valve));
    }
    // A net of one plant and one flow path whose sections hold the given entities in order.
    void publishNet(int netType, const std::vector<std::vector<host::db::ObjectId>>& sections)
    {
        std::string components;
        std::string paths;
        int key = 0;
        for (const auto& ids : sections) {
            paths += "<Ts>\nPtr=" + std::to_string(1000 + key) + "\n";
            for (host::db::ObjectId id : ids) {
                ++key;
                components += "<Bt>\nId=" + id.handle().toString() +
                              "\nPtr=" + std::to_string(key) + "\n</Bt>\n";
                paths += "<Bt>\nPtr=" + std::to_string(key) + "\n</Bt>\n";
            }
            paths += "</Ts>\n";
        }
        m_module.net = ("<N>\n<Bauteile>\n" + components + "</Bauteile>\n<Anlagen>\n<Anl>\n<Fl>\n" +
                        paths + "</Fl>\n</Anl>\n</Anlagen>\n</N>\n")
                           .c_str();
        publish(netType);
        m_config.startNew(netType);
        m_config.getEngine()->setStandardDataFolder(CString(dataFolder().string() + "/"));
    }
    static std::pair<int, int> looks(host::db::ObjectId id)
    {
        host::db::ObjectPtr<host::db::Entity> open(id);
        return open ? std::make_pair(open->colorIndex(), open->lineWeight())
                    : std::make_pair(-100, -100);
    }

    CScConfig m_config;
    host::db::ObjectId m_valve;
};

TEST_F(ScColouringTest, TheColourListsOfTheNetTypes)
{
    const std::vector<int> heating = CScConverter::sectionColours(1);
    ASSERT_EQ(heating.size(), 48u);
    EXPECT_EQ(heating.front(), 1);
    EXPECT_EQ(heating.back(), 49);
    const std::vector<int> sanitary = CScConverter::sectionColours(0);
    ASSERT_EQ(sanitary.size(), 46u);
    EXPECT_EQ((std::vector<int>(sanitary.begin(), sanitary.begin() + 4)),
              (std::vector<int>{2, 4, 5, 6}));
    for (const auto* list : {&heating, &sanitary})
        for (int colour : *list)
            EXPECT_NE(colour, 7);
}

TEST_F(ScColouringTest, SectionsTakeTheirColoursAndEntitiesTheirWeightsUntilOneUndo)
{
    // Section 1: two horizontal pipes, one entity. Section 2: pipe, valve, pipe: two pipe
    // entities. Section 3: a vertical pipe. 49 more one-pipe sections run the colour list round.
    const host::db::ObjectId a = line({0, 0, 0}, {1000, 0, 0});
    const host::db::ObjectId b = line({1000, 0, 0}, {1000, 1000, 0});
    const host::db::ObjectId c = line({1000, 1000, 0}, {2000, 1000, 0});
    const host::db::ObjectId v = valve({2000, 1000, 0});
    const host::db::ObjectId d = line({2000, 1000, 0}, {3000, 1000, 0});
    const host::db::ObjectId e = line({3000, 1000, 0}, {3000, 1000, 3000});
    std::vector<std::vector<host::db::ObjectId>> sections{{a, b}, {c, v, d}, {e}};
    for (int i = 0; i < 46; ++i)
        sections.push_back({line({0, 100.0 * i, 0}, {10, 100.0 * i, 0})});
    const host::db::ObjectId wrapped = sections.back().front();
    db().setUndoRecording(true);
    db().clearUndo();

    publishNet(1, sections);
    ASSERT_TRUE(m_config.getEngine()->colourPipeRuns());
    EXPECT_EQ(looks(a), std::make_pair(1, 25));
    EXPECT_EQ(looks(b), std::make_pair(1, 25));
    EXPECT_EQ(looks(c), std::make_pair(2, 25));
    EXPECT_EQ(looks(d), std::make_pair(2, 35));
    EXPECT_EQ(looks(e), std::make_pair(3, 25));
    // The valve is no pipe: it keeps its looks.
    EXPECT_EQ(looks(v), std::make_pair(host::db::kColorByLayer, -1));
    // The 49th section starts the 48 colours again.
    EXPECT_EQ(looks(wrapped), std::make_pair(1, 25));

    ASSERT_TRUE(db().undoLast());
    for (const auto& section : sections)
        for (host::db::ObjectId id : section)
            EXPECT_EQ(looks(id), std::make_pair(host::db::kColorByLayer, -1));
    EXPECT_FALSE(db().hasUndo());

    // The sanitary trade leaves red and green to its pipes.
    publishNet(0, {{a}, {c}, {e}});
    ASSERT_TRUE(m_config.getEngine()->colourPipeRuns());
    EXPECT_EQ(looks(a).first, 2);
    EXPECT_EQ(looks(c).first, 4);
    EXPECT_EQ(looks(e).first, 5);
}

TEST_F(ScColouringTest, WithoutANetNothingIsColoured)
{
    const host::db::ObjectId a = line({0, 0, 0}, {1000, 0, 0});
    publishNet(1, {{a}});
    m_module.hasNet = false;
    EXPECT_FALSE(m_config.getEngine()->colourPipeRuns());
    EXPECT_EQ(looks(a), std::make_pair(host::db::kColorByLayer, -1));
}

} // namespace
