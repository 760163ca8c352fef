// The framework's commands over trades, media, storeys, systems and plan types.
#include "platform/frame3dui/FrameworkCommands.h"

#include "platform/basekit/StringTools.h"
#include "platform/frame3d/ActiveParts.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <optional>
#include <string>

namespace frame3dui {
namespace {

using host::editor::PromptStatus;

host::editor::Editor& ed()
{
    return host::editor::editor();
}

void say(const std::string& line)
{
    ed().commandLine().printLine(line);
}

// For display only: number() shows its default through this, yet Enter returns the unrounded
// fallback, so accepting a proposal never rounds it.
std::string mm(double value)
{
    return basekit::trimmedNumber(value, 1);
}

// The designation may be empty; the dictionary key then stands in, so a list line or message
// always names the record by one of the two.
std::string shown(const tvxLayerPartsBaseRecord& r)
{
    return (r.designation.IsEmpty() ? r.dictKey : r.designation).str();
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The option of a command's first prompt; Enter lists. Nothing when the prompt was cancelled.
std::optional<std::string> option(const char* keywords, const std::string& prompt)
{
    ed().initGet(0, keywords);
    auto answer = ed().getKword(prompt);
    // Enter is tested ahead of ok() because it is a choice here, not a cancelled prompt; it
    // answers with the same word the keyword list holds, so callers compare only against keywords.
    if (answer.status == PromptStatus::None)
        return std::string("Liste");
    if (!answer.ok())
        return std::nullopt;
    return answer.value;
}

// A text answer, trimmed; Enter gives `fallback`. Nothing when cancelled.
std::optional<CString> text(const std::string& prompt, const CString& fallback = CString())
{
    auto answer = ed().getString(prompt, true);
    if (!answer.ok())
        return std::nullopt;
    // An answer of blanks alone trims to nothing and counts as Enter. Without a fallback the
    // caller then gets an empty string, not nullopt, and hands it on to the edit function to
    // judge.
    CString value(answer.value);
    value.Trim();
    return value.IsEmpty() ? fallback : value;
}

// A number in mm; Enter gives `fallback`. Nothing when cancelled or not a number.
std::optional<double> number(const std::string& prompt, double fallback)
{
    ed().initGet(0, "");
    auto answer = ed().getReal(prompt + " <" + mm(fallback) + ">: ");
    // As in option(), Enter has to be caught before ok() is asked, or the default could be lost as
    // a cancel.
    if (answer.status == PromptStatus::None)
        return fallback;
    if (!answer.ok())
        return std::nullopt;
    return answer.value;
}

// A refusal: said, and the command counts as not done.
void refuse(const std::string& message)
{
    ed().failCommand(message);
}

// ---- trades and media

void listTrades()
{
    // Both active keys are read once, before the loops, and compared with each record's key;
    // designations play no part in the marking.
    const CString activeTrade = tvxGewerkeManager::instance().getActDictkuerzel();
    const CString activeMedium = tvxMedienManager::instance().getActDictkuerzel();
    say("Gewerke und ihre Medien (aktiv mit *):");
    for (const tvxGewerkRecord& trade : tvxGewerkeManager::instance().getAll()) {
        std::string line = (trade.dictKey == activeTrade ? "* " : "  ") + trade.dictKey.str() +
                           " " + shown(trade) + ":";
        // Doubles as separator switch and as the sign of an empty trade. A trade T1 named Heizung
        // with media A and B, designated Vor and Rück, prints "T1 Heizung: A Vor, B Rück"; if the
        // flag is still set after the loop, the line ends in " -".
        bool first = true;
        for (const tvxMediumRecord& medium : frame3d::tradeMedia(trade)) {
            line += (first ? " " : ", ") + medium.dictKey.str() + " " + shown(medium);
            // The trade must match as well: a medium that several trades carry is starred only
            // under the active one.
            if (trade.dictKey == activeTrade && medium.dictKey == activeMedium)
                line += " *";
            first = false;
        }
        if (first)
            line += " -";
        say(line);
    }
    auto medium = tvxMedienManager::instance().getActSelection();
    say("Aktives Medium: " +
        (medium ? medium->dictKey.str() + " " + shown(*medium) : std::string(frame3d::kNoMedium)));
}

void chooseTrade()
{
    auto wanted = text("Gewerk (Name oder Kürzel): ");
    if (!wanted)
        return;
    // The result has two layers: `!reset` means the trade was refused, while `*reset` tells that
    // the change also dropped the active medium. Testing one for the other would report a
    // successful change as a failure.
    auto reset = frame3d::setActiveTrade(*wanted);
    if (!reset) {
        refuse(reset.error().message);
        return;
    }
    // Read back after the change, so the message gives the trade's designation even when the user
    // typed its key; the typed text serves only if no record is active.
    auto trade = tvxGewerkeManager::instance().getActSelection();
    say("Aktives Gewerk: " + (trade ? shown(*trade) : wanted->str()) + ".");
    if (*reset)
        say("Das Gewerk führt das bisherige Medium nicht: kein Medium aktiv. Wählen Sie ein "
            "Medium des Gewerks.");
}

void chooseMedium()
{
    auto wanted = text("Medium (Name oder Kürzel): ");
    if (!wanted)
        return;
    // The status lives only inside the if, and a refusal returns before the success message, so
    // the command line never shows both.
    if (auto st = frame3d::setActiveMedium(*wanted); !st) {
        refuse(st.error().message);
        return;
    }
    auto medium = tvxMedienManager::instance().getActSelection();
    say("Aktives Medium: " + (medium ? shown(*medium) : wanted->str()) + ".");
}

// ---- storeys

void listStoreys()
{
    // The mark compares dictionary keys, but the line prints the layer key, the short form the
    // user can change with "Umbenennen".
    const CString current = tvxGeschossManager::instance().getActDictkuerzel();
    say("Geschosse (aktuell mit *):");
    for (const tvxGeschossRecord& s : frame3d::storeysByHeight())
        say((s.dictKey == current ? "* " : "  ") + s.layerKey.str() + " " + shown(s) + ", Kote " +
            mm(s.elevation) + ", Höhe " + mm(s.height) + " mm");
}

// The storey a prompt names; refused (and nothing) when there is none of that name.
std::optional<tvxGeschossRecord> askStorey(const std::string& prompt,
                                           const CString& fallback = CString())
{
    // The fallback goes through the same search as a typed name. Callers pass a dictionary key
    // there, so findStorey has to go on accepting keys as well as names.
    auto wanted = text(prompt, fallback);
    if (!wanted)
        return std::nullopt;
    // A cancelled prompt and an unknown name both end in nullopt. The refusal has already been
    // said here, so callers just return and must not report again.
    auto storey = frame3d::findStorey(*wanted);
    if (!storey)
        refuse("Ein Geschoss " + quoted(wanted->str()) + " gibt es in der Zeichnung nicht.");
    return storey;
}

void addStoreyOption()
{
    auto name = text("Name des neuen Geschosses: ");
    if (!name)
        return;
    // Proposed: on top of the highest storey, as high as it.
    const auto all = frame3d::storeysByHeight();
    // Relies on storeysByHeight() running from lowest to highest. With storeys at 0 (height 2750)
    // and 2750 (height 3000) the proposal is 2750 + 3000 = 5750; an empty drawing starts at 0.
    const double top = all.empty() ? 0.0 : all.back().elevation + all.back().height;
    auto elevation = number("Kote (Rohfußboden) in mm", top);
    if (!elevation)
        return;
    // The height proposed is that of the nearest storey below the level entered, since the last
    // match in ascending order wins. With the same two storeys, 5750 proposes 3000 and 2750
    // proposes 2750; a level below them all matches none and keeps the highest storey's 3000.
    double proposed = all.empty() ? 2750.0 : all.back().height;
    for (const tvxGeschossRecord& s : all)
        if (s.elevation < *elevation)
            proposed = s.height;
    auto height = number("Geschosshöhe in mm", proposed);
    if (!height)
        return;
    auto made = frame3d::addStorey(*name, *elevation, *height);
    if (!made) {
        refuse(made.error().message);
        return;
    }
    say("Geschoss " + quoted(shown(*made)) + " (Kürzel " + made->layerKey.str() +
        ") angelegt: Kote " + mm(made->elevation) + ", Höhe " + mm(made->height) + " mm.");
}

void renameStoreyOption()
{
    auto storey = askStorey("Geschoss (Name oder Kürzel): ");
    if (!storey)
        return;
    // Enter keeps the name shown. The key prompt that follows has no such fallback: Enter there
    // passes an empty key, and renameStorey decides what that means.
    auto name = text("Neuer Name <" + shown(*storey) + ">: ", CString(shown(*storey)));
    if (!name)
        return;
    auto key = text("Neues Kürzel <" + storey->layerKey.str() + ">: ");
    if (!key)
        return;
    if (auto st = frame3d::renameStorey(storey->dictKey, *name, *key); !st) {
        refuse(st.error().message);
        return;
    }
    // `storey` is the copy taken before the change and supplies the old name. The new state is
    // looked up by dictionary key, which identifies the storey whatever its name and short key
    // have become.
    auto renamed = tvxGeschossManager::instance().getAtDictkuerzel(storey->dictKey);
    say("Geschoss " + quoted(shown(*storey)) + " heißt jetzt " +
        quoted(renamed ? shown(*renamed) : name->str()) + " (Kürzel " +
        (renamed ? renamed->layerKey : storey->layerKey).str() + ").");
}

void removeStoreyOption()
{
    auto storey = askStorey("Geschoss (Name oder Kürzel): ");
    if (!storey)
        return;
    // Must be read before the removal, because afterwards the manager may already hold another
    // current storey and the comparison below would miss the change.
    const CString before = tvxGeschossManager::instance().getActDictkuerzel();
    auto current = frame3d::removeStorey(storey->dictKey);
    if (!current) {
        refuse(current.error().message);
        return;
    }
    say("Geschoss " + quoted(shown(*storey)) + " gelöscht.");
    // The new current storey is announced only when the removal moved it; deleting any other
    // storey prints just the first line.
    if (*current != before)
        if (auto now = tvxGeschossManager::instance().getAtDictkuerzel(*current))
            say("Aktuelles Geschoss: " + shown(*now) + ".");
}

void relevelStoreyOption()
{
    // Only the active storey is offered as default. Without one the prompt shows no default, and
    // Enter searches for an empty name.
    auto active = tvxGeschossManager::instance().getActSelection();
    auto storey = askStorey("Geschoss (Name oder Kürzel)" +
                                (active ? " <" + shown(*active) + ">" : std::string()) + ": ",
                            active ? active->dictKey : CString());
    if (!storey)
        return;
    // The defaults are the storey's own values, so Enter at one prompt changes only the other. The
    // pages answer these prompts by position: storey, level, height.
    auto elevation = number("Kote (Rohfußboden) in mm", storey->elevation);
    if (!elevation)
        return;
    auto height = number("Geschosshöhe in mm", storey->height);
    if (!height)
        return;
    if (auto st = frame3d::relevelStorey(storey->dictKey, *elevation, *height); !st) {
        refuse(st.error().message);
        return;
    }
    say("Geschoss " + quoted(shown(*storey)) + ": Kote " + mm(*elevation) + ", Höhe " +
        mm(*height) + " mm.");
}

void currentStoreyOption()
{
    auto storey = askStorey("Geschoss (Name oder Kürzel): ");
    if (!storey)
        return;
    if (auto st = frame3d::setCurrentStorey(storey->dictKey); !st) {
        refuse(st.error().message);
        return;
    }
    say("Aktuelles Geschoss: " + shown(*storey) + ".");
}

// ---- systems and plan types

void partCommand(frame3d::LayerPart part, const char* title, const char* noun)
{
    // Shared by systems and plan types, which differ only in the part and the words shown. With
    // two keywords on offer, whatever is not "Liste" below is "Aktuell".
    auto chosen = option("Liste Aktuell", "\nOption [Liste/Aktuell] <Liste>: ");
    if (!chosen)
        return;
    const tvxBaseLayerPartManager& manager = frame3d::managerOf(part);
    if (*chosen == "Liste") {
        const CString active = manager.getActDictkuerzel();
        say(std::string(title) + " (aktiv mit *):");
        for (const tvxLayerPartsBaseRecord& r : manager.getDict())
            say((r.dictKey == active ? "* " : "  ") + r.dictKey.str() + " " + shown(r));
        return;
    }
    auto wanted = text(std::string(noun) + " (Name oder Kürzel): ");
    if (!wanted)
        return;
    if (auto st = frame3d::setActivePart(part, *wanted); !st) {
        refuse(st.error().message);
        return;
    }
    // Looked up anew by the text typed, so that a key answers with its designation.
    auto record = frame3d::findPartRecord(part, *wanted);
    say(std::string("Aktiv: ") + (record ? shown(*record) : wanted->str()) + ".");
}

} // namespace

void mediaCommand()
{
    auto chosen = option("Liste Gewerk Medium", "\nOption [Liste/Gewerk/Medium] <Liste>: ");
    if (!chosen)
        return;
    // The words compared must be spelled as in the keyword list above. "Liste" has no branch of
    // its own: it falls to the last else, and so would a keyword added without a branch.
    if (*chosen == "Gewerk")
        chooseTrade();
    else if (*chosen == "Medium")
        chooseMedium();
    else
        listTrades();
}

void storeysCommand()
{
    auto chosen = option("Liste Neu Umbenennen Entfernen Kote Aktuell",
                         "\nOption [Liste/Neu/Umbenennen/Entfernen/Kote/Aktuell] <Liste>: ");
    if (!chosen)
        return;
    // The pages send these keywords followed by the answers to the chosen option's prompts.
    // Renaming a keyword or reordering an option's prompts breaks the page buttons unless their
    // runCommand calls change too.
    if (*chosen == "Neu")
        addStoreyOption();
    else if (*chosen == "Umbenennen")
        renameStoreyOption();
    else if (*chosen == "Entfernen")
        removeStoreyOption();
    else if (*chosen == "Kote")
        relevelStoreyOption();
    else if (*chosen == "Aktuell")
        currentStoreyOption();
    else
        listStoreys();
}

void systemsCommand()
{
    partCommand(frame3d::LayerPart::Anlage, "Anlagen", "Anlage");
}

void planTypesCommand()
{
    partCommand(frame3d::LayerPart::Planart, "Planarten", "Planart");
}

void registerFrameworkCommands()
{
    auto& commands = host::editor::editor().commandStack();
    // The list's type is deduced, so each entry has to be the same pair of name and `void()`
    // function; a handler with another signature does not compile here. The shared group lets the
    // library take all of them away in one call when it unloads.
    for (const auto& [name, handler] :
         {std::pair{kMediaCommand, &mediaCommand}, std::pair{kStoreysCommand, &storeysCommand},
          std::pair{kSystemsCommand, &systemsCommand},
          std::pair{kPlanTypesCommand, &planTypesCommand}})
        commands.addCommand(kFrameworkCommandGroup, name, name, 0, handler);
}

} // namespace frame3dui
