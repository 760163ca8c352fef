// The spreadsheet exporter of article lists: the template's article row repeated per article
// with the rows below moved down, quantities as numbers, the second template when the first is
// missing, and failures that say why and leave the file that was there.
#include "platform/basekit/excel/CStListExport.h"
#include "platform/basekit/excel/XlsxBook.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using basekit::excel::XlsxBook;
using basekit::excel::XlsxCell;
using basekit::excel::XlsxSheet;

XlsxCell stExportText(const std::string& text)
{
    XlsxCell cell;
    cell.text = text;
    return cell;
}

// Title with the project number, the article row (row 3, filled grey), a sum line below it.
void stExportTemplate(const fs::path& file)
{
    XlsxBook book;
    auto sheet = std::make_unique<XlsxSheet>();
    sheet->name = "Liste";
    sheet->cells[{0, 0}] = stExportText("Projekt {PR_NR}");
    sheet->cells[{2, 0}] = stExportText("{POS}");
    sheet->cells[{2, 1}] = stExportText("{MENGE}");
    sheet->cells[{2, 2}] = stExportText("{MENGE} {EINHEIT}");
    sheet->cells[{2, 3}] = stExportText("{TEXT} ({ARTNR})");
    sheet->cells[{2, 3}].fill = 0xC0C0C0;
    sheet->cells[{4, 0}] = stExportText("Ende");
    sheet->widths[3] = 40;
    book.sheets.push_back(std::move(sheet));
    ASSERT_TRUE(basekit::excel::writeXlsxFile(file.string(), book).ok());
}

struct StExportArticles {
    std::vector<std::unique_ptr<CArticle>> owned;
    CStList list;
    void add(const char* position, double quantity, const char* unit, const char* text,
             const char* number)
    {
        owned.push_back(std::make_unique<CArticle>());
        CArticle& article = *owned.back();
        article.position = position;
        article.quantity = quantity;
        article.unit = unit;
        article.text = text;
        article.articleNumber = number;
        list.AddTail(&article);
    }
};

} // namespace

TEST(CStListExport, RepeatsTheArticleRowAndMovesTheRowsBelowIt)
{
    win::test::TempDir dir;
    const fs::path tpl = dir.path() / "Vorlage.xlt";
    ASSERT_NO_FATAL_FAILURE(stExportTemplate(tpl));
    StExportArticles articles;
    articles.add("1", 2, "Stck", "Stavik Schiene 5m", "4590500");
    articles.add("2", 0.258, "Stck", "Spachtelmasse - 5 kg", "4590710");
    articles.add("3", 1, "Stck", "WC-Modul H 1120", "4501120");
    CProjectInfo project;
    project.number = "P-17";
    const fs::path out = dir.path() / "liste.xlsx";
    CStListExport exporter;
    // The first template is missing: the second one is taken.
    ASSERT_EQ(exporter.CreateStList(&articles.list, CString(out.string()),
                                    CString((dir.path() / "fehlt.xlt").string()),
                                    CString(tpl.string()), &project, nullptr),
              1)
        << exporter.LastError().GetString();

    XlsxBook book;
    ASSERT_TRUE(basekit::excel::readXlsxFile(out.string(), book).ok());
    ASSERT_EQ(book.sheets.size(), 1u);
    const XlsxSheet& sheet = *book.sheets.front();
    const auto text = [&](int row, int column) {
        const auto found = sheet.cells.find({row, column});
        return found == sheet.cells.end() ? std::string("<leer>") : found->second.text;
    };
    EXPECT_EQ(text(0, 0), "Projekt P-17");
    // A cell of just the position is a number too.
    EXPECT_EQ(sheet.cells.at({2, 0}).kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(sheet.cells.at({2, 0}).number, 1.0);
    EXPECT_EQ(text(3, 3), "Spachtelmasse - 5 kg (4590710)");
    EXPECT_EQ(text(3, 2), "0.258 Stck");
    EXPECT_EQ(text(4, 3), "WC-Modul H 1120 (4501120)");
    EXPECT_EQ(sheet.cells.at({4, 3}).fill, 0xC0C0C0u);
    // A cell of just the quantity is a number.
    const XlsxCell& quantity = sheet.cells.at({3, 1});
    EXPECT_EQ(quantity.kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(quantity.number, 0.258);
    // The line below the article row moved down by two rows.
    EXPECT_EQ(text(6, 0), "Ende");
    EXPECT_DOUBLE_EQ(sheet.cells.at({4, 0}).number, 3.0);
    EXPECT_DOUBLE_EQ(sheet.widths.at(3), 40);
}

TEST(CStListExport, FailuresSayWhyAndLeaveTheFileThatWasThere)
{
    win::test::TempDir dir;
    const fs::path tpl = dir.path() / "Vorlage.xlt";
    ASSERT_NO_FATAL_FAILURE(stExportTemplate(tpl));
    StExportArticles articles;
    articles.add("1", 1, "Stck", "Teil", "1");
    const fs::path out = dir.path() / "liste.xlsx";
    std::ofstream(out) << "vorher";
    CStListExport exporter;

    // No template reads.
    EXPECT_EQ(exporter.CreateStList(&articles.list, CString(out.string()), CString("/nicht/da"),
                                    CString(), nullptr, nullptr),
              0);
    EXPECT_NE(exporter.LastError().Find("Vorlagen"), -1);

    // A template without an article row.
    XlsxBook plain;
    plain.sheets.push_back(std::make_unique<XlsxSheet>());
    plain.sheets.back()->name = "Leer";
    plain.sheets.back()->cells[{0, 0}] = stExportText("Nur ein Titel");
    const fs::path noRow = dir.path() / "ohne.xlt";
    ASSERT_TRUE(basekit::excel::writeXlsxFile(noRow.string(), plain).ok());
    EXPECT_EQ(exporter.CreateStList(&articles.list, CString(out.string()), CString(noRow.string()),
                                    CString(), nullptr, nullptr),
              0);
    EXPECT_NE(exporter.LastError().Find("Artikelzeile"), -1);

    // A target in a folder that does not exist.
    EXPECT_EQ(exporter.CreateStList(&articles.list,
                                    CString((dir.path() / "kein/ordner.xlsx").string()),
                                    CString(tpl.string()), CString(), nullptr, nullptr),
              0);
    EXPECT_NE(exporter.LastError().Find("geschrieben"), -1);

    std::ifstream in(out);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "vorher");
}
