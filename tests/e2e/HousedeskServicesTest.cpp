// The building manager's named services called by the example module on the architect's house of
// two storeys, as a calculation module calls them: every answer's tree read back and checked
// against what the drawing holds, and the requests that cannot be served answered with an error.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/HousedeskHouse.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using basekit::CNode;

struct tServiceAnswer {
    std::string service;
    std::unique_ptr<CNode> tree;
};

// The answers the example printed, "== <service>", the tree, "== Ende", in order.
std::vector<tServiceAnswer> servicesAnswers(const std::string& transcript)
{
    std::vector<tServiceAnswer> answers;
    std::size_t at = 0;
    while ((at = transcript.find("== VIzor", at)) != std::string::npos) {
        const std::size_t nameEnd = transcript.find('\n', at);
        const std::size_t end = transcript.find("== Ende", nameEnd);
        if (nameEnd == std::string::npos || end == std::string::npos)
            break;
        tServiceAnswer answer{transcript.substr(at + 3, nameEnd - at - 3), nullptr};
        answer.tree.reset(
            CNode::ReadFromString(transcript.substr(nameEnd + 1, end - nameEnd - 1).c_str()));
        answers.push_back(std::move(answer));
        at = end;
    }
    return answers;
}

std::string servicesRetCode(const CNode& tree)
{
    const basekit::CLeaf* leaf = tree.GetLeaf("RetCode");
    return leaf ? leaf->value() : std::string();
}

void servicesCollect(const CNode& node, const char* name, std::vector<const CNode*>& out)
{
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CNode* child = node.GetChild(i);
        if (child->GetName() == name)
            out.push_back(child);
        servicesCollect(*child, name, out);
    }
}

std::string servicesField(const CNode& node, const char* leaf, int field)
{
    const basekit::CLeaf* l = node.GetLeaf(leaf);
    return l ? l->GetField(field).str() : std::string();
}

TEST(HousedeskServices, EachServiceAnswersWhatTheHouseHoldsAndABadRequestIsAnError)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus-architekt.dxf";
    ASSERT_NO_FATAL_FAILURE(e2e::roomSearchE2eWriteHouse(input));
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop DlgDrawingMode | Uebereinander=1\n"
        "GEBAEUDEDIENSTE\n"
        // The element the user picks: the south wall.
        "5000,120\n"
        "(tvxgetvar \"PR_NR\")\n(tvxgetvar \"PR_1\")\n(tvxgetvar \"PR_2\")\n"
        "(tvxgetvar \"PR_ORT\")\n(tvxgetvar \"BH_1\")\n(tvxgetvar \"BH_SB\")\n",
        {"-i", input.string(), "-o", (folder / "haus-dienste.dxf").string(), "--module",
         TVX_BUILDING_SERVICES_EXAMPLE});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::vector<tServiceAnswer> answers = servicesAnswers(result.transcript);
    std::vector<std::string> order;
    for (const auto& a : answers) {
        order.push_back(a.service);
        ASSERT_NE(a.tree, nullptr) << a.service << "\n" << result.transcript;
    }
    const std::vector<std::string> expected{
        "VIzorSetProjektdaten", "VIzorSetGeschosse",     "VIzorRaumauswertung",
        "VIzorRaumauswertung",  "VIzorShowElements",     "VIzorHideElements",
        "VIzorZoomElements",    "VIzorRadiatorCoordSys", "VIzorGetAreaAndNormalForHandle",
        "VIzorDwgHdlMap",       "VIzorSelectElement",    "VIzorRaumUpdateToDwg",
        "VIzorShowElements",    "VIzorSetGeschosse"};
    ASSERT_EQ(order, expected) << result.transcript;

    // Project data and storeys taken.
    EXPECT_EQ(servicesRetCode(*answers[0].tree), "eOk");
    for (const char* line :
         {"(tvxgetvar \"PR_NR\")\n\"4711\"", "(tvxgetvar \"PR_1\")\n\"Haus am See\"",
          "(tvxgetvar \"PR_2\")\n\"Neubau\"", "(tvxgetvar \"PR_ORT\")\n\"Potsdam\"",
          "(tvxgetvar \"BH_1\")\n\"Familie Kranich\"", "(tvxgetvar \"BH_SB\")\n\"\""})
        EXPECT_NE(result.transcript.find(line), std::string::npos) << line << result.transcript;
    EXPECT_EQ(servicesRetCode(*answers[1].tree), "eOk");

    // The room evaluation: the component table, then the project tree with both storeys and
    // their six rooms with the net floor areas of the drawing (m²).
    EXPECT_EQ(answers[2].tree->GetName(), CString("BAUTEILTAB"));
    EXPECT_GT(answers[2].tree->GetChildCount() + answers[2].tree->GetLeafCount(), 0);
    const CNode& project = *answers[3].tree;
    EXPECT_EQ(project.GetName(), CString("HTPROJEKT8"));
    std::vector<const CNode*> storeys;
    servicesCollect(project, "GESCHOSS", storeys);
    std::vector<std::string> storeyNames;
    for (const CNode* s : storeys)
        storeyNames.push_back(servicesField(*s, "ProEl", 4));
    EXPECT_NE(std::find(storeyNames.begin(), storeyNames.end(), "Erdgeschoss"), storeyNames.end());
    EXPECT_NE(std::find(storeyNames.begin(), storeyNames.end(), "1. Obergeschoss"),
              storeyNames.end());
    std::vector<const CNode*> rooms;
    servicesCollect(project, "RAUM", rooms);
    std::map<std::string, std::string> areas;
    for (const CNode* room : rooms)
        areas[servicesField(*room, "ProEl", 4)] = servicesField(*room, "GD", 8);
    const std::map<std::string, std::string> expectedAreas{
        {"Wohnen", "35.36"},   {"Küche", "22.11"},  {"Bad", "12.71"},
        {"Schlafen", "42.88"}, {"Kind 1", "10.01"}, {"Flur", "17.41"}};
    EXPECT_EQ(areas, expectedAreas);

    // The first room shown, hidden and zoomed to.
    for (std::size_t i : {4u, 5u, 6u})
        EXPECT_EQ(servicesRetCode(*answers[i].tree), "eOk") << answers[i].service;

    // The radiator frame of the room's first wall: horizontal along the wall, the normal
    // level; the wall's surface with its normal and at least four corners.
    const CNode& frame = *answers[7].tree;
    EXPECT_EQ(frame.GetName(), CString("RADIATOR"));
    ASSERT_TRUE(frame.GetLeaf("COORD_SYS"));
    EXPECT_EQ(frame.GetLeaf("COORD_SYS")->GetFieldCount(), 9);
    EXPECT_EQ(std::stod(servicesField(frame, "COORD_SYS", 6)), 0.0);
    EXPECT_EQ(std::stod(servicesField(frame, "COORD_SYS", 9)), 0.0);
    const CNode& surface = *answers[8].tree;
    EXPECT_EQ(surface.GetName(), CString("AREA_AND_NORMAL"));
    EXPECT_EQ(surface.GetLeaf("NORMAL")->GetFieldCount(), 3);
    int corners = 0;
    for (int i = 0; i < surface.GetLeafCount(); ++i)
        corners += surface.GetLeaf(i)->GetName() == "KONTUR_PNT" ? 1 : 0;
    EXPECT_GE(corners, 4);

    // Every element the calculation side numbered maps to its drawing key, 2D and 3D alike.
    const CNode& map = *answers[9].tree;
    EXPECT_EQ(map.GetName(), CString("DwgHdlMap"));
    std::map<std::string, int> kinds;
    for (int i = 0; i < map.GetLeafCount(); ++i) {
        const basekit::CLeaf& leaf = *map.GetLeaf(i);
        ++kinds[leaf.GetName().str()];
        if (leaf.GetName() != "RetCode") {
            EXPECT_FALSE(leaf.GetField(2).IsEmpty()) << leaf.value();
        }
    }
    EXPECT_GE(kinds["EH2D"], 6 + 2);
    EXPECT_EQ(kinds["EH2D"], kinds["EH3D"]);

    // The picked wall is known by its key; the update does nothing and says nothing wrong.
    const std::string picked = servicesRetCode(*answers[10].tree);
    EXPECT_FALSE(picked.empty());
    EXPECT_NE(picked, "eFailed");
    EXPECT_EQ(servicesRetCode(*answers[11].tree), "0");

    // Requests that cannot be served.
    EXPECT_EQ(servicesRetCode(*answers[12].tree), "eFailed");
    EXPECT_EQ(servicesRetCode(*answers[13].tree), "eLoadFailed");
}

} // namespace
