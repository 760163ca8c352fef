// The command table of plantools and its registration.
#include "plantools/app/CommandTable.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

namespace plantools::app {
namespace {

// Maps command names to handlers and registers the result with the host's command stack. The rows
// are constant; a replacement set by setCommandHandler goes into a separate map keyed by name, and
// commandHandler consults that map before falling back to the row. addCommandTable walks the rows
// once and resolves each handler through commandHandler at that moment, so replacements have to be
// set before it runs to be part of the registration. Rows without a tool of their own point to
// commandNotAvailable, which reports the running command by name.
const std::array<CommandEntry, 118> kCommands{{
    {"HOLEATTRIBUT", kModal, &commandNotAvailable},
    {"HOLEBLOCKNAME", kModal, &commandNotAvailable},
    {"HOLEANFANG", kTransparent, &commandNotAvailable},
    {"HOLEANSCHLUSS", kTransparent, &commandNotAvailable},
    {"BP", kTransparent, &commandNotAvailable},
    {"BO", kTransparent, &commandNotAvailable},
    {"VMIT", kTransparent, &commandNotAvailable},
    {"FARBAENDERN", kModal, &commandNotAvailable},
    {"EIGWECHS", kModal, &commandNotAvailable},
    {"ELAYER", kModal, &commandNotAvailable},
    {"COPYLAYER", kModal, &commandNotAvailable},
    {"MOVELAYER", kModal, &commandNotAvailable},
    {"DELLAYER", kModal, &commandNotAvailable},
    {"LAYERVERWALTUNG", kTransparent, &commandNotAvailable},
    {"KLAYER", kModal, &commandNotAvailable},
    {"EIGHOLEN", kModal, &commandNotAvailable},
    {"WINKEL", kModal, &commandNotAvailable},
    {"TVXVERBINDEN", kModal, &commandNotAvailable},
    {"REMOVEMARKER", kModal, &commandNotAvailable},
    {"CreateSymbolBlock", kModal, &commandNotAvailable},
    {"CreateSymbolSlide", kModal, &commandNotAvailable},
    {"InsertSymbol", kModal, &commandNotAvailable},
    {"LabelSymbol", kModal, &commandNotAvailable},
    {"SymbolInfo", kNoUndoMarker, &commandNotAvailable},
    {"DeleteSymbol", kModal, &deleteBlockCommand},
    {"InsPair", kModal, &commandNotAvailable},
    {"SymbolFaktor", kModal, &commandNotAvailable},
    {"SymbolSpiegeln", kModal, &commandNotAvailable},
    {"SymbolPartsList", kUsePickSet, &commandNotAvailable},
    {"ULINIE", kModal, &commandNotAvailable},
    {"LLINIE", kModal, &commandNotAvailable},
    {"KNOTEN", kModal, &commandNotAvailable},
    {"KREUZUNG", kModal, &commandNotAvailable},
    {"3DLINIE", kModal, &commandNotAvailable},
    {"LEGENDE", kModal, &commandNotAvailable},
    {"GESCHOSSSCHNITT", kModal, &commandNotAvailable},
    {"LEITUNG", kModal, &commandNotAvailable},
    {"LEITUNG_FLEXIBEL", kModal, &commandNotAvailable},
    {"TRASSE", kModal, &commandNotAvailable},
    {"ANBINDEN_STARR", kUsePickSet, &commandNotAvailable},
    {"ANBINDEN_MANUELL", kUsePickSet, &commandNotAvailable},
    {"ANBINDEN_FLEXIBEL", kModal, &commandNotAvailable},
    {"FITTINGS", kModal, &commandNotAvailable},
    {"AutoConnectLines", kModal, &commandNotAvailable},
    {"ANFASEN", kModal, &commandNotAvailable},
    {"ANRUNDEN", kModal, &commandNotAvailable},
    {"DELBLOCK", kModal, &deleteBlockCommand},
    {"COPYBLOCK", kModal, &commandNotAvailable},
    {"COPYDREH", kModal, &commandNotAvailable},
    {"MOVEBLOCK", kModal, &commandNotAvailable},
    {"ROTBLOCK", kModal, &commandNotAvailable},
    {"MIRRORBLOCK", kModal, &commandNotAvailable},
    {"BLOCKTAUSCHEN", kModal, &commandNotAvailable},
    {"TEILAENDERN", kModal, &commandNotAvailable},
    {"MURSPRUNG", kModal, &commandNotAvailable},
    {"ZUPFEN", kModal, &commandNotAvailable},
    {"TRENNEN", kModal, &commandNotAvailable},
    {"BLOCKVARIA", kModal, &commandNotAvailable},
    {"ATTMOVE", kModal, &commandNotAvailable},
    {"EBNEN", kModal, &commandNotAvailable},
    {"LINIENAUSRICHTEN", kModal, &commandNotAvailable},
    {"RotateRaster", kModal, &commandNotAvailable},
    {"HEIZKOERPER", kModal, &commandNotAvailable},
    {"HKBESCHRIFTEN", kModal, &commandNotAvailable},
    {"FBHVERTEILER", kModal, &commandNotAvailable},
    {"VERTEILER", kModal, &commandNotAvailable},
    {"ROHR", kModal, &commandNotAvailable},
    {"EINBAUTEIL", kModal, &commandNotAvailable},
    {"KANAL", kModal, &commandNotAvailable},
    {"RUNDROHR", kModal, &commandNotAvailable},
    {"FLEXROHR", kModal, &commandNotAvailable},
    {"EINBAUTEILEDIT", kModal, &commandNotAvailable},
    {"DIMHILFE", kModal, &commandNotAvailable},
    {"GASZAEHLER", kModal, &commandNotAvailable},
    {"STROMPFAD", kModal, &commandNotAvailable},
    {"TVXTEXT", kModal, &commandNotAvailable},
    {"TVXDEDIT", kModal, &commandNotAvailable},
    {"TEXTLINIE", kModal, &commandNotAvailable},
    {"ERSETZEN", kModal, &commandNotAvailable},
    {"STILAENDERN", kModal, &commandNotAvailable},
    {"NUMERIEREN", kModal, &commandNotAvailable},
    {"RAUMNUMMER", kModal, &commandNotAvailable},
    {"LTBUCHSTABE", kModal, &commandNotAvailable},
    {"LEITUNGSHOEHE", kModal, &commandNotAvailable},
    {"UEBERSETZUNG", kModal, &commandNotAvailable},
    {"FmEditAttributes", kModal, &commandNotAvailable},
    {"FmAttrDataScheme", kUsePickSet, &commandNotAvailable},
    {"FMATT2BLOCKATT", kModal, &commandNotAvailable},
    {"FmaBeschriften", kModal, &commandNotAvailable},
    {"FMINFO", kModal, &commandNotAvailable},
    {"FMBEREINIG", kModal, &commandNotAvailable},
    {"FMREORGATTDEF", kModal, &commandNotAvailable},
    {"FmaAktualisieren", kModal, &commandNotAvailable},
    {"MultiDwgEdit", kModal, &commandNotAvailable},
    {"DACHASSISTENT", kModal, &commandNotAvailable},
    {"DACHABLAUF", kModal, &commandNotAvailable},
    {"EDITUMLENKUNG", kModal, &commandNotAvailable},
    {"INSERTUNETZ", kModal, &commandNotAvailable},
    {"INSERTTUBE", kModal, &commandNotAvailable},
    {"ANBINDEN_DRUCKROHR", kModal, &commandNotAvailable},
    {"ANBINDEN_SCHLAUCH", kModal, &commandNotAvailable},
    {"ANBINDEN_EINROHR", kModal, &commandNotAvailable},
    {"HygieneAssistent", kModal, &commandNotAvailable},
    {"SprinklerAssistent", kModal, &commandNotAvailable},
    {"SprinklerManifoldGen", kModal, &commandNotAvailable},
    {"SprinklerRoomAssist", kModal, &commandNotAvailable},
    {"FREISPIEGELABLAUF", kModal, &commandNotAvailable},
    {"EntwGenerator", kModal, &commandNotAvailable},
    {"EntwAusgabe", kModal, &noOperationCommand},
    {"Hydraulics", kModal, &commandNotAvailable},
    {"Wohnungsstation", kModal, &commandNotAvailable},
    {"RAP", kModal, &commandNotAvailable},
    {"EntGet", kModal, &commandNotAvailable},
    {"KvrnCompose", kModal, &commandNotAvailable},
    {"SchemeGenerator", kModal, &commandNotAvailable},
    {"SchemeConverter", kModal, &commandNotAvailable},
    {"RedrawRadiators", kModal, &commandNotAvailable},
    {"HManifoldGen", kModal, &commandNotAvailable},
}};

// Holds the replacements by command name. An entry exists only for a name that findEntry has
// confirmed and with a handler that is not null, so a hit can be returned without further checks.
std::map<std::string, CommandHandler>& replacedHandlers()
{
    // As a local static the map is built on the first call, so a tool that sets its handler during
    // static initialisation still finds it constructed.
    static std::map<std::string, CommandHandler> handlers;
    return handlers;
}

// Compares the exact spelling, upper and lower case included: "InsertSymbol" is found,
// "INSERTSYMBOL" is not. The search is linear and stops at the first match, so if a name were
// entered twice, lookups would see only the upper row.
const CommandEntry* findEntry(const char* name)
{
    for (const CommandEntry& entry : kCommands)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    // Callers rely on null to tell an unknown name from a row.
    return nullptr;
}

} // namespace

std::span<const CommandEntry> commandTable()
{
    // The span views the constant array itself, so it stays valid for the life of the module. It
    // shows each row's own handler, not a replacement; commandHandler gives the one in force.
    return kCommands;
}

// Registers in table order, with the entry's name as both global and local name. The handler comes
// from commandHandler rather than from the row, which is what brings replacements in; a later
// setCommandHandler changes the map but does not register the command again.
void addCommandTable(host::editor::CommandStack& stack, const CString& group)
{
    // The host refuses a name another group holds; the remaining commands still come in, and
    // the refusal is the host's to report, so the results are not examined.
    for (const CommandEntry& entry : kCommands)
        stack.addCommand(group.str(), entry.name, entry.name, entry.flags,
                         commandHandler(entry.name));
}

// Changes the replacement for one name only. Rows that share a handler are independent here:
// replacing DELBLOCK leaves DeleteSymbol with its own handler, so a tool serving both has to set
// both.
bool setCommandHandler(const char* name, CommandHandler handler)
{
    // The null test has to come first, because findEntry hands the name to strcmp. Refusing
    // unknown names keeps entries out of the map that no row would ever use.
    if (name == nullptr || findEntry(name) == nullptr)
        return false;
    // Erasing restores the table's handler, since commandHandler falls back to the row when the
    // map has no entry. Erasing a name that was never replaced does nothing and still counts as
    // success.
    if (handler == nullptr)
        replacedHandlers().erase(name);
    else
        replacedHandlers()[name] = handler;
    return true;
}

// Resolves a name in two steps: the row proves that the command exists, then the replacement map
// may override the row's handler.
CommandHandler commandHandler(const char* name)
{
    // A null name is turned away here, before strcmp and before the map lookup would build a
    // std::string from it.
    const CommandEntry* entry = name != nullptr ? findEntry(name) : nullptr;
    if (entry == nullptr)
        return nullptr;
    const auto replaced = replacedHandlers().find(name);
    // For example, "EntwAusgabe" yields noOperationCommand until a replacement is set, then the
    // replacement, and noOperationCommand again after a null handler.
    return replaced != replacedHandlers().end() ? replaced->second : entry->handler;
}

// Handlers take no arguments, so the one function behind many rows cannot be told which command
// started it. It asks the editor for the active command's name and therefore has to run while that
// command is active.
void commandNotAvailable()
{
    const std::string name = host::editor::editor().activeCommandName();
    const CString text = translate("@Befehl@Der Befehl ist in dieser Version nicht verfügbar:");
    host::editor::acutPrintf("\n%s %s\n", text.GetString(), name.c_str());
}

// A function of its own, so the two rows that name it can be told apart from those that point
// straight at commandNotAvailable. The message still names the command the user typed, because the
// name is read from the editor.
void deleteBlockCommand()
{
    commandNotAvailable();
}

// Unlike commandNotAvailable it prints nothing, so the command ends silently.
void noOperationCommand() {}

} // namespace plantools::app
