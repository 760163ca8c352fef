// Consumer tables: reading and writing the "KLDaten" tree.
#include "plantools/connect/lines/ConsumerTables.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/Result.h"
#include "platform/basekit/CNode.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plantools::connect {
namespace {

using plantools::app::translate;

// The whole text as a number, spaces about it allowed; nothing when it is none or not finite.
bool wholeNumber(const CString& text, double& value)
{
    const std::string s = text.str();
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtod sets errno on an error but does not clear it on success, so a leftover ERANGE would
    // refuse a good number.
    errno = 0;
    const double read = std::strtod(begin, &end);
    // Refuses text without a number, values out of range such as "1e999", and the words "inf" and
    // "nan", which strtod accepts.
    if (end == begin || errno == ERANGE || !std::isfinite(read))
        return false;
    // strtod skips leading blanks itself, the trailing ones are skipped here. "12 " passes, while
    // "12 kW" stops at the k and is refused.
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = read;
    return true;
}

// One bound serves both in the texts.
static_assert(kMaxConsumerLoad == kMaxConsumerCount);

// For Ok the text stays empty, and the reader takes an empty text as "no problem".
CString problemText(ConsumerValue problem, const char* what, const CString& text)
{
    CString out;
    switch (problem) {
    case ConsumerValue::NotANumber:
        out.Format(translate("%s \"%s\" ist keine Zahl").GetString(), what, text.GetString());
        break;
    case ConsumerValue::NotPositive:
        out.Format(translate("%s \"%s\" ist nicht größer Null").GetString(), what,
                   text.GetString());
        break;
    case ConsumerValue::NotWhole:
        out.Format(translate("%s \"%s\" ist keine ganze Zahl").GetString(), what, text.GetString());
        break;
    case ConsumerValue::TooLarge:
        out.Format(translate("%s \"%s\" ist größer als %d").GetString(), what, text.GetString(),
                   kMaxConsumerCount);
        break;
    case ConsumerValue::Ok:
        break;
    }
    return out;
}

// The file's text with the type marks of its leaves taken off ("Anzahl#i=x" becomes
// "Anzahl=x"), so that one malformed number costs its row, not the whole file; and the line of
// each consumer node, in order.
std::string untypedText(const std::string& text, std::vector<int>& consumerLines)
{
    std::string out;
    out.reserve(text.size());
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A line whose first visible character is '<' is a node line and keeps its text; the other
        // lines are searched for a type mark.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '<') {
            // 18 is the length of the opening tag. The closing tag has a slash after the '<' and
            // does not match, so each node is counted once.
            if (line.compare(first, 18, "<Verbraucherdaten>") == 0)
                consumerLines.push_back(number);
        } else if (const std::size_t equals = line.find('=');
                   equals != std::string::npos && equals >= 2 && line[equals - 2] == '#') {
            // In "Anzahl#i=3" the '=' stands at 8 and the '#' at 6; erasing two characters from 6
            // leaves "Anzahl=3". The first '=' decides, so a value with marks of its own is left
            // alone, and the test for at least 2 keeps the index from wrapping below zero.
            line.erase(equals - 2, 2);
        }
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace

// The range is tested before the cast, so the value fits an int. The order also decides the reason
// given: 0.5 is NotWhole, 1000000.5 is TooLarge, and "3.0" passes as 3.
ConsumerValue checkConsumerCount(const CString& text, int& value)
{
    double read = 0.0;
    if (!wholeNumber(text, read))
        return ConsumerValue::NotANumber;
    if (read <= 0.0)
        return ConsumerValue::NotPositive;
    if (read > kMaxConsumerCount)
        return ConsumerValue::TooLarge;
    if (read != std::floor(read))
        return ConsumerValue::NotWhole;
    value = static_cast<int>(read);
    return ConsumerValue::Ok;
}

// Works like the count check but allows fractions; the upper bound itself is accepted.
ConsumerValue checkConsumerLoad(const CString& text, double& value)
{
    double read = 0.0;
    if (!wholeNumber(text, read))
        return ConsumerValue::NotANumber;
    if (read <= 0.0)
        return ConsumerValue::NotPositive;
    if (read > kMaxConsumerLoad)
        return ConsumerValue::TooLarge;
    value = read;
    return ConsumerValue::Ok;
}

bool readConsumerTableFile(const CString& path, ConsumerList& list, ConsumerFileReport* report)
{
    list.clear();
    ConsumerFileReport local;
    // Without a report from the caller a local one takes the findings, so the code below need not
    // test for null. A report used before is emptied.
    ConsumerFileReport& found = report ? *report : local;
    found = ConsumerFileReport{};
    const std::filesystem::path file(path.str());
    std::error_code ec;
    // The form with an error code does not throw; a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::exists(file, ec)) {
        found.missing = true;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        // One byte more than the limit is asked for, which shows that a file is too large without
        // reading all of it.
        text.resize(kMaxConsumerFileBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file shorter than the buffer ends the read with both eof and fail set, which is the normal
    // case. Failure without eof means that the file did not open or the read broke off.
    if (!in && !in.eof()) {
        found.unreadable = translate("die Datei kann nicht gelesen werden").str();
        return false;
    }
    if (text.size() > kMaxConsumerFileBytes) {
        found.unreadable = translate("die Datei ist größer als 4 MB").str();
        return false;
    }
    std::vector<int> lines;
    tvx::Status status = tvx::success();
    std::unique_ptr<CNode> root(
        CNode::ReadFromString(CString(untypedText(text, lines)), ':', &status, 0));
    if (!root) {
        // A parser that gives no tree but reports no error leaves "?", so that the report still
        // counts as incomplete.
        found.unreadable = status.ok() ? std::string("?") : status.error().message;
        return false;
    }
    // Counts the consumer nodes, refused ones included, to pair each with its line number from
    // untypedText. Advancing it for good rows alone would shift the numbers of later messages.
    std::size_t nth = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CNode* node = root->GetChild(i);
        if (!node || node->GetName() != "Verbraucherdaten")
            continue;
        const int line = nth < lines.size() ? lines[nth] : 0;
        ++nth;
        CString where;
        where.Format(translate("Zeile %d").GetString(), line);
        // The limit applies to accepted records. The next consumer node after 10000 of them adds
        // one message and ends the reading, so the rows behind it are not named.
        if (list.size() >= kMaxConsumers) {
            CString more;
            more.Format(translate("mehr als %d Verbraucher").GetString(),
                        static_cast<int>(kMaxConsumers));
            found.refusedRows.push_back((where + ": " + more).str());
            break;
        }
        auto record = std::make_unique<ConsumerRecord>();
        const CLeaf* name = node->GetLeaf(CString("Name"));
        const CLeaf* count = node->GetLeaf(CString("Anzahl"));
        const CLeaf* load = node->GetLeaf(CString("Qbelastung"));
        CString problem;
        // The chain stops at the first problem, so a row gets one reason even when several values
        // are bad. The last two tests write count and load straight into the record.
        if (!name || name->GetValue().IsEmpty()) {
            problem = translate("kein Name");
        } else if (!count) {
            problem = translate("keine Anzahl");
        } else if (!load) {
            problem = translate("keine Qbelastung");
        } else if (const ConsumerValue c = checkConsumerCount(count->GetValue(), record->count);
                   c != ConsumerValue::Ok) {
            problem = problemText(c, "Anzahl", count->GetValue());
        } else if (const ConsumerValue l = checkConsumerLoad(load->GetValue(), record->load);
                   l != ConsumerValue::Ok) {
            problem = problemText(l, "Qbelastung", load->GetValue());
        }
        if (!problem.IsEmpty()) {
            found.refusedRows.push_back((where + ": " + problem).str());
            // The refused record is freed with its unique_ptr, and reading goes on with the next
            // node.
            continue;
        }
        // The whole value: a name may itself hold the value separator.
        record->name = name->GetValue();
        list.push_back(std::move(record));
    }
    // Refused rows do not make this false; a caller who needs the whole file asks the report's
    // complete().
    return !list.empty();
}

bool writeConsumerTableFile(const CString& path, const ConsumerList& list)
{
    CNode root("KLDaten");
    root.AddLeaf("DATAVERSION", 1);
    root.AddLeaf("Kommentar", plantools::app::translate("Verbrauchertabellen"));
    for (const auto& record : list) {
        // Empty slots are left out, so the file can hold fewer nodes than the list has entries.
        // The values are written as they stand: a count of 0, say, would be refused on reading.
        if (!record)
            continue;
        CNode* node = root.AddChild(CString("Verbraucherdaten"));
        node->AddLeaf("Name", record->name);
        node->AddLeaf("Anzahl", record->count);
        node->AddLeaf("Qbelastung", record->load);
    }
    // The separator has to be the same ':' that readConsumerTableFile gives to the parser.
    return root.WriteToFile(path, false, true, false, 0, ':');
}

} // namespace plantools::connect
