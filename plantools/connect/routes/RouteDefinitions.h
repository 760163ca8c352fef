// Route definitions: the lines of a route per trade, their text form in the drawing's settings
// and the route definition files (".trd").
#pragma once

#include "platform/mfc/CString.h"

#include <string>
#include <string_view>
#include <vector>

class CWnd;

namespace plantools::connect {

// One line of a route definition.
struct tTraceItem {
    int offset = 0; // from the previous line of the list, in drawing units
    CString trade;  // the trade's key
    CString medium; // the medium's key
    // The designations of the trade's media, sorted, each after a "|" (the first choice is
    // empty); rebuilt when the trade is set, never stored.
    CString mediaChoices;
};
using TraceItemList = std::vector<tTraceItem>;

// The items of a definition text "offset:trade:medium;...": parts are trimmed, incomplete
// parts and parts with an empty trade or medium are skipped. Media choices stay empty.
TraceItemList parseRouteDefinitionText(std::string_view text);
// "%i:%s:%s;" for every item in order.
CString formatRouteDefinitionText(const TraceItemList& items);

// One item line of a ".trd" file as written, before its trade and medium are looked up.
struct TrdLine {
    int offset = 0;
    bool hasTrade = false;
    bool hasMedium = false;
    CString trade;
    CString medium;
};

enum class TrdStatus { Ok, CannotOpen, BadHeader, NoEnd, BadValue };

// The largest offset between two parallel routes, in millimetres: a file's offset beyond it is
// no route a drawing could hold, and the drawer's sums of offsets must not overflow.
inline constexpr int kMaxTraceOffset = 100000;

struct TrdContent {
    TrdStatus status = TrdStatus::CannotOpen;
    std::vector<TrdLine> lines;
    int badLine = 0; // the line of a BadValue, from 1
};

inline constexpr const char* kTrdHeader = "Tarvex Desktop Trassendefinition";

// Reads a ".trd" file: whole lines, without their line ends; the header's 32 characters are
// compared without regard to case; lines up to "TR:" are skipped; items run to the line that
// begins with "ENDE_TR:". An item whose offset is no number from -kMaxTraceOffset to
// kMaxTraceOffset makes the file BadValue, with its line.
TrdContent readTrdFile(const std::string& path);
// Why a file was not read, naming the file and, for a bad value, its line; empty when it was.
std::string trdProblem(const TrdContent& content, const std::string& path);
// The file's text: header, "TR:", one "%d:%s:%s" line per item with trade and medium, and
// "ENDE_TR:", each line ended by CR LF.
std::string formatTrdText(const TraceItemList& items);

// The process-wide definitions of the module: the list follows the active trade.
struct RouteDefinitionState {
    TraceItemList items;
    CString name;                   // the settings variable the list was read from, "" when none
    CString lastTradeKey;           // the active trade seen last
    CString tradeChoices;           // "|" + layer code per trade with a real medium
    const CWnd* loadedBy = nullptr; // the page window that loaded the list last
};
RouteDefinitionState& routeDefinitions();

// Brings the list in line with the active trade; true when it was (re)loaded. A trade without
// a definition variable starts with an empty list.
bool loadActiveRouteDefinition(bool force);
// Replaces the list by the items of a definition text, with their media choices.
void parseRouteDefinition(const CString& text);
CString formatRouteDefinition();
// The media choices of the trade with that key; "" when there is no such trade.
CString listTradeMedia(const CString& tradeKey);
CString listRouteTrades();

// The ".trd" file: reading replaces the list only when the whole file was read; a file that
// cannot be opened, has no header, ends early or holds a bad offset leaves the list as it was;
// `problem` then tells why.
bool readRouteDefinitions(const CString& path, std::string* problem = nullptr);
bool writeRouteDefinitions(const CString& path);

} // namespace plantools::connect
