// The print engine: a text layout filled with a data tree.
#include "platform/basekit/CPrintEngine.h"

#include "platform/host/dxf/AtomicFile.h"
#include "platform/mfc/CDC.h"
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace basekit {
namespace {

// The height of the printed text, the device context's default; the lines lie 20 apart.
constexpr int kPrintFontHeight = 12;

std::string trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Characters of a UTF-8 text, for alignment.
std::size_t displayLength(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

// The problem of a layout line's placeholder widths, or empty when they are all usable.
std::string checkLayoutLine(const std::string& line)
{
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('{', at);
        const std::size_t close = open == std::string::npos ? open : line.find('}', open);
        if (close == std::string::npos)
            break;
        const std::string name = line.substr(open + 1, close - open - 1);
        if (const std::size_t colon = name.find(':'); colon != std::string::npos) {
            const std::string width = name.substr(colon + 1);
            const bool digits = !width.empty() && width.size() <= 9 &&
                                width.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || std::stoul(width) > kMaxLayoutFieldWidth)
                return "die Feldbreite \"" + width + "\" von \"{" + name +
                       "}\" ist keine Zahl von 0 bis " + std::to_string(kMaxLayoutFieldWidth);
        }
        at = close + 1;
    }
    return std::string();
}

std::string fillLayoutLine(const std::string& line, const CDataTree& values)
{
    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('{', at);
        const std::size_t close = open == std::string::npos ? open : line.find('}', open);
        if (close == std::string::npos) {
            out += line.substr(at);
            break;
        }
        out += line.substr(at, open - at);
        std::string name = line.substr(open + 1, close - open - 1);
        std::size_t width = 0;
        if (const std::size_t colon = name.find(':'); colon != std::string::npos) {
            // A width the layout check let through; anything beyond the bound pads no further.
            width = std::min<std::size_t>(std::strtoul(name.c_str() + colon + 1, nullptr, 10),
                                          kMaxLayoutFieldWidth);
            name.resize(colon);
        }
        const std::string value = values.GetValue(CString(name)).str();
        const std::size_t length = displayLength(value);
        if (width > length)
            out.append(width - length, ' ');
        out += value;
        at = close + 1;
    }
    return out;
}

std::unique_ptr<CPrintEngine> CPrintEngine::newInstance(const CTranslationModule* module)
{
    return std::unique_ptr<CPrintEngine>(new CPrintEngine(module));
}

void CPrintEngine::SetMaskFilePath(const CString& path)
{
    m_maskPath = path;
}

void CPrintEngine::SetDataPtr(CDataTree* data)
{
    m_data = data;
}

void CPrintEngine::SetCurPage(int page)
{
    m_curPage = page;
}

void CPrintEngine::SetEngineDC(CDC* dc)
{
    m_dc = dc;
}

bool CPrintEngine::readMask()
{
    std::ifstream in(win::toNativePath(m_maskPath.str()), std::ios::binary);
    if (m_maskPath.IsEmpty() || !in) {
        m_head.clear();
        m_row.clear();
        m_error = "Die Drucklayout-Datei kann nicht gelesen werden: " + m_maskPath;
        return false;
    }
    // Read into locals: a layout with a bad line leaves the engine as it was.
    std::vector<std::string> head;
    std::string row;
    int rowsPerPage = 50;
    std::string section;
    std::string line;
    int lineNo = 0;
    const auto refuse = [this, &lineNo](const std::string& what) {
        m_head.clear();
        m_row.clear();
        m_error = "Fehler in der Drucklayout-Datei " + win::toNativePath(m_maskPath.str()) +
                  ", Zeile " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string bare = trimmed(line);
        // An empty line of the head is a gap the layout wants.
        if (bare.empty() && section == "Kopf")
            head.emplace_back();
        if (bare.empty() || bare[0] == ';')
            continue;
        if (bare.front() == '[' && bare.back() == ']') {
            section = bare.substr(1, bare.size() - 2);
            continue;
        }
        if (section == "Kopf" || section == "Zeile") {
            if (const std::string problem = checkLayoutLine(line); !problem.empty())
                return refuse(problem);
            if (section == "Kopf")
                head.push_back(line);
            else
                row = line;
        } else if (section == "ZeilenProSeite") {
            const bool digits =
                bare.size() <= 9 && bare.find_first_not_of("0123456789") == std::string::npos;
            const long rows = digits ? std::stol(bare) : -1;
            if (rows < 1 || rows > kMaxLayoutRowsPerPage)
                return refuse("die Zeilenzahl \"" + bare + "\" ist keine Zahl von 1 bis " +
                              std::to_string(kMaxLayoutRowsPerPage));
            rowsPerPage = static_cast<int>(rows);
        }
    }
    if (in.bad())
        return refuse("die Datei kann nicht zu Ende gelesen werden");
    m_head = std::move(head);
    m_row = std::move(row);
    m_rowsPerPage = rowsPerPage;
    m_error.Empty();
    return true;
}

std::vector<std::string> splitLayoutRow(const std::string& row)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = row.find('\n', start);
        if (end == std::string::npos) {
            // A row ending in a line feed has no empty line after it.
            if (start < row.size() || lines.empty())
                lines.push_back(row.substr(start));
            return lines;
        }
        lines.push_back(row.substr(start, end - start));
        start = end + 1;
    }
}

int CPrintEngine::WriteTempFile(int)
{
    m_pages.clear();
    if (!m_data || !readMask())
        return 0;
    const CDataTree* head = m_data->GetChild(0);
    const CDataTree* rows = head ? head->GetChild(0) : nullptr;
    const CDataTree empty;
    std::vector<std::string> headLines;
    for (const std::string& line : m_head)
        headLines.push_back(fillLayoutLine(line, head ? *head : empty));
    const int count = rows ? rows->GetChildCount() : 0;
    // A value with line feeds fills several lines; a row is not split over two pages unless it
    // is longer than a page.
    std::vector<std::string> page = headLines;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string> lines =
            splitLayoutRow(fillLayoutLine(m_row, *rows->GetChild(i)));
        const int n = static_cast<int>(lines.size());
        if (used > 0 && used + n > m_rowsPerPage) {
            m_pages.push_back(std::move(page));
            page = headLines;
            used = 0;
        }
        for (const std::string& line : lines) {
            if (used == m_rowsPerPage) {
                m_pages.push_back(std::move(page));
                page = headLines;
                used = 0;
            }
            page.push_back(line);
            ++used;
        }
    }
    m_pages.push_back(std::move(page));
    return GetPageCount();
}

int CPrintEngine::RenderPage(int, int count)
{
    if (!m_dc)
        return 0;
    // The layouts line their columns up by characters: printed in a font whose characters are
    // all as wide, a column's cells stand one under the other whatever digits they hold.
    CFont font;
    font.CreateFont(kPrintFontHeight, "monospace");
    CFont* const previous = m_dc->SelectObject(&font);
    int printed = 0;
    for (int page = m_curPage; page < GetPageCount() && printed < count; ++page, ++printed) {
        int y = 0;
        for (const std::string& line : m_pages[static_cast<std::size_t>(page)]) {
            m_dc->TextOut(0, y, CString(line));
            y += 20;
        }
    }
    m_dc->SelectObject(previous);
    return printed;
}

bool CPrintEngine::OutputToTextFile(const CString& path, int)
{
    if (m_pages.empty())
        return false;
    std::ostringstream text;
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        if (page > 0)
            text << '\f';
        for (const std::string& line : m_pages[page])
            text << line << '\n';
    }
    // Put in place whole: a failed write keeps the file that was there, and says why.
    if (const tvx::Status written =
            host::dxf::writeFileAtomically(win::toNativePath(path.str()), text.str());
        !written) {
        m_error = CString(written.error().message);
        return false;
    }
    return true;
}

} // namespace basekit
