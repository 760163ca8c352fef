// KvrnCompose: one block per item from the module layers its row names, written as a drawing
// into the item's folder; bubble numbers and text blocks gathered for the lists and texts.
#include "plantools/facility/KvrnCompose.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CFolderDialog.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win/WinUi.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace plantools::facility {
namespace {

namespace fs = std::filesystem;
using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using kvrn::cellText;

// The text goes through "%s", so a percent sign in a file name or cell is printed and not taken as
// a format.
void say(const std::string& text)
{
    host::editor::acutPrintf("%s", ("\n" + text).c_str());
}

// A text shorter than the prefix gives a shorter head and so compares unequal; "link:Teile"
// matches "Link:".
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::string head = text.substr(0, std::char_traits<char>::length(prefix));
    return host::db::upperKey(head) == host::db::upperKey(prefix);
}

// Compares the whole name without regard to case: "Bubble_Grau" counts as a bubble,
// "bubble_grau_2" does not.
bool isBubbleBlock(const std::string& name)
{
    static const char* const kBubbles[] = {"bubble_farbe",   "bubble_farbe_index",
                                           "bubble_grau",    "bubble_grau_index",
                                           "bubble_schwarz", "bubble_schwarz_index"};
    const std::string key = host::db::upperKey(name);
    for (const char* bubble : kBubbles)
        if (key == host::db::upperKey(bubble))
            return true;
    return false;
}

// A module drawing beside the workbook ("Modul.dwg" finds "Modul.dxf"); null for an empty or
// "Link:" cell and for a file that is missing, too large or unreadable (said on the command line).
std::unique_ptr<Database> readModule(const std::string& folder, const std::string& name)
{
    if (name.empty() || startsWithNoCase(name, "Link:"))
        return nullptr;
    const auto path = host::dxf::findBlockFile(name, {fs::path(folder)});
    if (!path) {
        say("Moduldatei \"" + name + "\" nicht gefunden.");
        return nullptr;
    }
    // A workbook names its modules beside it or in folders below it; a name that leads out of
    // that tree ("/...", "../", a link pointing away) is not read.
    std::error_code ec;
    // Both paths are resolved through links before they are compared; comparing the written names
    // would miss a link that points out of the folder.
    const fs::path root = fs::weakly_canonical(fs::path(folder), ec);
    // The second call would reset `ec`, so it is left out when the first one failed and the error
    // survives until the check below.
    const fs::path real = ec ? fs::path() : fs::weakly_canonical(*path, ec);
    const fs::path inside = real.lexically_relative(root);
    // Only the first path component decides: /a/c/m.dxf seen from /a/b becomes ../c/m.dxf and is
    // refused, while a subfolder named "..x" is not mistaken for "..". An empty result means that
    // the paths have no relation.
    if (ec || inside.empty() || *inside.begin() == "..") {
        say("Moduldatei \"" + name +
            "\" liegt außerhalb des Ordners der Strukturdatei und wird nicht gelesen.");
        return nullptr;
    }
    const std::uintmax_t size = fs::file_size(*path, ec);
    if (ec || size > kKvrnMaxModuleBytes) {
        say("Moduldatei \"" + path->string() + "\" ist zu groß oder nicht lesbar.");
        return nullptr;
    }
    auto read = host::dxf::readDxfFile(*path);
    if (!read) {
        say("Moduldatei \"" + path->string() +
            "\" kann nicht gelesen werden: " + read.error().message);
        return nullptr;
    }
    return std::move(*read);
}

// Bubbles nested in a block reference of the item block: placed into the drawing as the
// reference places them, their "NR" texts added to the folder's numbers.
void takeBubbles(Database& drawing, ObjectId referenceId, std::vector<std::string>& numbers)
{
    // Transform and nested ids are taken out of the inner scope, so neither the reference nor its
    // block is held open while copies are added to the drawing.
    host::geom::Matrix3d transform;
    std::vector<ObjectId> nested;
    {
        ObjectPtr<host::db::BlockReference> reference(referenceId, OpenMode::ForWrite);
        if (!reference)
            return;
        reference->setVisibility(true);
        transform = reference->blockTransform();
        ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord());
        // Looked over for this reference from the command's share of the bound.
        if (block && host::db::takeBlockLook(reference->blockTableRecord()))
            nested = block->entityIds();
    }
    for (ObjectId id : nested) {
        ObjectPtr<host::db::BlockReference> bubble(id);
        // Nested entities that are not block references fail to open as such and are passed over
        // together with references to other blocks.
        if (!bubble || !isBubbleBlock(bubble->blockName()))
            continue;
        auto placed = bubble->getTransformedCopy(transform);
        if (!placed)
            continue;
        (*placed)->setDatabaseDefaults(drawing);
        const ObjectId added = ObjektEinfuegen(placed->release());
        ObjectPtr<host::db::BlockReference> copy(added, OpenMode::ForWrite);
        // The attributes are copied one by one with the same transform as the bubble. The loop
        // also runs when the copy could not be opened, so the "NR" texts are still counted.
        for (ObjectId attributeId : bubble->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(attributeId);
            if (!attribute || attribute->isErased())
                continue;
            if (attribute->tag() == "NR")
                kvrn::insertSorted(numbers, attribute->textString());
            auto attributeCopy = attribute->getTransformedCopy(transform);
            if (!copy || !attributeCopy)
                continue;
            // The cast comes before the release: if it fails, `attributeCopy` still owns the
            // entity and frees it; if it succeeds, ownership passes to the new pointer and on to
            // the bubble copy.
            if (auto* text = dynamic_cast<host::db::Attribute*>(attributeCopy->get())) {
                (void)attributeCopy->release();
                (void)copy->appendAttribute(std::unique_ptr<host::db::Attribute>(text));
            }
        }
    }
}

// One layer of a module drawing into the item block: its entities copied into the drawing,
// its block references into the item block, their bubbles counted.
void composeLayer(kvrn::RunState& state, const std::string& layer, ObjectId itemBlock,
                  const Database& module, const std::string& folder)
{
    std::vector<std::string>& numbers = state.numbers[folder];
    // `onLayer` holds everything on the layer, `references` only its block references. Plain
    // geometry thus reaches the model space but not the item block, and so not the item's own
    // drawing either.
    std::vector<ObjectId> onLayer;
    std::vector<ObjectId> references;
    {
        ObjectPtr<host::db::BlockTableRecord> space(module.modelSpaceId());
        if (!space)
            return;
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Entity> entity(id);
            // Layer names are compared exactly, so a cell that differs from the module's layer in
            // case finds nothing.
            if (!entity || entity->isErased() || entity->layer() != layer)
                continue;
            onLayer.push_back(id);
            if (dynamic_cast<const host::db::BlockReference*>(entity.get()))
                references.push_back(id);
        }
    }
    // A layer without entities ends here, before its text blocks are gathered for the folder.
    if (onLayer.empty())
        return;
    state.gatherTextBlocks(layer, folder);
    Database* drawing = host::db::workingDatabase();
    (void)CopyEntitiesInto(*drawing, drawing->modelSpaceId(), onLayer);
    // The bubbles are taken from the copies in the working drawing, not from the module, so block
    // and transform belong to the database that receives them. Entities that could not be copied
    // come back as null ids.
    for (ObjectId copy : CopyEntitiesInto(*drawing, itemBlock, references))
        if (!copy.isNull())
            takeBubbles(*drawing, copy, numbers);
}

// The item block written as a drawing of its own; an existing file is kept as ".bak".
void writeItemDrawing(ObjectId itemBlock, const fs::path& file)
{
    // The ids are copied out so that the block is closed again before its entities are cloned into
    // the new database.
    std::vector<ObjectId> entities;
    if (ObjectPtr<host::db::BlockTableRecord> block(itemBlock); block)
        entities = block->entityIds();
    Database out;
    (void)CopyEntitiesInto(out, out.modelSpaceId(), entities);
    std::error_code ec;
    // The backup is a copy: the drawing stays in its place until the new one replaces it whole,
    // so a write that fails keeps it there. Without its backup it is not replaced.
    if (fs::exists(file, ec)) {
        fs::path backup = file;
        // Only the last extension is exchanged: "12-K.dxf" is kept as "12-K.bak".
        backup.replace_extension(".bak");
        if (tvx::Status kept = host::dxf::copyFileAtomically(file, backup); !kept) {
            say("Zeichnung \"" + file.string() +
                "\" kann nicht gesichert werden: " + kept.error().message);
            return;
        }
    }
    if (tvx::Status written = host::dxf::writeDxfFile(out, file); !written)
        say("Zeichnung \"" + file.string() +
            "\" kann nicht geschrieben werden: " + written.error().message);
}

// The module drawings of one sheet, owned until all its items are done, so each is loaded once per
// sheet. Entry k belongs to structure column k; a null entry holds the place of a link or of a
// module that could not be read.
struct SheetModules {
    std::vector<std::unique_ptr<Database>> modules;
};

// False when the run has to end.
bool composeItem(kvrn::RunState& state, const kvrn::XlsxSheet& sheet,
                 const std::vector<kvrn::StructureColumn>& columns, const SheetModules& loaded,
                 const kvrn::StructureItem& item, const std::string& outputFolder)
{
    say(item.nr + "_" + item.name + " wird bearbeitet...");
    const std::string folderName = item.nr + "_" + item.name;
    // The number is checked on its own as well, because an empty one would pass inside the folder
    // name: "" and "Tank" give "_Tank". The item is skipped and the run goes on.
    if (!kvrnSafeName(item.nr) || !kvrnSafeName(folderName)) {
        say("Der Ordnername \"" + folderName + "\" ist nicht erlaubt; Nr. " + item.nr +
            " wird übersprungen.");
        return true;
    }
    const std::string folder = outputFolder + "/" + folderName;
    std::error_code ec;
    // A folder that already exists is no error, so a repeated run works in the same folders.
    fs::create_directories(fs::path(folder), ec);
    if (ec) {
        say("Der Ordner \"" + folder + "\" kann nicht angelegt werden: " + ec.message());
        return true;
    }
    state.itemNumbers[folder] = item.nr;
    // "*U" asks for an anonymous block, so each item gets a block of its own whatever its number
    // or name.
    const ObjectId itemBlock = BlockDefEinfuegen(new host::db::BlockTableRecord("*U"));
    if (itemBlock.isNull()) {
        say("Der Block für Nr. " + item.nr + " kann nicht angelegt werden; der Lauf endet.");
        return false;
    }
    std::string lastTag;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        // Structure columns start at column 3 of the sheet: k = 0 reads column 3, k = 2 reads
        // column 5, both in the item's row.
        const int column = 3 + static_cast<int>(k);
        // Checked before the cell is read, so a surplus tag ends the run even where the item has
        // no entry under it. Drawings of earlier items are already written by then.
        if (k >= loaded.modules.size()) {
            say("Die Kennung \"" + columns[k].tag +
                "\" in Zeile 3 steht hinter dem letzten "
                "Modul der Zeile 2; der Lauf endet ohne Stücklisten und Texte.");
            return false;
        }
        // Set before the empty cell is skipped, so the drawing name carries the tag of the last
        // column even if the item uses nothing from it.
        lastTag = columns[k].tag;
        const std::string cell = cellText(sheet, column, item.row);
        if (cell.empty())
            continue;
        if (const Database* module = loaded.modules[k].get()) {
            composeLayer(state, cell, itemBlock, *module, folder);
            continue;
        }
        // A null module that is no link was already reported when the sheet's modules were loaded,
        // so it is passed over without a message.
        if (!startsWithNoCase(columns[k].module, "Link:"))
            continue;
        // Everything after the first colon is the sheet name, blanks included: "Link:Teile" looks
        // for "Teile". The sheet name itself must match exactly.
        const std::string linkName = columns[k].module.substr(columns[k].module.find(':') + 1);
        const kvrn::XlsxSheet* link = nullptr;
        for (const auto& candidate : state.structure.sheets)
            if (candidate->name == linkName)
                link = candidate.get();
        if (!link) {
            say("Die Verknüpfungstabelle \"" + linkName + "\" fehlt.");
            continue;
        }
        // The link sheet turns the cell and the column's tag into pairs of module file and layer.
        // Each file is read again for every use and freed after its layer is composed. A file
        // entry that itself starts with "Link:" gives null, so links do not chain.
        for (const auto& [file, layer] : kvrn::linkLayers(*link, cell, columns[k].tag))
            if (std::unique_ptr<Database> module = readModule(state.structureFolder, file))
                composeLayer(state, layer, itemBlock, *module, folder);
    }
    (void)ObjektEinfuegen(new host::db::BlockReference(host::geom::Point3d(), itemBlock));
    const std::string drawingName = item.nr + "-" + lastTag;
    // The tag comes from the workbook and has not been checked yet. If the name is refused, the
    // item's block stays in the working drawing and only its file is left out.
    if (!kvrnSafeName(drawingName)) {
        say("Der Zeichnungsname \"" + drawingName + "\" ist nicht erlaubt.");
        return true;
    }
    writeItemDrawing(itemBlock, fs::path(folder + "/" + drawingName + ".dxf"));
    return true;
}

// The start folder of the file dialog is the home directory, or an empty text when HOME is not
// set.
std::string documentsFolder()
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) : std::string();
}

} // namespace

// The name has to work as a single path component: separators and colons are refused, as is ".."
// at any position. "1.2_Tank" passes, "A..B" does not.
bool kvrnSafeName(const std::string& name)
{
    return !name.empty() && name != "." && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Returns false when the workbook cannot be read or an item ended the run. Skipped items and
// missing modules do not change the result.
bool kvrnComposeRun(kvrn::RunState& state, const std::string& workbookPath,
                    const std::string& outputFolder, const std::string& filter)
{
    // The caller may hand in the state of an earlier run, whose numbers and messages would
    // otherwise mix with the new ones.
    state.clear();
    if (tvx::Status read = basekit::excel::readXlsxFile(workbookPath, state.structure); !read) {
        say("Die Strukturdatei \"" + workbookPath +
            "\" kann nicht gelesen werden: " + read.error().message);
        return false;
    }
    state.structureFolder = fs::path(workbookPath).parent_path().string();
    // A workbook given by its bare file name has no parent path; "." keeps the folder usable for
    // finding modules and the catalogue.
    if (state.structureFolder.empty())
        state.structureFolder = ".";
    const std::string catalogue = state.structureFolder + "/Bauteillisten A - Z.xlsx";
    kvrn::XlsxBook parts;
    // A missing catalogue does not stop the run; its message is kept and printed at the end with
    // the others.
    if (tvx::Status read = basekit::excel::readXlsxFile(catalogue, parts); read)
        state.partsCatalogue = std::move(parts);
    else
        state.messages.push_back("Bauteilkatalog \"" + catalogue +
                                 "\" kann nicht gelesen werden: " + read.error().message);
    bool ended = false;
    for (std::size_t s = 0; s < state.structure.sheets.size() && !ended; ++s) {
        const kvrn::XlsxSheet& sheet = *state.structure.sheets[s];
        // A sheet whose first cell is empty is not treated as a structure sheet, but it can still
        // serve as a link sheet.
        if (cellText(sheet, 0, 0).empty())
            continue;
        // The module drawings are only read: they are never written back.
        SheetModules loaded;
        // Null results are stored too; leaving them out would shift the later modules against
        // their columns.
        for (const std::string& name : kvrn::structureModules(sheet))
            loaded.modules.push_back(readModule(state.structureFolder, name));
        const std::vector<kvrn::StructureColumn> columns = kvrn::structureColumns(sheet);
        for (const kvrn::StructureItem& item : kvrn::structureItems(sheet, filter))
            if (!composeItem(state, sheet, columns, loaded, item, outputFolder)) {
                ended = true;
                break;
            }
    }
    // Lists and texts need the numbers and text blocks of all items, so they are written once at
    // the end and not after a run that broke off.
    if (!ended)
        state.writeOutputs();
    // Printed after a broken-off run as well, so the messages gathered up to then are not lost.
    for (const std::string& message : state.messages)
        say(message);
    return !ended;
}

void kvrnComposeCommand()
{
    char answer[1025] = {0};
    // The first argument allows blanks in the answer. Just pressing Enter leaves it empty and so
    // selects all items; a cancelled prompt ends the command.
    if (host::editor::acedGetString(1, "\nNr. eingeben oder 'Eingabe' für alles: ", answer,
                                    sizeof answer) != host::db::RTNORM)
        return;
    CFileDialog chooser(TRUE, nullptr, "Struktur-Datei", 4,
                        "Excel-Strukturdateien (*.xls;*.xlsx)|*.xls; *.xlsx||");
    // The dialog keeps only a pointer into this string, so it has to outlive DoModal.
    const std::string start = documentsFolder();
    chooser.m_ofn.lpstrInitialDir = start.c_str();
    if (chooser.DoModal() != IDOK)
        return;
    const std::string workbook = basekit::toSlashes(chooser.GetPathName()).str();
    basekit::CFolderDialog folders("Verzeichnis für die Ausgabe wählen",
                                   CString(fs::path(workbook).parent_path().string()), nullptr,
                                   0x51);
    if (folders.DoModal() != IDOK)
        return;
    std::string output = basekit::toSlashes(folders.GetFolderPath()).str();
    // Folder names are appended with their own "/", so trailing ones are removed: "/out//" becomes
    // "/out", while the root "/" stays.
    while (output.size() > 1 && output.back() == '/')
        output.pop_back();
    // Static, so the collected data outlives the command; the next run clears it before use.
    static kvrn::RunState state;
    kvrnComposeRun(state, workbook, output, answer);
}

} // namespace plantools::facility
