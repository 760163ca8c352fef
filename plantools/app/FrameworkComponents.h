// The layer components and the medium that plantools defines in the framework, and the standard
// media and trades it marks as used in each drawing.
#pragma once

#include <span>

namespace host::db {
class Database;
}

namespace plantools::app {

// Where a component's display name and short label come from.
enum class LabelSource {
    Translation,  // the module's translation of the source texts
    DisplayString // the framework's display texts of the keys
};

struct ComponentDefinition {
    const char* key;
    const char* display;    // source text or display key
    const char* shortLabel; // source text or display key
    LabelSource source;
    int colour;     // index colour, 256 by layer
    int lineWeight; // hundredths of a millimetre, -1 by layer
};

// In the order the components are appended.
std::span<const ComponentDefinition> frameworkComponents();

// The media and trades every plantools drawing offers as used, in order of marking.
std::span<const char* const> standardMedia();
std::span<const char* const> standardTrades();

// Marks the standard media and trades as used, unless the drawing's medium "$OHNE$" shows they
// were marked before. A record that cannot be marked is left as it is.
void markStandardMediaAndTrades(host::db::Database* db);

// The module's component-definition callback: components and the medium "OB" in the print
// language, then the standard media and trades of the working drawing.
void defineFrameworkComponents();

} // namespace plantools::app
