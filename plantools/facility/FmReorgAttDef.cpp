/*
 * Hands out the tags and prompts of each block's attribute definitions anew, in the order of the
 * FM definition list. The command resolves the definition file from the settings, reads it, and
 * passes the list with the working drawing to the reorder function, which gathers the block ids
 * and treats the blocks one after another. Within a block the entities keep their place and only
 * the texts move between them. A block's tags and prompts must therefore all be collected before
 * the first one is overwritten.
 */
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/CDlgFMAttributeBearbeiten.h"
#include "plantools/facility/CDlgFMAttributeDatenschema.h"
#include "plantools/facility/FMAttributDefinition.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <strings.h>

namespace plantools::facility {

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Only the first hundred attribute definitions of a block take part.
constexpr std::size_t kReorgMaxAttributes = 100;

bool reorgSameNoCase(const std::string& a, const CString& b)
{
    return strcasecmp(a.c_str(), b.GetString()) == 0;
}

// Tag and prompt copied out of one attribute definition; `used` marks them as handed out, so two
// attributes with the same tag still get one place each.
struct ReorgCollected {
    std::string tag;
    std::string prompt;
    bool used = false;
};

// True when the block was opened for writing.
bool reorderOneBlock(ObjectId blockId, const CFMAttributList& definitions)
{
    std::vector<ObjectId> entities;
    {
        ObjectPtr<host::db::BlockTableRecord> block(blockId);
        if (!block.ok() || !block->hasAttributeDefinitions())
            return false;
        entities = block->entityIds();
    }
    std::vector<ReorgCollected> collected;
    for (ObjectId id : entities) {
        // The limit counts attribute definitions, not entities. Definitions beyond it are not
        // collected and keep their texts once the collected entries are used up.
        if (collected.size() >= kReorgMaxAttributes)
            break;
        ObjectPtr<host::db::AttributeDefinition> def(id);
        if (def.ok())
            collected.push_back({def->tag(), def->prompt()});
    }
    int matches = 0;
    for (const ReorgCollected& entry : collected) {
        POSITION pos = definitions.GetHeadPosition();
        while (pos)
            if (reorgSameNoCase(entry.tag, definitions.GetNext(pos)->name))
                ++matches;
    }
    // Without a listed tag the block is never opened for writing and is not reported as rewritten.
    if (matches == 0)
        return false;

    // Listed tags come first in list order, the rest follow in their old order. With the list A,
    // B, C a block holding C, X, A ends as A, C, X.
    for (ObjectId id : entities) {
        ObjectPtr<host::db::AttributeDefinition> def(id, OpenMode::ForWrite);
        if (!def.ok())
            continue;
        ReorgCollected* chosen = nullptr;
        CString prompt;
        POSITION pos = definitions.GetHeadPosition();
        while (pos && !chosen) {
            const CFMAttributDefinition* definition = definitions.GetNext(pos);
            for (ReorgCollected& entry : collected)
                if (!entry.used && reorgSameNoCase(entry.tag, definition->name)) {
                    chosen = &entry;
                    // The prompt becomes the listed name, but the tag keeps the block's spelling:
                    // "raum" listed as "Raum" stays "raum" with the prompt "Raum".
                    prompt = definition->name;
                    break;
                }
        }
        if (!chosen)
            for (ReorgCollected& entry : collected)
                if (!entry.used) {
                    chosen = &entry;
                    prompt = entry.prompt;
                    break;
                }
        if (!chosen)
            continue;
        chosen->used = true;
        def->setTag(chosen->tag);
        def->setPrompt(prompt.str());
    }
    return true;
}

} // namespace

std::vector<std::string> reorderAttributeDefinitions(host::db::Database& db,
                                                     const CFMAttributList& definitions)
{
    std::vector<std::string> rewritten;
    std::vector<ObjectId> blocks;
    {
        ObjectPtr<host::db::SymbolTable> table(db.blockTableId());
        if (!table.ok())
            return rewritten;
        blocks = table->liveRecordIds();
    }
    for (ObjectId blockId : blocks)
        if (reorderOneBlock(blockId, definitions)) {
            ObjectPtr<host::db::BlockTableRecord> block(blockId);
            // A block that cannot be reopened adds an empty name, so the result still has one
            // entry per rewritten block.
            rewritten.push_back(block.ok() ? block->name() : std::string());
        }
    return rewritten;
}

void fmReorgAttDefCommand()
{
    TARVEXVARS* vars = plantools::app::settingsStore();
    CString file = vars ? vars->getString("FMATTRIBUTE", 2) : CString();
    if (!basekit::isAbsolutePath(file) && plantools::app::application()) {
        // Folder and file name are joined without a separator, so the folder has to end with one.
        CString full = plantools::app::application()->getStandardDataFolder();
        full += file;
        file = full;
    }
    FmaOptions options;
    host::db::Database* db = host::db::workingDatabase();
    if (!readFmaFile(file, options)) {
        AfxMessageBox("Es ist noch keine Datei mit FM-Attribut-Definitionen angegeben.\nBitte "
                      "einmal laden und den Befehl dann wiederholen...",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (db)
        reorderAttributeDefinitions(*db, fmDefinitionList());
}

} // namespace plantools::facility
