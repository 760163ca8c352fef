// The panelling list of two framed pre-walls, one with a window and one with a door, printed
// into a PDF and exported as text through the framework's print dialog, in cadhost with a fresh
// user folder.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A board of the list: its number, its rest (m²) and its parts.
struct PanellingE2eBoard {
    int number = 0;
    double rest = 0.0;
    std::vector<std::pair<int, int>> parts;
    std::vector<std::string> surfaces;
};

std::vector<PanellingE2eBoard> panellingE2eBoards(const std::string& text)
{
    std::vector<PanellingE2eBoard> boards;
    const std::regex heading(R"(GKFI-Platte Nr\. (\d+) \(Rest: (-?\d+\.\d\d) m²\))");
    const std::regex part(R"(^\s*(\d+) x (\d+) mm - in (.+?)\s*$)");
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, heading)) {
            boards.push_back({std::stoi(match[1]), std::stod(match[2]), {}, {}});
        } else if (std::regex_match(line, match, part) && !boards.empty()) {
            boards.back().parts.emplace_back(std::stoi(match[1]), std::stoi(match[2]));
            boards.back().surfaces.push_back(match[3]);
        }
    }
    return boards;
}

std::string panellingE2eReplace(std::string text, const std::string& key, const std::string& by)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), by), at += by.size();
    return text;
}

} // namespace

TEST(BathsuitePanelling, TwoFramedWallsArePrintedAndExportedBoardByBoard)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
    const fs::path output = folder / "beplankung.dxf";
    const fs::path pdf = folder / "beplankung.pdf";
    const fs::path txt = folder / "beplankung.txt";
    const fs::path window = folder / "fenster.txt";
    const fs::path xls = folder / "beplankung.xls";
    std::string script = e2e::readText(e2e::scriptPath("bathsuite_panelling.scr"));
    script = panellingE2eReplace(script, "{PDF}", pdf.string());
    script = panellingE2eReplace(script, "{TXT}", txt.string());
    script = panellingE2eReplace(script, "{WINDOW}", window.string());
    script = panellingE2eReplace(script, "{XLS}", xls.string());
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(output), "");

    // The text export: one block per board, its rest the board less its parts.
    ASSERT_TRUE(fs::exists(txt)) << result.transcript;
    const std::string text = e2e::readText(txt);
    const std::vector<PanellingE2eBoard> boards = panellingE2eBoards(text);
    ASSERT_FALSE(boards.empty()) << text;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const PanellingE2eBoard& board = boards[i];
        EXPECT_EQ(board.number, static_cast<int>(i) + 1);
        EXPECT_FALSE(board.parts.empty()) << board.number;
        double used = 0;
        for (const auto& [w, h] : board.parts)
            used += double(w) * h;
        EXPECT_NEAR(board.rest, (1000.0 * 1500.0 - used) / 1e6, 0.0051) << board.number;
        EXPECT_GE(board.rest, 0.0) << board.number;
    }

    // The print: the same blocks on the PDF's pages.
    ASSERT_TRUE(fs::exists(pdf)) << result.transcript;
    EXPECT_TRUE(tvxtest::haveTool("pdftotext")) << "the print cannot be read back";
    const fs::path pdfText = folder / "beplankung-pdf.txt";
    const std::string command =
        "pdftotext -layout '" + pdf.string() + "' '" + pdfText.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<PanellingE2eBoard> printed = panellingE2eBoards(e2e::readText(pdfText));
    ASSERT_EQ(printed.size(), boards.size());
    for (std::size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(printed[i].parts, boards[i].parts) << i;
        EXPECT_DOUBLE_EQ(printed[i].rest, boards[i].rest) << i;
    }

    // A format the list does not offer writes nothing and says so.
    EXPECT_FALSE(fs::exists(xls));
    EXPECT_NE(result.transcript.find("Die Beplankungsliste wird im Format XLS nicht ausgegeben"),
              std::string::npos)
        << result.transcript;
    // The window wall alone, worked out by hand. Its surfaces (the wall stands free, so it is
    // clad on both faces and is lower than the room, so it has a shelf): the front left and
    // right of the window, 280 x 1150 each, between the end and the verticals beside the
    // window; its back twice the same; the reveals 200 x 600 (two) and 600 x 200 (two); below
    // the window 600 x 300 and above it 600 x 250, each with the cut vertical in its middle;
    // the end faces 200 x 1150 and the shelf 200 x 1200. No surface fills a board: all become
    // parts fitted by area, the largest first into the smallest rest that takes them. The
    // 280 mm strips go three onto board 1 and the fourth onto board 2; the shelf is too long
    // for every rest (1200 > 1150) and opens board 3; the end faces fill board 2's strip; the
    // reveals, turned where the rest is low, and the halves below and above the window take
    // what is left.
    ASSERT_TRUE(fs::exists(window));
    const std::vector<PanellingE2eBoard> windowBoards = panellingE2eBoards(e2e::readText(window));
    const std::string wall = "Installationswand 1-1: ";
    const std::vector<std::vector<std::pair<std::pair<int, int>, std::string>>> expected = {
        {{{280, 1150}, "Frontfläche"},
         {{280, 1150}, "Frontfläche"},
         {{280, 1150}, "Rückseite"},
         {{600, 200}, "Öffnung-Innen Horizontal"}},
        {{{280, 1150}, "Rückseite"},
         {{200, 1150}, "linke Stirnseite"},
         {{200, 1150}, "rechte Stirnseite"},
         {{600, 200}, "Öffnung-Innen Vertikal"},
         {{200, 600}, "Öffnung-Innen Vertikal"},
         {{300, 300}, "Frontfläche"},
         {{300, 250}, "Frontfläche"}},
        {{{200, 1200}, "Ablage"},
         {{600, 200}, "Öffnung-Innen Horizontal"},
         {{300, 300}, "Frontfläche"},
         {{300, 250}, "Frontfläche"}},
    };
    ASSERT_EQ(windowBoards.size(), expected.size()) << e2e::readText(window);
    const double rests[] = {0.41, 0.31, 0.97};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(windowBoards[i].rest, rests[i]) << i;
        ASSERT_EQ(windowBoards[i].parts.size(), expected[i].size()) << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_EQ(windowBoards[i].parts[k], expected[i][k].first) << i << " " << k;
            EXPECT_EQ(windowBoards[i].surfaces[k], wall + expected[i][k].second) << i << " " << k;
        }
    }
    // The door wall has no piece below its door: of its front, only the two strips beside the
    // door and the piece above it (two halves of 300 x 250).
    int doorFront = 0;
    for (const PanellingE2eBoard& board : boards)
        for (std::size_t k = 0; k < board.parts.size(); ++k)
            if (board.surfaces[k] == "Installationswand 1-2: Frontfläche")
                ++doorFront;
    EXPECT_EQ(doorFront, 4);
}
