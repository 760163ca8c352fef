// What the symbol commands share: settings with fallbacks, symbol layers, and their messages.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <string>

namespace basekit {
class CNode;
}
namespace host::db {
class Database;
}

namespace plantools::connect::internal {

// The plan scale 1:50 of a drawing whose framework has not set its scale yet.
inline constexpr double kPlanScale = 50.0;

// A setting of the store; the fallback when the store or the variable is missing.
double settingDouble(const char* key, double fallback);
int settingInt(const char* key, int fallback);

std::string upperText(std::string text);

// The layer of new symbols of the component: the framework layer of the component with the
// active medium (with `useMedium`) or none; without the layer manager the current layer.
std::string symbolLayerFor(const std::string& component, bool useMedium);
// A layer that takes the component in place of its own; the layer itself when it has none.
std::string withComponent(const std::string& layer, const std::string& component);
// The block and its attributes go to the layer.
void putOnLayer(host::db::ObjectId blockId, const std::string& layer);

// The leaves of a chosen symbol and the symbol settings that placing it follows.
struct SymbolOptions {
    bool useSymbolFactor = false;
    bool askRotation = false;
    bool askSize = false;
    bool explode = false;
    bool adjustLayer = false;
    bool askAttributes = false;
    // "UseMedium" where the options allow it.
    bool useMedium = false;
    bool noZPart = false;
    int osnap = 0;
    bool multiple = true;
    bool mirror = false;
    // The layer component, made in the drawing when it is not "SYMBOLE".
    std::string component = "SYMBOLE";
};
SymbolOptions readSymbolOptions(const basekit::CNode& tree, host::db::Database* db);
// The drawing unit, times scale and symbol factor where the symbol asks for it; with
// "AskSize" the size the user gives instead.
double symbolScale(const SymbolOptions& options);

// Says on the command line that no symbol is chosen and where to choose one: a symbol command
// started without one places nothing.
void sayNoSymbolChosen();

} // namespace plantools::connect::internal
