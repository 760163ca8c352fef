// The settings variables of bathsuite: the three definition groups with their defaults and save
// types, the per-drawing copies of the configuration values and the registered application names.
#pragma once

#include "platform/mfc/CString.h"

#include <span>
#include <variant>
#include <vector>

class TARVEXVARS;

namespace bathsuite::app {

using VarDefault = std::variant<int, double, CString>;

// One definition: key, default (its type follows from the default) and save type.
struct VarDefinition {
    const char* key = "";
    VarDefault value;
    int saveType = 2;
};

// The store's save types as this module uses them.
enum SaveType : int {
    kSaveDrawing = 0,
    kSaveConfig = 1,
    kSaveAnyLevel = 2,
    kSaveLastValues = 3,
    kSaveOnObject = 4,
};

// A configuration value and the per-drawing key that starts from it.
struct ConfigCopy {
    const char* configKey;
    const char* drawingKey;
    bool isInt;
};

// The application names of the module's extended data, in the order they are registered.
inline constexpr const char* kAppIwand = "TARVEX_Iwand";
inline constexpr const char* kAppIwEinricht = "TARVEX_IwEinricht";
inline constexpr const char* kAppProduct = "TARVEX_PRODUCT";
std::span<const char* const> registeredAppNames();

// The drawing unit: always defined in a drawing, so that no reading of it meets the store's
// "unset" maximum.
inline constexpr const char* kDrawingUnitKey = "ZEICHNUNGSEINHEIT";

// The definitions of each group in the order they are made; group 1 and the cladding default
// follow the product line.
std::vector<VarDefinition> bathsuiteVariables1(int montaroMode);
std::span<const ConfigCopy> drawingConfigCopies();
std::vector<VarDefinition> positionNumberVariables();
std::vector<VarDefinition> bathsuiteVariables3();

// The three groups that the application object runs. Group 2 is the per-drawing one: it reads
// the module's product line and the current document when it runs.
void defineBathsuiteVariables1(TARVEXVARS* store, int montaroMode);
void defineBathsuiteVariables2(TARVEXVARS* store);

// What group 2 runs first: the wall dialog, which builds on the settings, forgets the wall it was
// editing, as that wall belongs to another drawing. Set by the roof; null does nothing.
using DrawingSwitchHook = void (*)();
DrawingSwitchHook& drawingSwitchHook();
void defineBathsuiteVariables3(TARVEXVARS* store);

// Whether a document of this file name is a new drawing that was never saved.
bool isUnsavedDrawingName(const CString& fileName);

} // namespace bathsuite::app
