// The settings variables of plantools: the three definition groups with their defaults and save
// types.
#pragma once

#include "platform/mfc/CString.h"

#include <variant>
#include <vector>

class TARVEXVARS;

namespace basekit {
class CTranslationModule;
}

namespace plantools::app {

using VarDefault = std::variant<int, double, CString>;

// One definition: the variable's key, its default (its type follows from the default) and
// the save type it is defined with.
struct VarDefinition {
    const char* key = "";
    VarDefault value;
    int saveType = 2;
};

// The radiator tools' catalogue selection. The equipment tools fill these in when they are
// present; without them no catalogue is prepared, its application name is left out and the
// catalogue identifier defaults to "".
struct RadiatorCatalogHooks {
    void (*loadSelection)() = nullptr;
    CString (*currentAppName)() = nullptr;
    CString (*defaultCatalogId)() = nullptr;
};
void setRadiatorCatalogHooks(const RadiatorCatalogHooks& hooks);
const RadiatorCatalogHooks& radiatorCatalogHooks();

// The definitions of each group in the order they are made. The user's preferences (group 1)
// take their layer and linetype names through the translation module (without one the
// German names are used) and their medium preselection from the running edition.
std::vector<VarDefinition> plantoolsVariables1(const basekit::CTranslationModule* translation);
std::vector<VarDefinition> plantoolsVariables2a();
std::vector<VarDefinition> plantoolsVariables2b(const CString& radiatorCatalogId);
std::vector<VarDefinition> plantoolsVariables3();

// Makes each definition with the null object id; a variable that exists keeps its value.
void makeDefinitions(TARVEXVARS* vars, const std::vector<VarDefinition>& definitions);

// The three definition groups that the application object's defineVariables1..3 run.
// Group 2 also prepares the radiator catalogue selection between its two blocks and then
// registers the module's extended-data application names in the current drawing.
void definePlantoolsVariables1(TARVEXVARS* vars,
                               const basekit::CTranslationModule* translation = nullptr);
void definePlantoolsVariables2(TARVEXVARS* vars);
void definePlantoolsVariables3(TARVEXVARS* vars);

} // namespace plantools::app
