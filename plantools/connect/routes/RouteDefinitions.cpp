// Route definitions: text form, ".trd" files and the module's current definition.
#include "plantools/connect/routes/RouteDefinitions.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "platform/basekit/StringTools.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

namespace plantools::connect {
namespace {

// The leading integer of a field, as the C library reads it; nothing when there is none or it
// lies beyond the offsets a route can have.
std::optional<int> leadingInt(CString field)
{
    field.Trim();
    std::string_view text = field.str();
    // from_chars accepts a minus but no plus, so a plus is dropped by hand: "+250" reads as 250.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text after the digits is ignored, so "12abc" gives 12. A number too large for int sets
    // `error` and ends as nullopt just like a missing one; callers that must tell the two apart
    // also ask startsWithNumber.
    if (error != std::errc() || end == text.data() || value < -kMaxTraceOffset ||
        value > kMaxTraceOffset)
        return std::nullopt;
    return value;
}

// A field that starts as a number, whatever its size.
bool startsWithNumber(CString field)
{
    field.Trim();
    std::string_view text = field.str();
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    // Only the first character after an optional sign counts, so "99999999999" passes here
    // although leadingInt rejects it, while "-" alone or "abc" does not.
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

bool beginsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return text.size() >= length && CString(text.substr(0, length)).CompareNoCase(prefix) == 0;
}

TARVEXVARS* store()
{
    return plantools::app::settingsStore();
}

const frame3d::tvxGewerkeManager& routeTrades()
{
    return frame3d::tvxGewerkeManager::instance();
}

const frame3d::tvxMedienManager& routeMedia()
{
    return frame3d::tvxMedienManager::instance();
}

} // namespace

TraceItemList parseRouteDefinitionText(std::string_view text)
{
    // Malformed parts are skipped without a report, so this cannot fail: "100:A:B;x:C:D;5:E"
    // yields the single item 100/A/B, since the second part has no offset and the third too few
    // fields.
    TraceItemList items;
    for (CString part : basekit::splitText(text, ';')) {
        part.Trim();
        const std::vector<CString> fields = basekit::splitText(part.str(), ':');
        if (fields.size() < 3)
            continue;
        const auto offset = leadingInt(fields[0]);
        CString trade = fields[1];
        CString medium = fields[2];
        trade.Trim();
        medium.Trim();
        if (!offset || trade.IsEmpty() || medium.IsEmpty())
            continue;
        // The media choices stay empty here because they depend on the trade tables;
        // parseRouteDefinition fills them in.
        items.push_back({*offset, trade, medium, CString()});
    }
    return items;
}

CString formatRouteDefinitionText(const TraceItemList& items)
{
    std::string text;
    // Items with an empty trade or medium are written too, but parseRouteDefinitionText drops them
    // when the text is read back.
    for (const tTraceItem& item : items)
        text +=
            std::to_string(item.offset) + ":" + item.trade.str() + ":" + item.medium.str() + ";";
    return CString(text);
}

TrdContent readTrdFile(const std::string& path)
{
    TrdContent content;
    std::ifstream in(win::toNativePath(path), std::ios::binary);
    if (!in)
        return content;
    // Whole lines: a long line is one item, never split into several.
    auto nextLine = [&in](std::string& line) {
        if (!std::getline(in, line))
            return false;
        // The stream is binary, so the carriage return of a CRLF ending is still in the line and
        // would defeat the exact comparison with "TR:" below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    std::string line;
    // Only the start of the line has to match, in any case, so text after the header is accepted.
    // An empty file also ends as BadHeader.
    if (!nextLine(line) || !beginsWithNoCase(line, kTrdHeader)) {
        content.status = TrdStatus::BadHeader;
        return content;
    }
    // Assumed until "ENDE_TR:" is met, so a file cut short, or one without "TR:", keeps this
    // status. The lines read up to then stay in the content, and callers must check the status
    // before using them.
    content.status = TrdStatus::NoEnd;
    bool inItems = false;
    int lineNo = 1;
    while (nextLine(line)) {
        ++lineNo;
        if (!inItems) {
            inItems = line == "TR:";
            continue;
        }
        if (line.rfind("ENDE_TR:", 0) == 0) {
            content.status = TrdStatus::Ok;
            break;
        }
        const std::vector<CString> fields = basekit::splitText(line, ':');
        TrdLine item;
        // Three cases: a usable number is taken, a field with no number ("abc:X:Y") counts as
        // offset 0, and a number out of range ("99999999999:X:Y") rejects the whole file. An empty
        // field list gets 0 here, which keeps the fields[0] access in the next condition valid.
        const std::optional<int> offset = fields.empty() ? 0 : leadingInt(fields[0]);
        if (!offset && startsWithNumber(fields[0])) {
            content.status = TrdStatus::BadValue;
            content.badLine = lineNo;
            content.lines.clear();
            return content;
        }
        item.offset = offset.value_or(0);
        // The flags separate a field that is absent from one that is present but empty;
        // readRouteDefinitions looks up a trade or medium only for fields that are present.
        if (fields.size() > 1) {
            item.hasTrade = true;
            item.trade = fields[1];
        }
        if (fields.size() > 2) {
            item.hasMedium = true;
            item.medium = fields[2];
        }
        content.lines.push_back(std::move(item));
    }
    return content;
}

std::string formatTrdText(const TraceItemList& items)
{
    // The header, the "TR:" line and the end mark are what readTrdFile looks for, so they must
    // change together with it. Items lacking a trade or medium are left out, as the reader would
    // drop them anyway.
    std::string text = std::string(kTrdHeader) + "\r\nTR:\r\n";
    for (const tTraceItem& item : items)
        if (!item.trade.IsEmpty() && !item.medium.IsEmpty())
            text += std::to_string(item.offset) + ":" + item.trade.str() + ":" + item.medium.str() +
                    "\r\n";
    return text + "ENDE_TR:\r\n";
}

RouteDefinitionState& routeDefinitions()
{
    // Built on the first call and shared by every caller, so a change through the reference is
    // seen throughout the module.
    static RouteDefinitionState state;
    return state;
}

CString listTradeMedia(const CString& tradeKey)
{
    // An unknown trade gives an empty string, the same result as a trade with no active medium.
    const auto trade = routeTrades().getAtDictkuerzel(tradeKey);
    if (!trade)
        return {};
    std::vector<std::string> names;
    for (const auto& medium : routeMedia().getDict())
        if (trade->isMediumActive(medium.dictKey))
            names.push_back(medium.designation.str());
    // Sorted by designation, not by key. Each name gets a leading bar, so "Gas" and "Air" become
    // "|Air|Gas".
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += "|" + name;
    return CString(text);
}

CString listRouteTrades()
{
    std::string text;
    const auto dict = routeMedia().getDict();
    for (const auto& trade : routeTrades().getAll()) {
        // A trade whose only active medium is the kNoMedium entry is not offered for a route.
        const bool hasRealMedium = std::any_of(dict.begin(), dict.end(), [&](const auto& medium) {
            return trade.isMediumActive(medium.dictKey) &&
                   medium.dictKey.CompareNoCase(frame3d::kNoMedium) != 0;
        });
        if (hasRealMedium)
            text += "|" + trade.layerKey.str();
    }
    return CString(text);
}

void parseRouteDefinition(const CString& text)
{
    TraceItemList items = parseRouteDefinitionText(text.str());
    // Media lists are cached per trade for this call, as each one scans the whole media table; ten
    // items of one trade cost one scan.
    std::map<std::string, CString> choices;
    for (tTraceItem& item : items) {
        auto [at, fresh] = choices.try_emplace(item.trade.str());
        if (fresh)
            at->second = listTradeMedia(item.trade);
        item.mediaChoices = at->second;
    }
    routeDefinitions().items = std::move(items);
}

CString formatRouteDefinition()
{
    return formatRouteDefinitionText(routeDefinitions().items);
}

namespace {

// Stores a definition text; a variable not defined yet is made.
void storeDefinition(const CString& name, const CString& text, int saveType)
{
    TARVEXVARS* settings = store();
    // A result of 0 from set is taken to mean that the variable does not exist yet.
    if (settings && settings->set(name, text, saveType) == 0)
        settings->make(name, text, saveType);
}

} // namespace

bool loadActiveRouteDefinition(bool force)
{
    RouteDefinitionState& state = routeDefinitions();
    const CString tradeKey = routeTrades().getActDictkuerzel();
    const CString name = "TRASSE_DEF_" + tradeKey.str();
    TARVEXVARS* settings = store();
    // A changed trade forces a reload even when the caller did not ask for one. With the same
    // trade and no force, the call ends below without touching the items.
    if (tradeKey != state.lastTradeKey) {
        // Following the trade is no change of the drawing.
        plantools::app::DbmodGuard unmodified(host::db::workingDatabase());
        if (settings)
            settings->set("TRASSE_DEF_VARNAME", name, 0);
        state.lastTradeKey = tradeKey;
        force = true;
    }
    if (!force)
        return false;
    // Must run before the items and `state.name` are replaced: on a change from trade A to B the
    // edited items go to TRASSE_DEF_A, then TRASSE_DEF_B is read. On the first load the name is
    // empty and nothing is stored. A forced reload of the same trade writes its items and reads
    // them back.
    if (!state.name.IsEmpty())
        storeDefinition(state.name, formatRouteDefinition(), 1);
    CString text;
    if (settings && settings->get(name, text, 2) != 0)
        parseRouteDefinition(text);
    else
        state.items.clear(); // a trade's own definition, never the previous trade's
    state.name = name;
    state.tradeChoices = listRouteTrades();
    return true;
}

std::string trdProblem(const TrdContent& content, const std::string& path)
{
    switch (content.status) {
    case TrdStatus::Ok:
        return std::string();
    case TrdStatus::CannotOpen:
        return path + ": " +
               plantools::app::translate("Die Datei kann nicht gelesen werden.").str();
    case TrdStatus::BadHeader:
        return path + ": " +
               plantools::app::translate("Die Datei ist keine Trassen-Definition.").str();
    case TrdStatus::NoEnd:
        return path + ": " +
               plantools::app::translate("Die Trassen-Definition endet vor \"ENDE_TR:\".").str();
    case TrdStatus::BadValue:
        // BadValue is the one status with a line number, so its message is put together after the
        // switch.
        break;
    }
    return path + ", " + plantools::app::translate("Zeile").str() + " " +
           std::to_string(content.badLine) + ": " +
           plantools::app::translate("Der Abstand liegt nicht zwischen -100000 und 100000.").str();
}

bool readRouteDefinitions(const CString& path, std::string* problem)
{
    const TrdContent content = readTrdFile(path.str());
    // Every failure returns before the shared state is touched, so the current definition survives
    // a bad file. `problem` may be null.
    if (content.status != TrdStatus::Ok) {
        if (problem)
            *problem = trdProblem(content, path.str());
        return false;
    }
    TraceItemList items;
    for (const TrdLine& line : content.lines) {
        tTraceItem item;
        item.offset = line.offset;
        if (line.hasTrade) {
            // The trade is looked up by key, then by designation, then replaced by the currently
            // selected trade. If all three fail, `item.trade` stays empty and the line is dropped
            // below.
            std::optional<frame3d::tvxGewerkRecord> trade =
                routeTrades().getAtDictkuerzel(line.trade);
            if (trade) {
                item.trade = line.trade;
            } else {
                trade = routeTrades().getAtBezeichnung(line.trade);
                if (!trade)
                    trade = routeTrades().getActSelection();
                if (trade)
                    item.trade = trade->layerKey;
            }
            if (trade)
                item.mediaChoices = listTradeMedia(trade->dictKey);
        }
        if (line.hasMedium) {
            auto medium = routeMedia().getAtDictkuerzel(line.medium);
            if (!medium)
                medium = routeMedia().getAtBezeichnung(line.medium);
            // An unknown medium becomes kNoMedium and does not cost the line, whereas a line
            // without a medium field keeps an empty medium and is dropped.
            item.medium = medium ? medium->dictKey : CString(frame3d::kNoMedium);
        }
        if (!item.trade.IsEmpty() && !item.medium.IsEmpty())
            items.push_back(std::move(item));
    }
    // Replaced in one step after all lines are resolved; a valid file without usable lines
    // therefore empties the definition and still returns true.
    routeDefinitions().items = std::move(items);
    return true;
}

bool writeRouteDefinitions(const CString& path)
{
    // A write that fails keeps the definitions that were there.
    return host::dxf::writeFileAtomically(win::toNativePath(path.str()),
                                          formatTrdText(routeDefinitions().items))
        .ok();
}

} // namespace plantools::connect
