// The scheme drawing service: a heating project in, the drawn scheme and its "DwgHdlMap" out; an
// empty scheme, a cancelled position and a second call in the same drawing.
#include "plantools/SchemeGenerator/drawing/SgDrawService.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/app/UiDriver.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <utility>

using host::geom::Point3d;

namespace {

const std::filesystem::path kProject =
    std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";

class SgDrawServiceTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        defineSymbol("X_KESSELKomponente_V", 200, 600,
                     {{"VL1", {100, 600, 0}}, {"RL1", {-100, 600, 0}}});
        ed().commandStack().addCommand("T", "SGSERVICE", "", 0, [this] {
            m_answer.reset(SgDrawService::drawSchemeFromBuilding(m_request.get()));
        });
    }

    // Calls the service inside a command, with the script's answers to its prompts.
    basekit::CNode* call(std::unique_ptr<basekit::CNode> request,
                         const std::vector<std::string>& answers = {"0,0"})
    {
        m_request = std::move(request);
        m_answer.reset();
        std::vector<std::string> lines{"SGSERVICE"};
        lines.insert(lines.end(), answers.begin(), answers.end());
        run(lines);
        return m_answer.get();
    }

    static std::unique_ptr<basekit::CNode> project()
    {
        return std::unique_ptr<basekit::CNode>(
            basekit::CNode::ReadFromFile(kProject.string().c_str()));
    }

    // (pin, handle) of every leaf of the answer.
    static std::vector<std::pair<std::string, std::string>> entries(const basekit::CNode& answer)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < answer.GetLeafCount(); ++i) {
            const CLeaf& leaf = *answer.GetLeaf(i);
            EXPECT_EQ(leaf.GetName(), "EH2D");
            EXPECT_EQ(leaf.GetFieldCount(), 2) << leaf.GetValue().str();
            out.emplace_back(leaf.GetField(1).str(), leaf.GetField(2).str());
        }
        return out;
    }

    CString storedScheme()
    {
        CString text;
        m_store->get(getSchemeDefinitionKey(CSgFiler::kHeating), text, 0);
        return text;
    }

    std::unique_ptr<basekit::CNode> m_request;
    std::unique_ptr<basekit::CNode> m_answer;
};

} // namespace

TEST_F(SgDrawServiceTest, AProjectIsDrawnAndItsRadiatorsAnswerTheirEntities)
{
    const basekit::CNode* answer = call(project(), {"1000,2000"});
    ASSERT_NE(answer, nullptr) << host::app::uiDriver().lastMessageBoxText();
    EXPECT_EQ(answer->GetName(), "DwgHdlMap");
    EXPECT_EQ(answer->GetChildCount(), 0);
    EXPECT_EQ(answer->GetLeaf("RetCode"), nullptr);

    // Storey, strand, side and slot order: ground floor strand 1 left (1001, the boiler has no
    // number), right (1003), strand 2 left (1002); first floor strand 1 left, twice 1004.
    const auto map = entries(*answer);
    ASSERT_EQ(map.size(), 5u);
    const char* expected[] = {"1001", "1003", "1002", "1004", "1004"};
    for (std::size_t k = 0; k < map.size(); ++k) {
        SCOPED_TRACE(map[k].first);
        EXPECT_EQ(map[k].first, expected[k]);
        // The handle is a radiator block reference of the drawing.
        const host::db::ObjectId id = objIdFromHandleString(map[k].second.c_str());
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        ASSERT_TRUE(ref) << map[k].second;
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        EXPECT_EQ(block->name().rfind("V_HK_", 0), 0u) << block->name();
    }
    EXPECT_NE(map[3].second, map[4].second);
    EXPECT_EQ(blocks("V_HK_0600_1000_100_CFU").size(), 1u);
    EXPECT_EQ(blocks("V_HK_0500_0800_100_CFU").size(), 2u);

    // The scheme's text is kept in the drawing and reads back as the drawn scheme.
    CSgFiler stored;
    ASSERT_EQ(stored.readFromString(storedScheme(), CSgFiler::kHeating), 1)
        << schemeErrorText().str();
    EXPECT_EQ(stored.getStrangCount(), 2);
    EXPECT_EQ(stored.strangData(0).Name, "Strang West");

    // A second call in the same drawing replaces the kept text.
    auto second = project();
    second->GetChild("GEBAEUDE")
        ->GetChild("RootWarm")
        ->GetChild(0)
        ->GetLeaf("ProEl")
        ->SetValue("2:102::Strang Nord");
    ASSERT_NE(call(std::move(second), {"1000,2000"}), nullptr);
    ASSERT_EQ(stored.readFromString(storedScheme(), CSgFiler::kHeating), 1);
    EXPECT_EQ(stored.strangData(1).Name, "Strang Nord");
}

TEST_F(SgDrawServiceTest, NothingToDrawAnswersNull)
{
    auto& ui = host::app::uiDriver();
    // Building data without any symbol: the user is told.
    EXPECT_EQ(call(std::unique_ptr<basekit::CNode>(
                  basekit::CNode::ReadFromString("<PROJEKT>\nVERSION=9\n</PROJEKT>\n"))),
              nullptr);
    EXPECT_EQ(ui.lastMessageBoxText(), "Strangschema ist leer.");
    // No request, and a project too old: nothing, without a message.
    EXPECT_EQ(call(nullptr), nullptr);
    auto old = project();
    old->GetLeaf("VERSION")->SetValue("7");
    EXPECT_EQ(call(std::move(old)), nullptr);
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_TRUE(storedScheme().IsEmpty());
}

TEST_F(SgDrawServiceTest, ACancelledPositionStoresNothing)
{
    EXPECT_EQ(call(project(), {"*Cancel*"}), nullptr);
    EXPECT_TRUE(storedScheme().IsEmpty());
    EXPECT_TRUE(blocks("V_HK_0600_1000_100_CFU").empty());
}

TEST_F(SgDrawServiceTest, SymbolsWithoutProjectNumbersGiveAnEmptyMap)
{
    std::unique_ptr<basekit::CNode> request(basekit::CNode::ReadFromString(
        "<P>\n<GEBAEUDE>\n<RootWarm>\n<STRANG>\nProEl=1:1::A\n</STRANG>\n</RootWarm>\n"
        "<BAUABSCHNITT>\n<GESCHOSS>\nGD=3\n<WOHNUNG>\n<RAUM>\n<HEIZFLAECHE>\n"
        "GD=0:0:1:1:600:1000\n</HEIZFLAECHE>\n</RAUM>\n</WOHNUNG>\n</GESCHOSS>\n"
        "</BAUABSCHNITT>\n</GEBAEUDE>\n</P>\n"));
    const basekit::CNode* answer = call(std::move(request));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetLeafCount(), 0);
    // Without a connection code the project reader connects the radiator at its left side.
    EXPECT_EQ(blocks("V_HK_0600_1000_000_ABU").size(), 1u);
}
