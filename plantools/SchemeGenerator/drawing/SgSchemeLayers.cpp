// The scheme drawing's preparation (settings and layer parts), the media of each trade, the
// drawn pipe sections with their merge along pipe runs, and the standard-component record.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cstring>
#include <map>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// A display text: "@context@default" keys and the medium names are translated; the framework's
// own keys come as its display strings.
CString displayText(const char* text)
{
    // A key with a leading '@', such as "@Komponente@Symbole", goes straight to the translation
    // and skips the framework lookup.
    if (text[0] == '@')
        return plantools::app::translate(text);
    // A result that differs from the key counts as found; an equal one means the framework has no
    // text for it, and the key falls through to the translation.
    const CString framework = frame3dLayers::GetDisplayString(text);
    if (framework != text)
        return framework;
    return plantools::app::translate(text);
}

// The key is stored as it stands while both texts pass through displayText, so code that looks a
// component up must use the untranslated key.
void appendComponent(const char* key, const char* display, const char* abbreviation, int colour,
                     int lineweight)
{
    (void)FrameworkHelpers::appendKomponente(displayText(display), key, displayText(abbreviation),
                                             colour, lineweight);
}

void appendMediumPart(const char* key, const char* display, const char* abbreviation, int colour,
                      int lineweight, const char* linetype)
{
    // An abbreviation without characters bypasses displayText and gives an empty layer key.
    const CString layerKey = abbreviation[0] ? displayText(abbreviation) : CString();
    (void)FrameworkHelpers::appendMedium(displayText(display), key, layerKey, colour, lineweight,
                                         linetype);
}

// Adds a trade under its key or, if the manager already has that key, completes the existing
// record. Running the setup twice on one drawing therefore adds no second record.
void appendTrade(const char* key, const char* display, const char* abbreviation,
                 const char* description)
{
    const tvxGewerkeManager& trades = tvxGewerkeManager::instance();
    // A trade the drawing already knows (from the framework's defaults) keeps its names; it
    // only learns what it plans when it does not say yet.
    if (auto known = trades.getAtDictkuerzel(key)) {
        // Only an empty description is filled in and written back; a description that is already
        // there survives.
        if (known->description.IsEmpty()) {
            known->description = description;
            (void)trades.updateRec(*known);
        }
        return;
    }
    tvxGewerkRecord trade;
    trade.description = description;
    trade.dictKey = key;
    // Calls the framework directly instead of displayText, because the comparison below has to see
    // whether the raw text came back unchanged.
    trade.layerKey = frame3dLayers::GetDisplayString(abbreviation);
    // A trade without an abbreviation text of its own is keyed by its letter.
    if (trade.layerKey == abbreviation)
        trade.layerKey = key;
    trade.designation = displayText(display);
    (void)trades.appendRec(trade);
}

} // namespace

// Fills the drawing's settings first, then the component, medium and trade records. The media
// calls name no trade; only their place behind an appendTrade call shows which trade they are
// meant for, so add a new medium in the matching group.
void setupSchemeDrawing()
{
    // Without a settings store these values are skipped, but the layer parts below are still
    // appended.
    if (TARVEXVARS* store = plantools::app::settingsStore()) {
        store->make("FR3D_ZEICHNUNGSTYP", 1, 0);
        store->make("ZEICHNUNGSEINHEIT", 1.0, 0);
        store->make("MASSSTAB", 50.0, 0);
        store->make("LAYERVERWALTUNG", 1, 0);
        store->make("FR3D_LAYERMASKE", CString("<<GG>>_<<KKKKKKKK>>_<<MMM>>"), 0);
    }
    if (host::db::Database* db = host::db::workingDatabase())
        db->setLtscale(20.0);
    appendComponent("GSCHNITT", "@Komponente@Geschossschnitt",
                    "@LKzl Komp 'Geschossschnitt'@GSCHNITT", 7, 25);
    appendComponent("SYMBOLE", "@Komponente@Symbole", "@LKzl Komp 'Symbole'@SYMBOLE", 7, 25);
    appendComponent("HEIZKP", "@Komponente@Heizkörper", "@LKzl Komp 'Heizkörper'@HEIZKP", 7, 25);
    appendComponent("TEXTE", "KOMPONENTE_TEXTE", "KOMPONENTE_TEXTE_LKRZ", 256, 5);
    appendComponent("ZEICHNEN", "KOMPONENTE_ZEICHNEN", "KOMPONENTE_ZEICHNEN_LKRZ", 256, -1);
    appendComponent("@FORMAT", "KOMPONENTE_FORMATE", "KOMPONENTE_FORMATE_LKRZ", 256, -1);
    appendMediumPart("$OHNE$", "MEDIUM_OHNE", "", 7, -1, "Continuous");
    appendMediumPart("OB", "@MEDIUM@ohne Berechnung", "@LKzl Medium 'ohne Berechnung'@OB", 7, 35,
                     "Continuous");
    appendTrade("A", "GEWERK_ARCHITEKTUR", "GEWERK_ARCHITEKTUR_LKRZ", "Architektur 2D");
    appendTrade("S", "GEWERK_SANITAER", "GEWERK_SANITAER_LKRZ", "Planung Sanitaer 2D");
    appendMediumPart("TWK", "Kaltwasser", "TWK", 90, 35, "Continuous");
    appendMediumPart("TWW", "Warmwasser", "TWW", 10, 35, "TWW");
    appendMediumPart("TWZ", "Zirkulation", "TWZ", 40, 35, "TWZ");
    appendMediumPart("TWR", "Ringleitung", "TWR", 90, 35, "TWR");
    appendMediumPart("SW", "Schmutzwasser", "SW", 35, 35, "Continuous");
    appendMediumPart("SWL", "SW-Lüftung", "SWL", 35, 25, "SWL");
    appendTrade("H", "GEWERK_HEIZUNG", "GEWERK_HEIZUNG_LKRZ", "Planung Heizung 2D");
    appendMediumPart("VL", "MEDIUM_VORLAUF", "VL", 10, 35, "VL");
    appendMediumPart("RL", "MEDIUM_RUECKLAUF", "RL", 172, 35, "RL");
    appendTrade("G", "GEWERK_GAS", "GEWERK_GAS_LKRZ", "Planung Gas 2D");
    appendMediumPart("GAS", "Gas", "GAS", 52, 35, "Continuous");
}

// All four comparisons are strict and z is ignored. In a box from (0,0) to (10,5) the point (9,3)
// is inside, while (10,3) on the edge is not.
bool isInsideExtents2d(const host::geom::Extents3d& extents, const Point3d& point)
{
    const Point3d& low = extents.minPoint();
    const Point3d& high = extents.maxPoint();
    return low.x < point.x && point.x < high.x && low.y < point.y && point.y < high.y;
}

// Attaches a record that points from the entity to the target, with an optional binary part.
// Returns false if the entity id is null, the application name cannot be registered, the entity
// cannot be opened for writing or the data is refused.
bool writeStandardXData(const ObjectId& entity, const ObjectId& target, const std::uint8_t* data,
                        int length)
{
    // The entity may stand in a drawing other than the working one.
    host::db::Database* db = entity.isNull() ? nullptr : entity.database();
    // The application name must be registered in the entity's own database before extended data
    // can be stored under it.
    if (!db || !db->registerApp("TARVEX"))
        return false;
    host::db::ObjectPtr<host::db::Entity> object(entity, host::db::OpenMode::ForWrite);
    if (!object)
        return false;
    // The target is stored as a handle, which stays valid when the drawing is saved and reopened,
    // while an object id holds only for the session. The two 1002 groups must stay a matching pair
    // of braces.
    host::db::ResultBuffer groups = {
        {1001, "TARVEX"},
        {1002, "{"},
        {1000, ""},
        {1000, "Standard Bauteile"},
        {1000, ""},
        {1002, "}"},
        {1005, target.handle()},
    };
    // The binary part is a copy of the caller's bytes and follows the closing brace. With null
    // data or a length of zero or less the record is written without it.
    if (data && length > 0)
        groups.emplace_back(1004, host::db::BinaryChunk(data, data + length));
    return object->setXData(groups).ok();
}

// Rebuilds the list from the document's trade, so a repeated call does not pile up entries. A
// trade without a case here leaves the list empty, and loops over the media then do nothing.
void CSgDrawing::fillMediaList()
{
    media.clear();
    media.reserve(3);
    switch (document->getTrade()) {
    case CSgFiler::kSanitary: {
        // The warm-first order belongs to the editions that draw it so, and a document keeps
        // the order of the edition it was made in.
        const bool warmFirst =
            ((HmVersionIs(0) || HmVersionIs(2)) && !document->hasEditionName()) ||
            document->EditionName.Left(6) == "Tarvex" || document->useSwissVariants();
        // Both lists hold the same three media and differ only in the order of the first two. An
        // edition name such as "Tarvex X" passes the Left(6) test and gives 16, 32, 8.
        media = warmFirst ? std::vector<int>{16, 32, 8} : std::vector<int>{32, 16, 8};
        break;
    }
    case CSgFiler::kHeating:
        media = {1, 2};
        break;
    case CSgFiler::kGas:
        media = {8192};
        break;
    case CSgFiler::kSewerage:
        media = {128};
        break;
    default:
        break;
    }
}

// Needs the document to be set, since the media list, the trade key and the generator name are all
// taken from it.
void CSgDrawing::initAfterCreate()
{
    fillMediaList();
    loadBlockProps(document->getTradeKey(), document->getGeneratorName());
}

// The rule depends on the medium: for 1 and 2 the symbol's type decides alone, for 8, 16 and 8192
// its block class and block name count. Other media, 32 among them, give false.
bool CSgDrawing::hasConsumerArmatures(const SG::tSymbol& symbol, int medium) const
{
    switch (medium) {
    case 1:
    case 2:
        return symbol.isOneOfTypes({36, 32, 33, 37, 21});
    case 8:
    case 16:
        // All conditions must hold together: storey 0, the sanitary class, a document with Swiss
        // variants and one of the two block names.
        return symbol.drawState.pos.storey == 0 && symbol.hasBlockClass(SG::kClassSanitary) &&
               document->useSwissVariants() &&
               (symbol.BlockName == "S_95" || symbol.BlockName == "EN806_95");
    case 8192:
        // Skips the first character of the block name and compares the next three, so "GSD_1" is
        // rejected and "GAB_1" is accepted.
        return symbol.hasBlockClass(SG::kClassGas) && symbol.BlockName.Mid(1, 3) != "SD_";
    default:
        return false;
    }
}

// A flag other than 0 erases the recorded lines and 0 brings them back. The ids stay in
// lineRecords for that reason, and the lines are opened even when already erased, since otherwise
// they could not be restored.
void CSgDrawing::eraseHelperLines(int flag)
{
    for (const ObjectId& id : lineRecords) {
        host::db::ObjectPtr<host::db::Entity> line(id, host::db::OpenMode::ForWrite, true);
        if (!line)
            continue;
        (void)line->erase(flag != 0);
    }
}

// Writes the section's length onto the pipe and records the section for it. On storey 0 the
// basement material from the settings is merged in first, if it has a value.
void CSgDrawing::registerPipeSection(int medium, const SG::tSection& section, const ObjectId& pipe,
                                     int storey)
{
    if (pipe.isNull())
        return;
    writeComponentValue(medium, section.Length, pipe);
    const SG::tSection& basement = document->settings.KellerMaterial;
    if (storey == 0 && basement.hasValue(0)) {
        // Works on a copy, because the caller's section must not take over the basement material.
        SG::tSection merged = section;
        merged.merge(basement, false);
        recordSection(medium, merged, pipe, false);
    } else {
        recordSection(medium, section, pipe, false);
    }
}

// Builds the section for the pipe between two chain entries and registers it. An index outside the
// chain throws before anything is recorded.
void CSgDrawing::registerChainSection(const SG::tSymbolChain& chain, int from, int to,
                                      const ObjectId& pipe, int between)
{
    if (chain.isIndexOutside(from) || chain.isIndexOutside(to))
        AfxThrowInvalidArgException();
    const SG::tSymbol* fromSymbol = chain.entities[from].symbol;
    const SG::tSymbol* toSymbol = chain.entities[to].symbol;
    // With between set, the start value is merged over the stretch from one entry to the other;
    // otherwise it is the Section0 of the far symbol. The Section1 of each end that has a symbol
    // is then added on top. An end without a symbol contributes nothing.
    SG::tSection section;
    if (between != 0)
        mergeSections(chain, from, to, section, nullptr);
    else if (toSymbol)
        section = toSymbol->Section0;
    if (fromSymbol)
        section.accumulate(fromSymbol->Section1);
    if (toSymbol)
        section.accumulate(toSymbol->Section1);
    // Storey -1 never equals 0, so registerPipeSection leaves the basement material out for chain
    // sections.
    registerPipeSection(chain.medium, section, pipe, -1);
}

void CSgDrawing::writePipeComponentValue(int medium, const ObjectId& pipe)
{
    if (medium != 8192)
        writeComponentValue(medium, 0.11335, pipe);
}

void CSgDrawing::writeTinyComponentValue(int medium, const ObjectId& entity)
{
    // The value is scaled with metreFactor so that it follows the units of the drawing.
    writeComponentValue(medium, 0.1 * metreFactor, entity);
}

// An entity that cannot be opened gives false, just like one without data for the application.
bool CSgDrawing::hasAppXData(const ObjectId& entity, const CString& application)
{
    host::db::ObjectPtr<host::db::Entity> object(entity);
    return object && object->hasXData(application.str());
}

// Records one section for all lines drawn for a symbol, with the medium of each line read from its
// layer name. A symbol without drawn lines or without a section value is left alone.
void CSgDrawing::recordSymbolLines(SG::tSymbol& symbol)
{
    const SG::tSymbolDrawData* group = symbol.drawState.drawData.get();
    if (!group)
        return;
    const SG::tSection& basement = document->settings.KellerMaterial;
    const SG::tSection* section = nullptr;
    // The first match wins: the basement material on storey 0, then Section0, then Section1.
    if (symbol.drawState.pos.storey == 0 && basement.hasValue(0))
        section = &basement;
    else if (symbol.Section0.hasValue(0))
        section = &symbol.Section0;
    else if (symbol.Section1.hasValue(0))
        section = &symbol.Section1;
    if (!section)
        return;
    // Remembers the medium per layer, so the name comparison below runs once for each layer and
    // not for each line.
    std::map<ObjectId, int> mediumOfLayer;
    for (const ObjectId& id : group->ids) {
        host::db::ObjectPtr<host::db::Line> line(id);
        if (!line)
            continue;
        const ObjectId layer = line->layerId();
        auto known = mediumOfLayer.find(layer);
        if (known == mediumOfLayer.end()) {
            // One part of the layer name is compared with the engine's medium names. The loop does
            // not stop at a match, so the last matching bit counts; a layer without a match, or
            // with an empty part, is remembered as medium 0.
            const CString key = FrameworkHelpers::DecomposeLayerPart(line->layer().c_str(), 6);
            int medium = 0;
            for (int bit : {8, 16, 32, 1, 2, 128, 4096, 8192, 0x10000, 0x20000})
                if (!key.IsEmpty() && CConnEngine::getInstance()->getMediumName(
                                          static_cast<ConnTypes::EPipeType>(bit)) == key.str())
                    medium = bit;
            known = mediumOfLayer.emplace(layer, medium).first;
        }
        // The line is closed first, so that recordSectionDims does not meet an object still held
        // open here.
        line.close();
        recordSectionDims(known->second, *section, id);
    }
}

// Puts the small component value, under medium 0, on the symbol's own lines and on its connection
// lines for the media in the list. Documents without an edition name get none.
void CSgDrawing::markSymbolLines(SG::tSymbol& symbol, const SgDraw::tHeaterConn* connection)
{
    if (!document->hasEditionName())
        return;
    if (const SG::tSymbolDrawData* group = symbol.drawState.drawData.get())
        for (const ObjectId& id : group->ids)
            if (host::db::ObjectPtr<host::db::Line> line(id); line) {
                line.close();
                writeTinyComponentValue(0, id);
            }
    if (connection)
        for (int medium : media) {
            const ObjectId line = connection->getConnLine(medium);
            if (!line.isNull())
                writeTinyComponentValue(0, line);
        }
}

// Works in passes that build on each other: give each pipe run to one section, colour the
// sections, mark the short pieces, then write the section data. Merging has to be complete before
// the later passes read the sections.
void CSgDrawing::finishSections()
{
    CConnEngine* engine = CConnEngine::getInstance();
    engine->indexDrawingPoints();
    // The pipes of each section's run, and which section a pipe belongs to.
    std::vector<std::vector<ObjectId>> runs(drawnSections.size());
    std::map<ObjectId, std::size_t> sectionOfPipe;
    for (std::size_t s = 0; s < drawnSections.size(); ++s) {
        tDrawnSection& drawn = drawnSections[s];
        if (drawn.pipe.isNull())
            continue;
        // The pipe already lies in the run of an earlier section, so this section is merged into
        // that one and emptied. If section 0 traced pipes a, b and c, a section 1 drawn on b ends
        // up in section 0, and runs[1] stays empty.
        if (auto known = sectionOfPipe.find(drawn.pipe); known != sectionOfPipe.end()) {
            drawnSections[known->second].section.merge(drawn.section, true);
            drawn.section.reset();
            continue;
        }
        tPipeRun run;
        run.startPipe = drawn.pipe;
        // If tracing fails or finds nothing, the run consists of the drawn pipe alone.
        std::vector<ObjectId> pipes{drawn.pipe};
        if (engine->tracePipeRun(run) && !run.ids.empty()) {
            pipes = run.ids;
            // Looks for the first break pipe in chainIds that is part of this run; at most one
            // break is applied per section.
            auto cut = std::find_if(chainIds.begin(), chainIds.end(), [&](const ObjectId& id) {
                return std::find(pipes.begin(), pipes.end(), id) != pipes.end();
            });
            if (cut != chainIds.end()) {
                const auto at = std::find(pipes.begin(), pipes.end(), *cut);
                // A break pipe inside the run ends the section there, on its own side of it.
                if (at != pipes.begin() && at + 1 != pipes.end()) {
                    const auto own = std::find(pipes.begin(), pipes.end(), drawn.pipe);
                    // In a run a, b, c, d with break c, a section drawn on a keeps a and b, while
                    // one drawn on d keeps c and d. The break pipe thus belongs to the part behind
                    // it.
                    if (own < at)
                        pipes.erase(at, pipes.end());
                    else
                        pipes.erase(pipes.begin(), at);
                }
                // A break is used up by the first run that contains it, even when it stood at an
                // end and cut nothing.
                chainIds.erase(cut);
            }
        }
        // emplace does not overwrite, so a pipe that an earlier section has claimed stays with
        // that section.
        for (const ObjectId& pipe : pipes)
            sectionOfPipe.emplace(pipe, s);
        // The section's records go onto every pipe of its run.
        drawn.section.drawnIds.ids = pipes;
        runs[s] = pipes;
    }
    colourSections();

    const int trade = document->getTrade();
    const char* letters = trade == CSgFiler::kHeating    ? "HZ"
                          : trade == CSgFiler::kGas      ? "GAS"
                          : trade == CSgFiler::kSewerage ? "AW"
                                                         : "TW";
    CString application;
    // The letters give both the application name and the settings key; for heating these are
    // "TVX_HZ_BT" and "HZ_LABEL_TS_TOLER".
    application.Format("TVX_%s_BT", letters);
    CString key;
    key.Format("%s_LABEL_TS_TOLER", letters);
    double toleranceMetres = 0.2;
    if (TARVEXVARS* store = plantools::app::settingsStore())
        toleranceMetres = store->getDouble(key, 0, 0.2);
    // The default of 0.2 gives a limit of 200 * unit. A pipe of exactly that length no longer
    // counts as short.
    const double limit = toleranceMetres * 1000 * unit;
    for (std::size_t s = 0; s < drawnSections.size(); ++s) {
        const std::vector<ObjectId>& pipes = runs[s];
        // Skips single pipes as well as sections merged away above, whose run is empty.
        if (pipes.size() < 2)
            continue;
        bool searched = false;
        for (const ObjectId& pipe : pipes) {
            tLineSeg line;
            if (!line.Read(pipe) || line.m_start.distanceTo(line.m_end) >= limit)
                continue;
            // A short piece is counted only when its run carries the record somewhere.
            if (!searched) {
                // The whole run is searched once, at its first short piece, and before this loop
                // has marked a pipe of it. If no pipe carries the record, the break leaves the run
                // altogether.
                searched = true;
                if (std::none_of(pipes.begin(), pipes.end(),
                                 [&](const ObjectId& p) { return hasAppXData(p, application); }))
                    break;
            }
            if (!hasAppXData(pipe, application))
                writeTinyComponentValue(drawnSections[s].medium, pipe);
        }
    }
    for (const tDrawnSection& drawn : drawnSections)
        writeSectionXData(drawn.medium, drawn.section);
}
