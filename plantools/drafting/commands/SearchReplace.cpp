// ERSETZEN over the texts of the drawing or a selection.
#include "plantools/drafting/commands/SearchReplace.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/TextConv.h"

#include <cstdio>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::PromptStatus;
using plantools::app::translate;

namespace plantools::drafting {
namespace {

// Replaces one text by another in the single-line and multiline texts of the drawing or of a
// selection. Search text, replacement and the two switches come from the settings store, and the
// keyword prompt can fill the first two from a picked text. Taking a text ends the command; only
// Enter at that prompt goes on to the replacement. Entities are read by textOf, changed in memory
// by replaceAllOccurrences and written back by writeText when something matched. Positions are
// byte offsets, whereas the length limit counts characters.
constexpr const char* kKeywordPrompt =
    "Suche nach/Ersetze durch/<weiter>: |CMD|<Suche|Suche><Ersetze|Ersetze>";

// Upper case for comparing; a text whose upper case would change its length (a letter whose
// capital takes other bytes) is compared by its ASCII letters only, so positions stay those of
// the text itself.
std::string comparable(const std::string& text)
{
    std::string upper = text;
    win::changeCase(upper, true);
    // Equal length is what lets a position found in the upper-case copy be used in the original
    // text.
    if (upper.size() == text.size())
        return upper;
    upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The text of a single-line or multiline text: the whole contents, however long.
bool textOf(const host::db::Entity& e, std::string& out)
{
    if (const auto* text = dynamic_cast<const host::db::Text*>(&e)) {
        if (std::string(e.dxfName()) != "TEXT")
            return false; // attributes and their definitions are no drawing texts here
        out = text->textString();
        return true;
    }
    if (const auto* mtext = dynamic_cast<const host::db::MText*>(&e)) {
        out = mtext->contents();
        return true;
    }
    return false;
}

// Expects an entity that textOf has accepted and that is open for writing; other kinds are left
// unchanged.
void writeText(host::db::Entity& e, std::string text)
{
    if (auto* t = dynamic_cast<host::db::Text*>(&e))
        t->setTextString(std::move(text));
    else if (auto* m = dynamic_cast<host::db::MText*>(&e))
        m->setContents(std::move(text));
}

// Takes a drawing text into SEARCHSTRING or REPLACESTRING. False when the user cancelled.
// A picked object that is no text asks again.
bool takeTextFromDrawing(host::editor::Editor& ed, host::db::Database& db, const char* key,
                         bool& done)
{
    auto pick = host::editor::selectEntity(ed, db, translate("\nTextelement wählen: ").str());
    if (pick.status == PromptStatus::Cancel || pick.status == PromptStatus::Error)
        return false;
    // Returning true with `done` still false makes the caller show its keyword prompt again.
    if (!pick.ok()) {
        ed.commandLine().printLine("");
        return true;
    }
    std::string text;
    {
        ObjectPtr<host::db::Entity> e(pick.value.id);
        if (!e || !textOf(*e, text)) {
            ed.commandLine().printLine("");
            return true;
        }
    }
    // Set before the length check, so a text that is too long also ends the command after its
    // message, with the stored value unchanged.
    done = true;
    if (characterCount(text) > kMaxSearchChars) {
        char message[160];
        std::snprintf(message, sizeof message,
                      translate("Der Text ist zu lang (höchstens %u Zeichen).").GetString(),
                      static_cast<unsigned>(kMaxSearchChars));
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        return true;
    }
    // Stored at the same level 2 from which ersetzenCommand reads the key; the dialog data is
    // refreshed afterwards so that it can pick up the new value.
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->set(key, CString(text), 2);
    DesktopUtils::UpdateData("DlgSearchAndReplace", 0);
    return true;
}

} // namespace

std::size_t characterCount(const std::string& text)
{
    std::size_t n = 0;
    // In UTF-8 the continuation bytes have the form 10xxxxxx and are skipped, so "Höhe" with its
    // five bytes counts as four characters.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Returns the number of replacements. The search runs on `haystack`, a copy folded for comparison,
// and every change is made in both strings, so their lengths and positions stay equal.
int replaceAllOccurrences(std::string& text, const std::string& search,
                          const std::string& replacement, bool matchCase)
{
    // An empty search text would be found at every position, and with an empty replacement the
    // loop would never end.
    if (search.empty())
        return 0;
    const std::string needle = matchCase ? search : comparable(search);
    std::string haystack = matchCase ? text : comparable(text);
    int count = 0;
    std::size_t at = 0;
    while ((at = haystack.find(needle, at)) != std::string::npos) {
        text.replace(at, search.size(), replacement);
        haystack.replace(at, needle.size(), replacement);
        // Skipping the inserted text keeps it from being searched again. Replacing "ab" by "abc"
        // in "abab" gives "abcab", goes on at 3, gives "abcabc" and stops with a count of 2;
        // restarting at 0 would never finish.
        at += replacement.size();
        ++count;
    }
    return count;
}

void ersetzenCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!db || !store)
        return;
    for (;;) {
        TvxKeyWordManager keywords(true);
        keywords.init(translate(kKeywordPrompt), true, nullptr);
        ed.initGet(0, keywords.getKeyWordList().str());
        auto answer = ed.getKword(keywords.getPrompt().str());
        keywords.deActivateMe();
        // A keyword may arrive as a keyword or as a plain string, so the text is taken from
        // whichever field the status points to.
        if (answer.status == PromptStatus::Keyword || answer.status == PromptStatus::Normal) {
            const CString kw = keywords.getInternalKeyWord(
                CString(answer.status == PromptStatus::Keyword ? answer.keyword : answer.value));
            if (kw != "Suche" && kw != "Ersetze")
                return;
            bool done = false;
            if (!takeTextFromDrawing(ed, *db, kw == "Suche" ? "SEARCHSTRING" : "REPLACESTRING",
                                     done))
                return;
            if (done)
                return;
            continue;
        }
        // Enter gives None and leaves the loop towards the replacement; a cancelled or failed
        // prompt ends the command.
        if (answer.status != PromptStatus::None)
            return;
        break;
    }

    const std::string search = store->getString("SEARCHSTRING", 2).str();
    const std::string replacement = store->getString("REPLACESTRING", 2).str();
    const bool matchCase = store->getInt("MATCHCASE", 2, 0) == 1;
    const bool selection = store->getInt("REPLACESELECT", 2, 0) == 1;
    if (search.empty()) {
        AfxMessageBox(translate("Kein Suchtext angegeben!"), MB_ICONERROR);
        return;
    }
    // Checked again here because the stored texts need not have come through takeTextFromDrawing.
    // An empty replacement is accepted and deletes the matches.
    if (characterCount(search) > kMaxSearchChars || characterCount(replacement) > kMaxSearchChars) {
        char message[160];
        std::snprintf(message, sizeof message,
                      translate("Der Text ist zu lang (höchstens %u Zeichen).").GetString(),
                      static_cast<unsigned>(kMaxSearchChars));
        AfxMessageBox(message, MB_ICONERROR);
        return;
    }
    using host::db::TypedValue;
    // Group -4 holds the OR brackets and group 0 the entity type, so an object passes if it is a
    // TEXT or an MTEXT.
    auto filter =
        host::editor::SelectionFilter::fromGroups({TypedValue(-4, "<OR"), TypedValue(0, "TEXT"),
                                                   TypedValue(0, "MTEXT"), TypedValue(-4, "OR>")});
    if (!filter.ok())
        return;
    std::vector<ObjectId> ids;
    if (selection) {
        // The filter applies to the user's selection as well, so other objects may be picked along
        // with the texts without being changed.
        auto chosen = host::editor::selectObjects(ed, *db, "Select objects: ", &*filter);
        if (!chosen.ok())
            return;
        ids = std::move(chosen.value);
    } else {
        ids = host::editor::selectEntities(*db, host::editor::SelectMode::All, {}, &*filter,
                                           ed.pickTolerance());
    }
    if (ids.empty())
        return;
    unsigned changed = 0;
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> e(id, OpenMode::ForWrite);
        std::string text;
        // An entity that cannot be opened for writing is skipped and does not count as changed.
        if (!e || !textOf(*e, text))
            continue;
        if (replaceAllOccurrences(text, search, replacement, matchCase) > 0) {
            writeText(*e, std::move(text));
            // Counts elements, not occurrences: a text with three matches adds one.
            ++changed;
        }
    }
    if (changed == 0) {
        AfxMessageBox(translate("Kein passendes Element gefunden!"), MB_ICONEXCLAMATION);
        return;
    }
    char message[96];
    std::snprintf(message, sizeof message, translate("%u Element(e) ersetzt.").GetString(),
                  changed);
    AfxMessageBox(message, MB_ICONINFORMATION);
}

} // namespace plantools::drafting
