// The lists of two framed pre-walls with a WC module, built in cadhost by a new user: the bill of
// materials printed and exported as text, spreadsheet and tender file, both saw lists printed and
// exported, each file opened by an independent reader and its figures checked against the frame
// blocks of the drawing; a window with nothing in it gives no file.
#include "tests/e2e/ArchitectureWallDrawing.h"
#include "tests/e2e/CadhostRun.h"
#include "tests/support/Prerequisites.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string listsE2eReplace(std::string text, const std::string& key, const std::string& by)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), by), at += by.size();
    return text;
}

// The text of a PDF through pdftotext; empty, and the test failed naming the tool, without it.
std::string listsE2ePdfText(const fs::path& pdf)
{
    if (const auto tool = tvxtest::haveTool("pdftotext"); !tool) {
        ADD_FAILURE() << tool.message();
        return "";
    }
    const fs::path text = fs::path(pdf).replace_extension(".pdf.txt");
    const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return e2e::readText(text);
}

// The panelled area (m²) of an exported panelling list: the sum of its parts.
double listsE2ePanelledArea(const std::string& text, int& boards)
{
    double area = 0;
    boards = 0;
    const std::regex part(R"(^\s*(\d+) x (\d+) mm - in )");
    std::istringstream lines(text);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("GKFI-Platte Nr.") != std::string::npos)
            ++boards;
        else if (std::regex_search(line, match, part))
            area += std::stod(match[1]) * std::stod(match[2]) / 1e6;
    }
    return area;
}

// One row of the exported bill of materials: position, quantity, unit, number, text.
struct ListsE2eRow {
    std::string position, quantity, unit, number, text;
};

std::vector<ListsE2eRow> listsE2eTextRows(const std::string& text)
{
    std::vector<ListsE2eRow> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 5 && std::isdigit(static_cast<unsigned char>(fields[0][0])))
            rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return rows;
}

// The frame blocks of the written drawing: profile lengths and connector counts by name.
struct ListsE2eFrame {
    std::vector<double> profiles;
    int connectors = 0; // counted as the bill of materials counts them
    int joints = 0;
    int parallel = 0;
};

ListsE2eFrame listsE2eFrame(const fs::path& drawingPath)
{
    ListsE2eFrame frame;
    auto drawing = e2e::readDrawing(drawingPath);
    if (!drawing)
        return frame;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok())
            continue;
        host::db::ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord());
        std::string name = block.ok() ? block->name() : "";
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "profil" || name == "_profil")
            frame.profiles.push_back(std::fabs(reference->scaleFactors().sx));
        else if (name.rfind("verbinder", 0) == 0 || name.rfind("_verbinder", 0) == 0)
            frame.connectors += 1;
        else if (name.rfind("stavverbi", 0) == 0 || name.rfind("_stavverbi", 0) == 0)
            frame.connectors += 2, frame.joints += 1;
        else if (name.rfind("parallelverbinder", 0) == 0 || name == "doppelverbinder")
            frame.parallel += 1;
    }
    return frame;
}

} // namespace

TEST(BathsuiteLists, BillOfMaterialsAndSawListsArePrintedAndExported)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = drawingWithArchitectureWall(folder.path());
    const fs::path output = folder / "listen.dxf";
    std::map<std::string, fs::path> files;
    for (const char* key : {"BOMPDF", "OPTPDF", "SORTPDF"})
        files[key] = folder / (std::string(key) + ".pdf");
    for (const char* key : {"BOMTXT", "OPTTXT", "SORTTXT", "PANELTXT", "EMPTYTXT"})
        files[key] = folder / (std::string(key) + ".txt");
    files["BOMXLSX"] = folder / "stueckliste.xlsx";
    files["BOMASD"] = folder / "stueckliste.asd";
    std::string script = e2e::readText(e2e::scriptPath("bathsuite_lists.scr"));
    for (const auto& [key, path] : files)
        script = listsE2eReplace(script, "{" + key + "}", path.string());
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(output), "");
    for (const auto& [key, path] : files)
        if (key != "EMPTYTXT") {
            ASSERT_TRUE(fs::exists(path)) << key << result.transcript;
        }

    // What the frames of the drawing hold, read back from the written drawing.
    const ListsE2eFrame frame = listsE2eFrame(output);
    ASSERT_FALSE(frame.profiles.empty());
    double profileLength = 0;
    for (const double length : frame.profiles)
        profileLength += length;
    ASSERT_GT(frame.connectors, 0);
    int boards = 0;
    const double area = listsE2ePanelledArea(e2e::readText(files["PANELTXT"]), boards);
    ASSERT_GT(area, 0);

    // The optimised saw list: every rail heading, the rails at least the pieces' length over
    // 5 m; the second note because a rest of 1200 mm or more is left.
    const std::string optimised = e2e::readText(files["OPTTXT"]);
    const std::regex heading(R"(5m-Schiene Nr\. (\d+) \(Rest: (\d+) mm\))");
    int rails = 0;
    bool longRest = false;
    for (auto it = std::sregex_iterator(optimised.begin(), optimised.end(), heading);
         it != std::sregex_iterator(); ++it) {
        ++rails;
        longRest = longRest || std::stoi((*it)[2]) >= 1200;
    }
    EXPECT_GE(rails, static_cast<int>(std::ceil(profileLength / 5000)));
    EXPECT_EQ(optimised.find("Eine weitere manuelle Optimierung") != std::string::npos, longRest);
    // The sorted list counts every profile of the drawing once.
    const std::string sorted = e2e::readText(files["SORTTXT"]);
    const std::regex sortedLine(R"((\d+)x +Pos\.Nr\. \d+: (\d+) mm)");
    int counted = 0;
    double countedLength = 0;
    for (auto it = std::sregex_iterator(sorted.begin(), sorted.end(), sortedLine);
         it != std::sregex_iterator(); ++it) {
        counted += std::stoi((*it)[1]);
        countedLength += std::stoi((*it)[1]) * std::stod((*it)[2]);
    }
    EXPECT_EQ(counted, static_cast<int>(frame.profiles.size())) << sorted;
    EXPECT_DOUBLE_EQ(countedLength, profileLength);

    // The bill of materials as text, with the settings' defaults: rails with waste, connectors
    // in full packages, boards as laid out, filler in packs of 5 kg (0.3 kg per m² panelled).
    int left = frame.connectors;
    int packages[4] = {0, 0, 0, 0};
    const int sizes[4] = {70, 40, 27, 10};
    for (int i = 0; i < 4; ++i)
        while (left >= sizes[i])
            ++packages[i], left -= sizes[i];
    if (left > 0)
        ++packages[3];
    std::vector<std::vector<std::string>> expected;
    char filler[32];
    std::snprintf(filler, sizeof filler, "%g", std::ceil(area * 0.3 / 5));
    expected.push_back({std::to_string(rails), "Stck", "4590500", "Stavik Schiene 5m"});
    const char* packageNumbers[4] = {"4590610", "4590605", "4590603", "4590601"};
    const char* packageNames[4] = {"10", "5", "3", "1"};
    for (int i = 0; i < 4; ++i)
        if (packages[i] > 0)
            expected.push_back(
                {std::to_string(packages[i]), "Stck", packageNumbers[i],
                 std::string("Stavik Komplett-Paket für ") + packageNames[i] + " qm"});
    if (frame.joints > 0)
        expected.push_back({std::to_string(frame.joints), "Stck", "4590520", "Stavik Gelenk"});
    if (frame.parallel > 0)
        expected.push_back(
            {std::to_string(frame.parallel), "Stck", "4590530", "Stavik Parallelverbinder"});
    expected.push_back({std::to_string(boards), "Stck", "4590811", "GKFI-Verkleidung 1500x1000"});
    expected.push_back({filler, "Stck", "4590710", "Spachtelmasse - 5 kg"});
    const std::vector<ListsE2eRow> rows = listsE2eTextRows(e2e::readText(files["BOMTXT"]));
    ASSERT_EQ(rows.size(), expected.size()) << e2e::readText(files["BOMTXT"]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].position, std::to_string(i + 1));
        EXPECT_EQ((std::vector<std::string>{rows[i].quantity, rows[i].unit, rows[i].number,
                                            rows[i].text}),
                  expected[i]);
    }

    // The spreadsheet: the template's head, then the same rows, quantities as numbers.
    const std::string sheet = e2e::xlsxSheetRows(files["BOMXLSX"]);
    if (!sheet.empty()) {
        std::istringstream lines(sheet);
        std::vector<std::string> sheetRows;
        for (std::string line; std::getline(lines, line);)
            sheetRows.push_back(line);
        ASSERT_EQ(sheetRows.size(), 2 + rows.size()) << sheet;
        EXPECT_EQ(sheetRows[0], "Stückliste");
        EXPECT_EQ(sheetRows[1], "Pos.\tMenge\tEinheit\tArt.-Nr.\tBezeichnung");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::vector<std::string> cells;
            std::istringstream parts(sheetRows[2 + i]);
            for (std::string cell; std::getline(parts, cell, '\t');)
                cells.push_back(cell);
            ASSERT_EQ(cells.size(), 5u) << sheetRows[2 + i];
            EXPECT_EQ(cells[0], "#" + rows[i].position) << "the position is a number";
            ASSERT_EQ(cells[1].front(), '#');
            EXPECT_NEAR(std::stod(cells[1].substr(1)), std::stod(rows[i].quantity), 1e-5);
            EXPECT_EQ(cells[2], rows[i].unit);
            EXPECT_EQ(cells[3], rows[i].number);
            EXPECT_EQ(cells[4], rows[i].text);
        }
    }

    // The tender file: Windows-1252 with CR LF, the fixed articles in pieces.
    const std::string asd = e2e::readText(files["BOMASD"]);
    EXPECT_EQ(asd.rfind("VERSION 2.0\r\n[PROJEKTDATEN]\r\n", 0), 0u);
    EXPECT_NE(asd.find("NAME:Sanit\xE4r\r\n"), std::string::npos);
    char railLine[64];
    std::snprintf(railLine, sizeof railLine, "[POSITIONEN]\r\n:%d.00:TALV:4590500:0::Stck\r\n",
                  rails);
    EXPECT_NE(asd.find(railLine), std::string::npos) << asd;
    char fillerLine[64];
    std::snprintf(fillerLine, sizeof fillerLine, ":%.2f:TALV:4590710:0::Stck\r\n",
                  std::ceil(area * 0.3 / 5));
    EXPECT_NE(asd.find(fillerLine), std::string::npos) << asd;
    EXPECT_NE(asd.find("[ENDE_POSITIONEN]\r\n[ENDE_TITEL]\r\n[ENDE_GEWERK]\r\n[ENDE_LOS]\r\n"),
              std::string::npos);
    EXPECT_EQ(asd.find("Parallelverbinder"), std::string::npos);

    // The prints carry the same rows and rails.
    const std::string bomPdf = listsE2ePdfText(files["BOMPDF"]);
    if (!bomPdf.empty()) {
        for (const std::vector<std::string>& row : expected) {
            // The article number and the text on one printed line.
            const std::size_t at = bomPdf.find(row[2]);
            ASSERT_NE(at, std::string::npos) << bomPdf;
            const std::size_t end = bomPdf.find('\n', at);
            EXPECT_NE(bomPdf.substr(at, end - at).find(row[3]), std::string::npos) << bomPdf;
        }
        EXPECT_NE(bomPdf.find("Stückliste"), std::string::npos);
    }
    const std::string optPdf = listsE2ePdfText(files["OPTPDF"]);
    if (!optPdf.empty()) {
        EXPECT_NE(optPdf.find("Sägeliste"), std::string::npos) << optPdf;
        char last[64];
        std::snprintf(last, sizeof last, "5m-Schiene Nr. %d (Rest:", rails);
        EXPECT_NE(optPdf.find(last), std::string::npos) << optPdf;
    }
    const std::string sortPdf = listsE2ePdfText(files["SORTPDF"]);
    if (!sortPdf.empty()) {
        EXPECT_NE(sortPdf.find("Pos.Nr. 01: 1360 mm"), std::string::npos) << sortPdf;
    }

    // A window with nothing in it: said, and no file.
    EXPECT_FALSE(fs::exists(files["EMPTYTXT"]));
    EXPECT_TRUE(result.hasLine("Keine Bauteile erkannt.")) << result.transcript;
}
