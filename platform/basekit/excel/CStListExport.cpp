// The spreadsheet exporter of article lists: a workbook template with one row per article.
#include "platform/basekit/excel/CStListExport.h"

#include "platform/basekit/excel/XlsxBook.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinPaths.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace basekit {
namespace {

using excel::XlsxBook;
using excel::XlsxCell;
using excel::XlsxSheet;

// The search resumes behind the inserted text, so a value that itself contains the key is not
// replaced again and the loop ends. `key` must not be empty.
void stListReplace(std::string& text, const std::string& key, const std::string& by)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        text.replace(at, key.size(), by);
        at += by.size();
    }
}

// The placeholder may stand anywhere in the text, so "Pos. {POS}" marks an article row as well.
bool stListIsArticleCell(const XlsxCell& cell)
{
    if (cell.kind != XlsxCell::Kind::Text)
        return false;
    for (const char* key : {"{POS}", "{MENGE}", "{EINHEIT}", "{TEXT}", "{ARTNR}"})
        if (cell.text.find(key) != std::string::npos)
            return true;
    return false;
}

// A position such as "12": the number it is, so that a spreadsheet sorts and sums it as one.
bool stListWholeNumber(const std::string& text, double& value)
{
    // "12" gives 12, while "007", "1.2" and "0" stay text; a number would lose the leading zeros.
    // At most nine digits are taken, which a double holds exactly.
    if (text.empty() || text.size() > 9 || text.front() == '0')
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    value = std::stod(text);
    return true;
}

// "%g" drops trailing zeros: 3.0 becomes "3" and 2.5 stays "2.5".
std::string stListQuantity(double quantity)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", quantity);
    return buffer;
}

} // namespace

// Works in memory up to the last step: picks a template, finds its article row, checks that the
// list fits, builds a new cell map and writes the book. Each failure before the write therefore
// leaves the target file alone.
int CStListExport::CreateStList(const CStList* list, const CString& path,
                                const CString& templatePath, const CString& secondTemplatePath,
                                const CProjectInfo* project, CProgressCtrl* progress)
{
    m_error.Empty();
    XlsxBook book;
    CString used;
    std::string problem;
    // A template that is not there is passed over silently; one that exists but does not read
    // leaves its reason in `problem`, and the second is still tried. The reason appears only if
    // neither can be used.
    for (const CString& candidate : {templatePath, secondTemplatePath}) {
        std::error_code ec;
        const std::string native = win::toNativePath(candidate.str());
        // The error_code form keeps an inaccessible path from throwing; it just counts as no file.
        if (candidate.IsEmpty() || !std::filesystem::is_regular_file(native, ec))
            continue;
        const tvx::Status read = excel::readXlsxFile(native, book);
        if (!read.ok()) {
            problem = read.error().message;
            continue;
        }
        used = candidate;
        break;
    }
    if (used.IsEmpty()) {
        m_error.Format("Keine der Vorlagen %s und %s kann gelesen werden.%s%s",
                       templatePath.GetString(), secondTemplatePath.GetString(),
                       problem.empty() ? "" : " ", problem.c_str());
        return 0;
    }
    if (book.sheets.empty()) {
        m_error.Format("Die Vorlage %s hat keine Tabelle.", used.GetString());
        return 0;
    }
    XlsxSheet& sheet = *book.sheets.front();
    int articleRow = -1;
    // The map is ordered by row, then column, so the first match lies in the topmost article row.
    // Later rows with article placeholders are treated as ordinary rows.
    for (const auto& [at, cell] : sheet.cells)
        if (stListIsArticleCell(cell)) {
            articleRow = at.first;
            break;
        }
    if (articleRow < 0) {
        m_error.Format("Die Vorlage %s hat keine Artikelzeile.", used.GetString());
        return 0;
    }
    // Null entries are left out here, so they take no row and do not count for the shift. A null
    // list acts as an empty one.
    std::vector<const CArticle*> articles;
    if (list)
        for (POSITION pos = list->GetHeadPosition(); pos != nullptr;)
            if (const CArticle* article = list->GetNext(pos))
                articles.push_back(article);
    int lastRow = articleRow;
    for (const auto& entry : sheet.cells)
        lastRow = std::max(lastRow, entry.first.first);
    // Rows are 0-based: with the last at 9 and 5 articles, the new last row is 13, which makes 14
    // rows, or 9 + 5. The sum is done in long long so that it cannot overflow.
    if (static_cast<long long>(lastRow) + static_cast<long long>(articles.size()) >
        excel::kXlsxMaxRows) {
        m_error.Format("%d Artikel passen nicht in eine Tabelle.",
                       static_cast<int>(articles.size()));
        return 0;
    }

    const std::string number = project ? project->number.str() : std::string();
    const std::string text = project ? project->text.str() : std::string();
    const std::string date = project ? project->date.str() : std::string();
    const auto fillHead = [&](std::string& value) {
        stListReplace(value, "{PR_NR}", number);
        stListReplace(value, "{PR_TEXT}", text);
        stListReplace(value, "{DATUM}", date);
    };
    // The cells go into a new map because their row is part of the key and cannot be changed in
    // place.
    std::map<int, XlsxCell> rowTemplate;
    std::map<std::pair<int, int>, XlsxCell> cells;
    // The article row itself is replaced, hence the minus one: 3 articles move row 5 to row 7.
    // With no articles the shift is -1, and the rows below close the gap.
    const int shift = static_cast<int>(articles.size()) - 1;
    for (auto& [at, cell] : sheet.cells) {
        if (at.first == articleRow) {
            // Kept as the model for every article, with placeholders unfilled and the fill
            // included.
            rowTemplate[at.second] = cell;
            continue;
        }
        if (cell.kind == XlsxCell::Kind::Text)
            fillHead(cell.text);
        const int row = at.first > articleRow ? at.first + shift : at.first;
        cells[{row, at.second}] = std::move(cell);
    }
    if (progress) {
        progress->SetRange32(0, static_cast<int>(articles.size()));
        progress->SetPos(0);
    }
    for (std::size_t i = 0; i < articles.size(); ++i) {
        const CArticle& article = *articles[i];
        const int row = articleRow + static_cast<int>(i);
        // Every cell of the model row is repeated, so fixed texts, numbers and fills appear in
        // each article's row.
        for (const auto& [column, model] : rowTemplate) {
            XlsxCell cell = model;
            if (cell.kind == XlsxCell::Kind::Text) {
                double position = 0;
                // Only a cell that is exactly the placeholder becomes a number; "{MENGE} Stk" goes
                // through the text replacement below.
                if (cell.text == "{MENGE}") {
                    cell.kind = XlsxCell::Kind::Number;
                    cell.number = article.quantity;
                    cell.text.clear();
                } else if (cell.text == "{POS}" &&
                           stListWholeNumber(article.position.str(), position)) {
                    // A position such as "12" becomes a number, whereas "A3" falls through to the
                    // text branch.
                    cell.kind = XlsxCell::Kind::Number;
                    cell.number = position;
                    cell.text.clear();
                } else {
                    // Project placeholders work in the article row too, since the loop above
                    // skipped that row.
                    fillHead(cell.text);
                    stListReplace(cell.text, "{POS}", article.position.str());
                    stListReplace(cell.text, "{MENGE}", stListQuantity(article.quantity));
                    stListReplace(cell.text, "{EINHEIT}", article.unit.str());
                    stListReplace(cell.text, "{TEXT}", article.text.str());
                    stListReplace(cell.text, "{ARTNR}", article.articleNumber.str());
                }
            }
            cells[{row, column}] = std::move(cell);
        }
        if (progress)
            progress->SetPos(static_cast<int>(i + 1));
    }
    // Only the cells are exchanged, so the sheet's other data, such as column widths, stays as the
    // template had it.
    sheet.cells = std::move(cells);

    // The workbook writer puts the file in place atomically: a failed write leaves the file that
    // was there, and a target that is no plain file (a pipe, a device) is refused.
    const tvx::Status written = excel::writeXlsxFile(win::toNativePath(path.str()), book);
    if (!written.ok()) {
        m_error = CString(written.error().message); // it names the file and why
        return 0;
    }
    return 1;
}

} // namespace basekit
