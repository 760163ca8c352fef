// LEGENDE: title, one row per symbol block used in model space and one per medium of the trade
// with layers in the drawing; for slot planning the prepared legend drawing.
#include "plantools/drafting/commands/Legend.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drafting/commands/DraftingSettings.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Draws a legend at a picked corner and gathers what it drew into one group. legendeCommand asks
// for the trade and the corner, works out scale, layer and text look, and draws the title. For a
// trade, collectSymbolRows then measures the blocks found in model space, layoutLegendRows turns
// those measurements into positions, and drawMediumRows continues below them with sample lines.
// For slot planning a prepared drawing is inserted instead. The new ids collect in one member
// list, which in model space must be moved from the user's system into the world once, after
// layout and before grouping.
struct tBlockData {
    CString text;
    host::geom::Scale3d scale;
    Vector3d normal = Vector3d::kZAxis;
    Extents3d extents;
    ObjectId block;
};

// What every legend text shares: the current style's slant and width, colour and line weight.
struct TextLook {
    ObjectId style;
    double oblique = 0.0;
    double widthFactor = 1.0;
    // The title and the rows differ in colour and line weight: legendeCommand sets them on a copy
    // for the title and on the shared look for the rows.
    int colour = 7;
    int lineWeight = 0;
};

// Appends the entity to model space, or to paper space when the legend goes there.
ObjectId appendTo(host::db::Database& db, bool paper, std::unique_ptr<host::db::Entity> entity)
{
    entity->setDatabaseDefaults(db);
    // The space is opened anew for each entity and let go when this function returns, so it is not
    // held open while the caller goes on to insert blocks into the same space.
    ObjectPtr<host::db::BlockTableRecord> space(paper ? db.paperSpaceId() : db.modelSpaceId(),
                                                OpenMode::ForWrite);
    if (!space)
        return {};
    auto added = space->appendEntity(std::move(entity));
    // A null id stands for an entity that could not be added. It still lands in the caller's
    // member list, where the move into the world passes over ids that do not open.
    return added ? *added : ObjectId();
}

// `at` is the left end of the base line, so callers that want the text centred on a row pass a y
// that is half the text height lower.
ObjectId addText(host::db::Database& db, bool paper, const Point3d& at, const CString& text,
                 double height, const TextLook& look)
{
    auto made = std::make_unique<host::db::Text>(at, text.str(), height);
    made->setRotation(0.0);
    made->setNormal(Vector3d::kZAxis);
    made->setTextStyle(look.style);
    made->setOblique(look.oblique);
    made->setWidthFactor(look.widthFactor);
    made->setColorIndex(look.colour);
    (void)made->setLineWeight(look.lineWeight);
    return appendTo(db, paper, std::move(made));
}

CString dataText(const CString& text)
{
    return basekit::CTranslationManager::GetInstance().GetDataText(
        text, plantools::app::translationModule());
}

// The symbol rows: each block used in model space once, in the order first met, when a symbol
// of the trade or the user's names it (or, for the sanitary trade, when the reference carries a
// display name of its own).
std::vector<tBlockData> collectSymbolRows(host::db::Database& db, TARVEXVARS& store,
                                          const CString& tradeLetter, double t, double f)
{
    // Both calls fill the same map, so a row's name may come from the chosen trade's symbols or
    // from the user's. The nodes are only pointed to, not copied.
    std::map<CString, const basekit::CNode*> symbols;
    const CSymbolFileManager& files = CSymbolFileManager::GetInstance();
    files.GetSymbolsForTrade(tradeLetter, symbols);
    files.GetSymbolsForTrade("USER", symbols);

    std::vector<tBlockData> rows;
    std::set<CString> seen;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    if (!space)
        return rows;
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        CString name(reference->blockName());
        // Names are compared in upper case, so references that differ only in the case of the
        // block name share one row, and the lookup in `symbols` uses the same form.
        name.MakeUpper();
        // The insert reports false for a name already met. Only the first reference of a name is
        // looked at, and its scale and extents stand for the symbol in the legend.
        if (!seen.insert(name).second)
            continue;
        CString text;
        if (auto symbol = symbols.find(name); symbol != symbols.end()) {
            text = dataText(CSymbolFile::GetSymbolValue(nullptr, symbol->second, "DisplayName"));
        } else if (tradeLetter == "S") {
            // The display name is read from the reference itself, by its id. Without one there is
            // nothing to write beside the symbol, so it gets no row.
            text = store.getString("DisplayName", 4, CString(), id);
            if (text.IsEmpty())
                continue;
        } else {
            continue;
        }
        // Measured in the reference's own axes, from the reference's plane to the XY plane,
        // turned back by its rotation, at the legend's scale: relative to its insertion point
        // and unrotated. A world box turned back would grow with the symbol's rotation, so a
        // symbol placed in a turned user system would get a taller row than the same one
        // placed square to the world.
        auto extents = reference->geomExtentsBestFit(
            host::geom::Matrix3d::scaling(t * f) *
            host::geom::Matrix3d::rotation(-reference->rotation(), Vector3d::kZAxis) *
            host::geom::Matrix3d::worldToPlane(reference->normal()) *
            host::geom::Matrix3d::translation(Point3d::kOrigin - reference->position()));
        // Without extents the row height could not be worked out, so the reference is left out.
        if (!extents)
            continue;
        tBlockData row;
        row.text = text;
        const host::geom::Scale3d s = reference->scaleFactors();
        // The same factor f * t went into the extents above. Both must change together, or the
        // inserted symbol would no longer fit the box its row was laid out for.
        row.scale = {s.sx * f * t, s.sy * f * t, s.sz * f * t};
        // The id of the block definition is kept, so the legend inserts the very block the drawing
        // uses, without looking for it by name. The normal stays at the Z axis, since the legend
        // lies flat in its plane.
        row.block = reference->blockTableRecord();
        row.extents = *extents;
        rows.push_back(row);
    }
    return rows;
}

void drawMediumRows(host::db::Database& db, bool paper, const CString& tradeLetter,
                    const Point3d& corner, double s, double textHeight, const TextLook& look,
                    TARVEXVARS& store, std::vector<ObjectId>& members, double& y)
{
    // `y` comes in as the height of the first row and is moved down by `v` for each medium drawn;
    // skipped media take no room. Each drawn row adds two ids to `members`, the line and its text.
    const double h = draftingSetting(store, "LEGENDE_ABSTANDHOR", 10.0) * s;
    const double v = draftingSetting(store, "LEGENDE_ABSTANDVER", 10.0) * s;
    std::vector<CString> deactivated;
    // If the trade is not found, the list stays empty and no medium counts as deactivated.
    if (auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(tradeLetter, &db))
        deactivated = trade->deactivatedMedia;
    const auto off = [&deactivated](const CString& key) {
        return std::any_of(deactivated.begin(), deactivated.end(),
                           [&key](const CString& d) { return d.CompareNoCase(key) == 0; });
    };
    for (const tvxMediumRecord& medium : tvxMedienManager::instance().getAll(&db)) {
        const CString& key = medium.getDictkuerzel();
        if (off(key) || key == frame3d::kNoMedium || key == "OB")
            continue;
        // Only the medium part of the pattern is filled in, so the search asks for layers by
        // medium alone. A medium that no layer matches gets no row.
        frame3d::LayerNameParts pattern;
        frame3d::partOf(pattern, frame3d::LayerPart::Medium) = key;
        if (tvxFrameworkManager::instance().getAllMatchingLayers(pattern, &db).empty())
            continue;
        // On the plane of the corner picked.
        auto line = std::make_unique<host::db::Line>(Point3d(corner.x - h / 2, y, corner.z),
                                                     Point3d(corner.x + h / 2, y, corner.z));
        line->setColorIndex(medium.colour);
        (void)line->setLineWeight(medium.lineweight);
        // A linetype the drawing lacks is not an error: the row is still drawn, with the linetype
        // the line already has.
        if (ObjectId linetype = db.findLinetype(medium.linetype.str()); !linetype.isNull())
            line->setLinetype(linetype);
        members.push_back(appendTo(db, paper, std::move(line)));
        members.push_back(addText(db, paper, Point3d(corner.x + h, y - textHeight / 2, corner.z),
                                  medium.getBezeichnung(), textHeight, look));
        y -= v;
    }
}

} // namespace

// Half the row height is taken off before placing and half after, so each symbol sits in the
// middle of its row. With a spacing of 10, a corner at y = 0 and symbols 4 and 30 high, the first
// is centred at -5 and its row ends at -10. The second is higher than the spacing, so 2 more are
// left free; it is centred at -27 and `end` becomes -42.
std::vector<LegendRowPlace> layoutLegendRows(const std::vector<Extents3d>& extents,
                                             const Point3d& corner, double rowSpacing,
                                             double textSpacing, double textHeight, double& end)
{
    std::vector<LegendRowPlace> places;
    double y = corner.y;
    for (std::size_t i = 0; i < extents.size(); ++i) {
        const Point3d lo = extents[i].minPoint(), hi = extents[i].maxPoint();
        const double half = std::max(rowSpacing, hi.y - lo.y) / 2;
        y -= half;
        const Point3d centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
        LegendRowPlace place;
        // Extents are relative to the insertion point, which need not be the symbol's middle. A
        // box from (0, 0) to (4, 2) has its centre at (2, 1), so the block is inserted 2 left of
        // and 1 below the point where its centre shall lie.
        place.symbol = Point3d(corner.x, y, corner.z) - (centre - Point3d::kOrigin);
        place.text =
            Point3d(corner.x + textSpacing + (hi.x - lo.x) / 2, y - textHeight / 2, corner.z);
        places.push_back(place);
        y -= half;
        // The extra room belongs before a high row, so it depends on the next symbol and is not
        // added after the last one.
        if (i + 1 < extents.size()) {
            const double next = extents[i + 1].maxPoint().y - extents[i + 1].minPoint().y;
            if (rowSpacing <= next)
                y -= rowSpacing / 5;
        }
    }
    // With no symbols the loop does not run and `end` is the corner's y, so the caller can go on
    // from it without a special case.
    end = y;
    return places;
}

// The prepared legend drawing of slot planning: its file when it holds something to insert;
// else none, and `why` names the file and what is wrong with it.
std::optional<std::filesystem::path> slotLegendFile(const CString& name, CString& why)
{
    const auto found = host::dxf::findBlockFile(name.str(), {});
    if (!found) {
        why.Format(translate("Der Legendenblock %s fehlt.").GetString(), name.GetString());
        return std::nullopt;
    }
    auto read = host::dxf::readBlockFile(*found);
    if (!read) {
        why.Format(translate("Der Legendenblock %s kann nicht gelesen werden: %s").GetString(),
                   found->string().c_str(), read.error().message.c_str());
        return std::nullopt;
    }
    // `model` points into the database held by `read`. Being declared later it is released first,
    // while that database still exists.
    ObjectPtr<host::db::BlockTableRecord> model((*read)->modelSpaceId());
    if (!model || model->entityIds().empty()) {
        why.Format(translate("Der Legendenblock %s ist leer.").GetString(),
                   found->string().c_str());
        return std::nullopt;
    }
    return found;
}

// The order matters: all questions are asked, and the slot planning file is tested, before
// anything in the drawing changes. Only then come the undo group, the current layer, the title and
// the rows. Each early return above the undo group leaves the drawing as it was.
void legendeCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* store = plantools::app::settingsStore();
    const plantools::app::CApp* app = plantools::app::application();
    if (!db || !store)
        return;

    TvxKeyWordManager keywords;
    keywords.init(translate("\nHeizung/Lüftung/SAnitär/ELektro/Architektur/Gas/Kälte/Brandschutz/"
                            "EIgene/SChlitzplanung: |CMD|<Heizung|Heizung><Lüftung|Lüftung>"
                            "<SAnitär|SAnitär><ELektro|ELektro><Architektur|Architektur>"
                            "<Gas|Gas><Kälte|Kälte><Brandschutz|Brandschutz><EIgene|EIgene>"
                            "<SChlitzplanung|SChlitzplanung>"));
    // With this flag an empty Enter is not taken as an answer, so a keyword must be chosen or the
    // command cancelled.
    ed.initGet(host::editor::kNoNull, keywords.getKeyWordList().str());
    auto chosen = ed.getKword(keywords.getPrompt().str());
    if (!chosen.ok())
        return;
    // The user types the keyword in the language of the prompt; the comparisons below work on the
    // internal word, which does not depend on it.
    const CString answer = keywords.getInternalKeyWord(CString(chosen.value));
    if (answer.IsEmpty())
        return;
    auto cornerPick = ed.getPoint(translate("\nlinke obere Ecke: ").str());
    if (!cornerPick.ok())
        return;
    // TILEMODE is 0 while a layout sheet is active. If it cannot be read, the name of the current
    // layout decides.
    const std::optional<int> tilemode = ed.sysVars().getInt("TILEMODE");
    const bool paper =
        tilemode ? *tilemode == 0 : host::db::currentLayoutName(*db) != std::string("Model");
    // In model space the legend is laid out in the user's system, from the corner as the user
    // gave it, and then put where that system lies in the world: its rows run along the user's
    // axes, as what the user draws there. A sheet is laid out in its own coordinates.
    const Point3d corner = paper ? ed.ucsToWorld(cornerPick.value) : cornerPick.value;
    const host::geom::Matrix3d toWorld = paper ? host::geom::Matrix3d() : ed.ucs();
    const auto intoWorld = [&toWorld, paper](const std::vector<ObjectId>& laidOut) {
        if (paper)
            return;
        for (const ObjectId id : laidOut)
            if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
                (void)entity->transformBy(toWorld);
    };
    const bool slots = answer == "SChlitzplanung";
    // Slot planning draws its title over the prepared legend: without it there is no legend.
    std::optional<std::filesystem::path> slotLegend;
    if (slots) {
        CString why;
        slotLegend = slotLegendFile(
            CLocalizer::GetLocalizedFile((app ? app->getStandardDataFolder() : CString()) +
                                         "Tools\\SLegende.dwg"),
            why);
        if (!slotLegend) {
            ed.failCommand(why.str());
            return;
        }
    }

    const double scale = draftingSetting(*store, "MASSSTAB", 1.0);
    const double unit = draftingSetting(*store, "ZEICHNUNGSEINHEIT", 1.0);
    // Legend sizes are set as they shall measure on the sheet. In model space they are multiplied
    // up: a row height of 2.5 at a scale of 50 and a unit of 1 gives texts 125 high, while on a
    // sheet it stays 2.5.
    const double s = paper ? 1.0 : scale * unit;

    plantools::app::UndoGroupGuard undo;
    GETSETVAR currentLayer("CLAYER", host::db::RTSTR);
    const CString legendLayer =
        FrameworkHelpers::GetLayerNameFor(CString(), "@LEGENDE", "$OHNE$", true, db);
    // Set before the first entity is appended, because setDatabaseDefaults gives new entities the
    // current layer.
    if (!legendLayer.IsEmpty())
        currentLayer.set(legendLayer);

    // The first letter serves as the trade's key, so "SAnitär" becomes "S", which
    // collectSymbolRows tests for. For "EIgene" it is replaced below by the key of the active
    // trade, if there is one.
    CString letter = answer.Left(1);
    CString title;
    if (slots) {
        title.Format("%s %s", translate("Legende").GetString(),
                     translate("Schlitzplanung").GetString());
    } else {
        std::optional<tvxGewerkRecord> trade;
        if (answer == "EIgene") {
            trade = tvxGewerkeManager::instance().getActSelection(db);
            if (trade)
                letter = trade->getDictkuerzel();
        } else {
            trade = tvxGewerkeManager::instance().getAtDictkuerzel(letter, db);
        }
        title.Format("%s %s", translate("Legende").GetString(),
                     trade ? trade->getBezeichnung().GetString() : "");
    }

    TextLook look;
    look.style = db->textstyle();
    // If the style cannot be opened, the look keeps its defaults: no slant and a width factor of
    // 1.
    if (ObjectPtr<host::db::TextStyleTableRecord> style(look.style); style) {
        look.oblique = style->obliquingAngle();
        look.widthFactor = style->xScale();
    }
    std::vector<ObjectId> members;
    const double titleHeight = draftingSetting(*store, "LEGENDE_HOEHETITEL", 5.0);
    {
        TextLook titleLook = look;
        titleLook.colour = store->getInt("LEGENDE_COLTITEL", 2, 7);
        // The line weight follows the height on the sheet, before multiplication by `s`, since
        // line weights do not grow with the drawing scale.
        titleLook.lineWeight = plantools::app::roundUpToLineWeight(titleHeight);
        members.push_back(addText(*db, paper, corner, title, titleHeight * s, titleLook));
    }
    const double rowHeight = draftingSetting(*store, "LEGENDE_HOEHEZEILE", 2.5);
    look.colour = store->getInt("LEGENDE_COLZEILE", 2, 7);
    look.lineWeight = plantools::app::roundUpToLineWeight(rowHeight);
    const double v = draftingSetting(*store, "LEGENDE_ABSTANDVER", 10.0) * s;
    double y = corner.y - v;

    if (slots) {
        // With ATTREQ at 0 INSERT takes attribute defaults instead of asking for them. A further
        // question would use up the fixed list of answers given below.
        GETSETVAR cmdEcho("CMDECHO", host::db::RTSHORT);
        GETSETVAR attReq("ATTREQ", host::db::RTSHORT);
        cmdEcho.set(0);
        attReq.set(0);
        if (const auto& found = slotLegend) {
            if (paper) {
                members.push_back(TarvexInsert(CString(found->string()), corner, 0.0, {s, s, s},
                                               Vector3d::kZAxis, CString(), "*Paper_Space"));
            } else {
                // The title, laid out in the user's system, goes into the world; the prepared
                // legend is placed by INSERT at the corner as the user gave it.
                intoWorld(members);
                const std::string factor = host::editor::Editor::formatReal(s);
                // The answers follow INSERT's own prompts: file, insertion point, X factor, Y
                // factor, rotation.
                const auto status = ed.commandS({{"._INSERT", {}},
                                                 {found->string(), {}},
                                                 {host::editor::Editor::formatPoint(corner), {}},
                                                 {factor, {}},
                                                 {factor, {}},
                                                 {"0", {}}});
                ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
                // INSERT hands back no id, so the last entity of model space is taken as the new
                // reference. That holds only after a normal end, and back() needs a list that is
                // not empty.
                if (status == host::editor::PromptStatus::Normal && space &&
                    !space->entityIds().empty())
                    members.push_back(space->entityIds().back());
            }
        }
        (void)CreateGroup(members, "*", db);
        return;
    }

    // Symbol rows, in the print language.
    basekit::CTranslationManager& translations = basekit::CTranslationManager::GetInstance();
    // The display names are translated while the rows are collected, so the language needs to be
    // switched only around that call. It must be reset afterwards, or later texts would come out
    // in the print language.
    translations.SetLanguage(translations.GetActualPrintLanguage());
    // The measured references have model size. For a sheet they are brought down by the scale: at
    // 1 to 50 with a unit of 1, `t` is 0.02 and a symbol 100 wide becomes 2 wide.
    const double t = paper ? 1.0 / (scale * unit) : 1.0;
    const double f = draftingSetting(*store, "LEGENDE_SYMBOLFAKTOR", 1.0);
    const std::vector<tBlockData> rows = collectSymbolRows(*db, *store, letter, t, f);
    translations.ResetLanguage();

    const double h = draftingSetting(*store, "LEGENDE_ABSTANDHOR", 10.0) * s;
    const double textHeight = rowHeight * s;
    std::vector<Extents3d> extents;
    for (const tBlockData& row : rows)
        extents.push_back(row.extents);
    double end = y;
    const auto places =
        layoutLegendRows(extents, Point3d(corner.x, y, corner.z), v, h, textHeight, end);
    // `rows`, `extents` and `places` run in step, one entry per symbol, so one index serves all
    // three.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        members.push_back(TarvexInsert(rows[i].block, places[i].symbol, 0.0, rows[i].scale,
                                       rows[i].normal, CString(),
                                       paper ? "*Paper_Space" : "*Model_Space"));
        members.push_back(addText(*db, paper, places[i].text, rows[i].text, textHeight, look));
    }
    // One more spacing separates the last symbol from the first medium line, whose row is given by
    // its middle.
    y = end - v;
    drawMediumRows(*db, paper, letter, corner, s, textHeight, look, *store, members, y);
    // Moved once, after the last row: the layout above works in the user's coordinates, and a
    // second call would apply the transformation twice.
    intoWorld(members);
    (void)CreateGroup(members, "*", db);
}

} // namespace plantools::drafting
