/*
 * Cuts ':'-separated FM attribute texts into fields and turns them into records, either one at a
 * time or from a whole definition file. A file is read in fixed stages: header line, option lines
 * up to "FMA:", then one record per line up to "ENDE_FMA:". Both ways share the same splitter, and
 * numbers missing from a text leave the record's defaults in place. Without a list of its own, a
 * caller fills the one static list, whose former records are deleted as soon as the new file
 * opens.
 */
#include "plantools/facility/FMAttributDefinition.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/FilePaths.h"

#include <cstdlib>
#include <fstream>
#include <strings.h>

namespace plantools::facility {

namespace {

constexpr const char* kFmaHeader = "Tarvex Desktop FM-Attributedefinition";
// Characters of kFmaHeader without the terminator; it must change with the text. Only these are
// compared, so a header line may go on behind them.
constexpr std::size_t kFmaHeaderLength = 37;

// One line without its line feed (and a carriage return before it); false at the end.
bool fmaReadWholeLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    // The file is opened in binary mode, so a carriage return survives here; left in place, the
    // line would never equal "FMA:".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

// Gives at least one field, even for an empty text, and keeps empty ones: "a::b" gives "a", "" and
// "b".
std::vector<std::string> fmSplitFields(const std::string& line)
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

void fmFillRecordValues(const std::string& values, CFMAttributDefinition& record, int switches)
{
    const std::size_t count = static_cast<std::size_t>(switches);
    std::vector<std::string> f = fmSplitFields(values);
    // With 4 switches, "k:a:b:1:0:1:0" has 7 fields, more than 6: the content becomes "a:b" and
    // the last four fields stay the switches.
    if (f.size() > count + 2) {
        std::string content = f[1];
        for (std::size_t i = 2; i + count < f.size(); ++i)
            content += ":" + f[i];
        std::vector<std::string> joined{f[0], content};
        joined.insert(joined.end(), f.end() - static_cast<std::ptrdiff_t>(count), f.end());
        f = std::move(joined);
    }
    if (!f.empty())
        record.key = f[0];
    if (f.size() > 1)
        record.content = f[1];
    int* targets[] = {&record.counter, &record.idFlag, &record.nameFlag, &record.fixed,
                      &record.own};
    for (std::size_t i = 0; i < count && i < 5; ++i)
        if (f.size() > i + 2 && !f[i + 2].empty())
            *targets[i] = std::atoi(f[i + 2].c_str());
}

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
    // Emptied only once the file is open; a wrong header therefore leaves an empty list.
    list.clearRecords();

    std::string line;
    if (!fmaReadWholeLine(in, line) || line.size() < kFmaHeaderLength ||
        strncasecmp(line.c_str(), kFmaHeader, kFmaHeaderLength) != 0)
        return false;

    // Lines other than options are passed over. Without an "FMA:" line this loop uses up the file
    // and the result is false.
    while (fmaReadWholeLine(in, line) && line != "FMA:") {
        if (line.rfind("OPTIONS:", 0) != 0)
            continue;
        const std::vector<std::string> f = fmSplitFields(line);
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
        const std::vector<std::string> f = fmSplitFields(line);
        // The list takes ownership with AddTail below.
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
