#include "plantools/facility/FMAttributDefinition.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/FilePaths.h"

#include <cstdlib>
#include <fstream>
#include <strings.h>

namespace plantools::facility {

namespace {

constexpr const char* kFmaHeader = "Tarvex Desktop FM-Attributedefinition";
constexpr std::size_t kFmaHeaderLength = 37;

// One line without its line feed (and a carriage return before it); false at the end.
bool fmaReadWholeLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::vector<std::string> fmaSplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = line.find(':', start);
        if (colon == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, colon - start));
        start = colon + 1;
    }
}

} // namespace

CString fmPlaceholderName()
{
    return plantools::app::translate("@neuer Tabelleneintrag@Unbenannt");
}

CFMAttributDefinition::CFMAttributDefinition() : name(fmPlaceholderName()) {}

void CFMAttributList::clearRecords()
{
    while (!IsEmpty())
        delete RemoveHead();
}

CFMAttributList& fmDefinitionList()
{
    static CFMAttributList list;
    return list;
}

bool readFmaFile(const CString& path, FmaOptions& options, CFMAttributList& list)
{
    std::ifstream in(basekit::toSlashes(path).str(), std::ios::binary);
    if (!in)
        return false;
    list.clearRecords();

    std::string line;
    if (!fmaReadWholeLine(in, line) || line.size() < kFmaHeaderLength ||
        strncasecmp(line.c_str(), kFmaHeader, kFmaHeaderLength) != 0)
        return false;

    while (fmaReadWholeLine(in, line) && line != "FMA:") {
        if (line.rfind("OPTIONS:", 0) != 0)
            continue;
        const std::vector<std::string> f = fmaSplitFields(line);
        if (f.size() > 1)
            options.textHeightFactor = std::atof(f[1].c_str());
        if (f.size() > 2)
            options.textAngle = std::atoi(f[2].c_str());
        if (f.size() > 3)
            options.assignToSeveral = std::atoi(f[3].c_str());
        if (f.size() > 4)
            options.eraseExisting = std::atoi(f[4].c_str());
    }

    bool ended = false;
    while (fmaReadWholeLine(in, line)) {
        if (line.rfind("ENDE_FMA:", 0) == 0) {
            ended = true;
            break;
        }
        const std::vector<std::string> f = fmaSplitFields(line);
        auto* record = new CFMAttributDefinition;
        if (!f.empty() && !f[0].empty())
            record->name = f[0];
        if (f.size() > 1 && !f[1].empty())
            record->layer = f[1];
        if (f.size() > 2 && !f[2].empty())
            record->content = f[2];
        if (f.size() > 3 && !f[3].empty())
            record->counter = std::atoi(f[3].c_str());
        list.AddTail(record);
    }
    return ended && !list.IsEmpty();
}

bool readFmaFile(const CString& path, FmaOptions& options)
{
    return readFmaFile(path, options, fmDefinitionList());
}

} // namespace plantools::facility
