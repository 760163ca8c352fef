// The text exporter of article lists: a template filled with the project head and one line per
// article.
#include "platform/basekit/CTextStListExport.h"

#include "platform/basekit/CDataTree.h"
#include "platform/basekit/CPrintEngine.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/win/WinPaths.h"

#include <fstream>
#include <sstream>

namespace basekit {
namespace {

bool textExportIsArticleLine(const std::string& line)
{
    for (const char* name : {"POS", "MENGE", "EINHEIT", "TEXT", "ARTNR"})
        for (const char* end : {"}", ":"})
            if (line.find(std::string("{") + name + end) != std::string::npos)
                return true;
    return false;
}

} // namespace

int CTextStListExport::CreateStList(const CStList* list, const CString& path,
                                    const CString& templatePath, const CProjectInfo* project)
{
    m_error.Empty();
    std::ifstream in(win::toNativePath(templatePath.str()), std::ios::binary);
    if (!in) {
        m_error.Format("Die Vorlage %s kann nicht gelesen werden.", templatePath.GetString());
        return 0;
    }
    auto addHead = [project](CDataTree& values) {
        if (project) {
            values.AddValue("PR_NR", project->number);
            values.AddValue("PR_TEXT", project->text);
            values.AddValue("DATUM", project->date);
        }
    };
    CDataTree head;
    addHead(head);
    std::ostringstream text;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!textExportIsArticleLine(line)) {
            text << fillLayoutLine(line, head) << '\n';
            continue;
        }
        if (!list)
            continue;
        for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
            const CArticle* article = list->GetNext(pos);
            if (!article)
                continue;
            CDataTree values;
            addHead(values);
            values.AddValue("POS", article->position);
            values.AddValue("MENGE", article->quantity, "%g");
            values.AddValue("EINHEIT", article->unit);
            values.AddValue("TEXT", article->text);
            values.AddValue("ARTNR", article->articleNumber);
            text << fillLayoutLine(line, values) << '\n';
        }
    }
    // A write that fails keeps the file that was there.
    if (const tvx::Status written =
            host::dxf::writeFileAtomically(win::toNativePath(path.str()), text.str());
        !written) {
        m_error.Format("Die Datei %s kann nicht geschrieben werden: %s", path.GetString(),
                       written.error().message.c_str());
        return 0;
    }
    return 1;
}

} // namespace basekit
