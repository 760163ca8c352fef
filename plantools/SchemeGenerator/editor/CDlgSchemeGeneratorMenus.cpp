// The context menus of the scheme generator's canvas: the storey menu of a strand cell, the strand
// menu of a strand button and the symbol menu of a symbol cell, with what their entries do.
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldSanitary.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/editor/CDlgSgCopy.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSection.h"
#include "plantools/SchemeGenerator/editor/CDlgSgStoreyOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgStrangOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbolProps.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/CFbhVerteiler.h"
#include "platform/basekit/CDlgInput.h"
#include "platform/basekit/CDlgInputText.h"
#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using plantools::app::translate;

namespace {

// Image numbers handed to AddMenuItem. An arrow shows where things go: mirroring the left side of
// a storey carries the right arrow, moving a strand to the left carries the left one.
constexpr UINT kImageArrowRight = 2000;
constexpr UINT kImageArrowLeft = 2001;
constexpr UINT kImageCopy = 2013;
constexpr UINT kImageRemove = 2014;

// The design temperatures of the flat station (the first found) below the manifold's slot on its
// side, in degrees Celsius: its heating data keep them in Kelvin. Left as they are when the side
// has no such station or the station names no temperatures above 0 K.
void sgMenuStationTemperatures(SG::tStrangSide& side, int slot, double& flow, double& back)
{
    for (SG::tSymbol& station : side.symbols) {
        if (!station.isType(SG::eFlatStation) || station.slot >= slot)
            continue;
        // The tree returned by ReadFromString belongs to this function, so the unique_ptr frees it
        // on each way out, and a null tree ends at the same return as a tree without the heating
        // node.
        std::unique_ptr<basekit::CNode> tree(
            basekit::CNode::ReadFromString(station.getWaterHeaterText()));
        const basekit::CNode* heating = tree ? tree->GetChild(CString("HzEed")) : nullptr;
        // Returning instead of going on to the next station is deliberate: the first station below
        // the slot decides, even when it has no heating data. The caller's values, which are the
        // strand's temperatures, then stay in force.
        if (!heating)
            return;
        const double kelvinFlow = heating->GetDoubleLeafValue(nullptr, "auslTemp_K_VL");
        const double kelvinBack = heating->GetDoubleLeafValue(nullptr, "auslTemp_K_RL");
        // Both values must be present before either is taken, so flow and return come from the
        // same source. For example, 328.15 K and 318.15 K give 55 and 45 degrees, while 328.15 K
        // with a missing return value changes nothing.
        if (kelvinFlow > 0 && kelvinBack > 0) {
            flow = kelvinFlow - 273.15;
            back = kelvinBack - 273.15;
        }
        return;
    }
}

// Both arguments travel as plain ints because the menu code works with the numbers 8 and 16 and
// with the mediaMask of the symbol properties. The casts only give them the enum type that
// matchPipeType takes.
bool sgMenuHasMedium(int mask, int medium)
{
    return matchPipeType(static_cast<ConnTypes::EPipeType>(mask),
                         static_cast<ConnTypes::EPipeType>(medium), false);
}

// The display name of a block from the symbol files; empty when they do not know the block.
CString sgMenuKnownDisplayName(const CString& block)
{
    // The lookup comes first so that an unknown block yields an empty name, which the storey menu
    // uses to leave the entry out altogether.
    if (!planlib::CSymbolFileManager::GetInstance().LookupSymbol(block))
        return CString();
    return SgCellTexts::displayName(block);
}

// Searches for the part anywhere in the key, not just at its start, and is case-sensitive. It lets
// the check mark code ask what kind of entries were added without repeating the conditions under
// which they were. A new key that happens to contain "ConnMode", "LoopMode" or "ManifoldSection_"
// would be caught too.
bool sgMenuHoldsKey(const basekit::CDynContextMenu& menu, const char* part)
{
    for (const auto& item : menu.items())
        if (!item.separator && item.key.Find(part) >= 0)
            return true;
    return false;
}

} // namespace

// The clipboard for a single symbol. Being static inside the function, it is shared by all
// instances of the dialog and outlives each of them, whereas m_clipboardPositions, its counterpart
// for several symbols, belongs to one dialog.
SG::tSymbol& CDlgSchemeGenerator::copiedSymbol()
{
    static SG::tSymbol symbol;
    return symbol;
}

// ---- Storey menu ----

bool CDlgSchemeGenerator::buildStoreyMenu(basekit::CDynContextMenu& menu, int row)
{
    // Fills the menu for the current strand and the storey shown in the given row, and returns
    // false when there is nothing to show. The strand index must be checked first, since it is -1
    // when the scheme has no strands.
    const int j = m_currentStrand;
    if (j < 0 || j >= m_document->getStrangCount())
        return false;
    // Rows count from the first visible storey. With m_firstStorey at 3, row 2 is storey 5; if the
    // document has just five storeys, 0 to 4, this is the free cell past the last one and gets the
    // short menu below.
    const int s = row + m_firstStorey;
    const bool sanitary = m_document->getTrade() == CSgFiler::kSanitary;
    const bool sewerage = m_document->getTrade() == CSgFiler::kSewerage;
    // Past the last storey there is no cell content to copy, clear or mirror. What remains is
    // inserting a storey and, for sanitary schemes, choosing the block that ends the strand.
    if (s >= m_document->getStoreyCount()) {
        menu.AddMenuItem("InsertStorey", translate("Geschoss einfügen"), 0, 1);
        if (sanitary) {
            menu.AddSeparator(1);
            menu.AddMenuItem("NoVent", translate("keine Rohrbelüftung"), 0, 1);
            for (const char* block : {"S_471", "S_472"}) {
                const CString name = sgMenuKnownDisplayName(block);
                if (!name.IsEmpty())
                    menu.AddMenuItem(TvxKeyWordManager::EncodeKeyWord(block), name, 0, 1);
            }
        }
        // Check marks are set only after InitMenu has succeeded; the same order holds in the other
        // menus here.
        if (!menu.InitMenu(this, 0))
            return false;
        // An empty VentBlockName means that the strand has none, so the tick goes to "NoVent".
        // Otherwise the block name must be encoded exactly as it was when its entry was added, or
        // the key would not match.
        const CString& vent = m_document->strangData(j).VentBlockName;
        menu.setMenuItemState(vent.IsEmpty() ? CString("NoVent")
                                             : TvxKeyWordManager::EncodeKeyWord(vent),
                              basekit::CDynContextMenu::kChecked, 0);
        return true;
    }
    if (sanitary) {
        menu.AddMenuItem("8", translate("@Strang@Kaltwasser"), 0, 1);
        menu.AddMenuItem("16", translate("@Strang@Warmwasser"), 0, 1);
        menu.AddMenuItem("32", translate("@Strang@Zirkulation"), 0, 1);
    }
    menu.AddSeparator(1);
    menu.AddMenuItem("InsertStorey", translate("Geschoss einfügen"), 0, 1);
    menu.AddMenuItem("RemoveStorey", translate("Geschoss entfernen"), kImageRemove, 1);
    menu.AddMenuItem("CopyStorey", translate("Geschossinhalt kopieren..."), kImageCopy, 1);
    menu.AddMenuItem("RemoveSymbols", translate("Geschossinhalt löschen"), 0, 1);
    // Side 0 is the left one and side 1 the right one. A side without symbols gets no mirror
    // entry, as there would be nothing to mirror.
    const SG::tStrang& cell = m_document->getStrang(s, j);
    if (cell.sides[0].symbols.GetSize() > 0)
        menu.AddMenuItem("MirrorLeftSide", translate("Linke Geschossseite spiegeln"),
                         kImageArrowRight, 1);
    if (cell.sides[1].symbols.GetSize() > 0)
        menu.AddMenuItem("MirrorRightSide", translate("Rechte Geschossseite spiegeln"),
                         kImageArrowLeft, 1);
    if (!sewerage)
        menu.AddMenuItem("StoreyOptions", translate("Geschossoptionen..."), 0, 1);
    menu.AddSeparator(1);
    if (!sewerage)
        menu.AddMenuItem("StrangOptions", translate("Strangoptionen..."), 0, 1);
    menu.AddMenuItem("CopyStrang", translate("Strang kopieren..."), 0, 1);
    menu.AddMenuItem("RemoveStrang", translate("Strang entfernen"), 0, 1);
    if (!menu.InitMenu(this, 0))
        return false;
    if (sanitary) {
        // MaxPipeType is a level, not a set of independent flags: each medium up to the level is
        // ticked. A level of 16 ticks the entries 8 and 16 but not 32.
        const int level = m_document->strangData(j).MaxPipeType;
        for (int medium : {8, 16, 32})
            if (level >= medium) {
                CString key;
                key.Format("%d", medium);
                menu.setMenuItemState(key, basekit::CDynContextMenu::kChecked, 0);
            }
    }
    return true;
}

namespace {

// What the strand options dialog of the trade answers; false for sewerage, which has none.
bool sgMenuRunStrangOptions(CSgFiler& document, int strand, CWnd* parent, INT_PTR& result)
{
    // The result is written only in the cases that return true, so a caller must give it a value
    // beforehand or look at the return value first. The sanitary dialog works on the document and
    // the strand index, the other two on the strand's data directly.
    switch (document.getTrade()) {
    case CSgFiler::kSanitary: {
        CDlgSgStrangOptionsSanitary dialog(&document, strand, parent);
        result = dialog.DoModal();
        return true;
    }
    case CSgFiler::kHeating: {
        CDlgSgStrangOptionsHeating dialog(&document.getStrangData(strand), parent);
        result = dialog.DoModal();
        return true;
    }
    case CSgFiler::kGas: {
        CDlgSgStrangOptionsGas dialog(&document.getStrangData(strand), parent);
        result = dialog.DoModal();
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Shows the storey menu and carries out the chosen entry. Apart from the strand commands, which go
// on to runStrangCommand, the work is done here, on the storey of the row and the current strand.
void CDlgSchemeGenerator::showStoreyMenu(int row)
{
    basekit::CDynContextMenu menu(true);
    if (!buildStoreyMenu(menu, row))
        return;
    int checkColumn = 0;
    const CString key = trackMenu(menu, 1, checkColumn);
    const int s = row + m_firstStorey;
    const int j = m_currentStrand;
    if (key.IsEmpty() || key == "CloseMenu")
        return;
    // The limit is tested before the snapshot, so a refused insertion leaves no trace in the
    // document or in the record of changes.
    if (key == "InsertStorey" && m_document->getStoreyCount() >= CSgFiler::kMostStoreys) {
        SgDialogs::schemeFull(true);
        return;
    }
    // The snapshot has to precede the first change to the document, and commitChange follows once
    // a change has been made. A dialog that is cancelled without effect leaves without the commit.
    snapshotBefore();
    // This branch must come before the rest, which uses s as the index of an existing storey.
    if (s >= m_document->getStoreyCount()) {
        if (key == "InsertStorey") {
            m_document->insertStorey(s);
            updateVScrollRange();
            refreshStrangCells();
        } else {
            // Apart from "InsertStorey" the short menu offers just the end of the strand, so the
            // key itself is stored as the block name and "NoVent" becomes the empty name. Only the
            // strand column has to be painted again.
            m_document->getStrangData(j).VentBlockName = key == "NoVent" ? CString() : key;
            paintStrandColumn();
        }
        commitChange();
        return;
    }
    // Gives the storeys from the given index upwards the default names for their position, since
    // inserting or removing a storey shifts the indices behind it. Existing names and layer keys
    // are replaced. Inserting at 2 into five storeys renames 3 to 5 and leaves the new storey as
    // insertStorey made it; removing 2 from five renames 2 and 3, because the old storey 3 has
    // moved to index 2.
    const auto renameFrom = [this](int from) {
        for (int i = from; i < m_document->getStoreyCount(); ++i) {
            SG::tStorey& storey = m_document->getStorey(i);
            CString shortName;
            m_document->getDefaultStoreyNames(i, storey.Name, shortName);
            storey.LayerKey = shortName;
        }
    };
    // There may be no button for the cell, which is why the pointer is tested before each use.
    CSgSymbolButton* strandCell = buttonAt(row, m_strandColumn);
    if (key == "InsertStorey") {
        m_document->insertStorey(s);
        renameFrom(s + 1);
        updateVScrollRange();
        refreshStrangCells();
        commitChange();
    } else if (key == "CopyStorey") {
        if (strandCell)
            strandCell->WaitForModalDialog(1, 100);
        CDlgSgCopyStorey dialog(m_document, this);
        dialog.setSource(s, j);
        if (dialog.DoModal() == IDOK) {
            updateVScrollRange();
            refreshStrangCells();
            commitChange();
        }
    } else if (key == "RemoveStorey") {
        // The selection holds positions with storey indices. They would point to other storeys, or
        // past the end, once the storey is gone, so the selection is dropped first.
        clearSelection();
        m_document->removeStorey(s);
        renameFrom(s);
        updateVScrollRange();
        refreshStrangCells();
        commitChange();
    } else if (key == "RemoveSymbols") {
        m_document->clearStrang(s, j);
        refreshStrangCells();
        commitChange();
    } else if (key == "MirrorLeftSide" || key == "MirrorRightSide") {
        m_document->mirrorSide(s, j, key == "MirrorLeftSide" ? 0 : 1);
        commitChange();
        refreshStrangCells();
    } else if (key == "StoreyOptions") {
        if (strandCell)
            strandCell->WaitForModalDialog(1, 100);
        CDlgSgStoreyOptions dialog(m_document, this);
        // Storey and strand are enough for this dialog; the two -1 say that no particular side and
        // slot are meant.
        dialog.setPosition(SG::tSymbolPos(s, j, -1, -1));
        // A transfer to other strands or storeys is a change of its own, kept after Cancel too.
        if (dialog.DoModal() == IDOK || dialog.transferred()) {
            commitChange();
            refreshStrangCells();
        }
    } else if (key == "StrangOptions" || key == "CopyStrang" || key == "RemoveStrang") {
        runStrangCommand(key, j);
    } else if (key == "8" || key == "16" || key == "32") {
        const int v = std::atoi(key.GetString());
        // A reference into the strand's data, so the assignments below change the document
        // directly.
        std::int32_t& level = m_document->getStrangData(j).MaxPipeType;
        // Choosing a medium above the level raises the level to it, which brings in the media
        // below as well. Choosing one already included lowers the level: 32 falls to 16, while 16
        // and 8 both end at 8. With level 32, a click on 16 therefore leaves 8 alone, and the
        // lowest medium cannot be switched off here.
        if (level < v)
            level = v;
        else
            level = v == 32 ? 16 : 8;
        refreshStrangCells();
        commitChange();
    }
}

// Runs the strand commands that the storey menu and the strand menu have in common. Both callers
// take the snapshot beforehand, so this method only commits; calling it from elsewhere requires a
// snapshotBefore first.
void CDlgSchemeGenerator::runStrangCommand(const CString& key, int strand)
{
    if (key == "RemoveStrang") {
        m_document->removeStrang(strand);
        // Keeps the current strand inside the new range. With three strands and the last one, 2,
        // current, a removal leaves two and the index becomes 1. Removing the only strand gives
        // -1, the value the storey menu rejects.
        if (m_currentStrand >= m_document->getStrangCount())
            m_currentStrand = m_document->getStrangCount() - 1;
        // The settings store the current strand with the document and must follow each change of
        // m_currentStrand.
        m_document->settings.ActualStrangInd = m_currentStrand;
        // Without strands there is nothing to rebuild the view from, so it is reset instead.
        if (m_document->getStrangCount() > 0)
            rebuildStrangView();
        else
            resetStrangView();
        layoutStrangBar();
        commitChange();
        return;
    }
    // Starts as cancelled, so that nothing is refreshed or committed unless one of the dialogs
    // really returns IDOK.
    INT_PTR result = IDCANCEL;
    if (key == "StrangOptions") {
        if (!sgMenuRunStrangOptions(*m_document, strand, this, result))
            return;
    } else {
        CDlgSgCopyStrang dialog(m_document, this);
        dialog.setSource(strand);
        result = dialog.DoModal();
    }
    if (result != IDOK)
        return;
    refreshStrangCells();
    layoutStrangBar();
    commitChange();
}

// ---- Strand menu ----

bool CDlgSchemeGenerator::buildStrangMenu(basekit::CDynContextMenu& menu, int strand)
{
    const int count = m_document->getStrangCount();
    if (strand < 0 || strand >= count)
        return false;
    if (m_document->getTrade() != CSgFiler::kSewerage)
        menu.AddMenuItem("StrangOptions", translate("Strangoptionen..."), 0, 1);
    menu.AddMenuItem("CopyStrang", translate("Strang kopieren..."), kImageCopy, 1);
    menu.AddMenuItem("InsertStrang", translate("Strang einfügen"), 0, 1);
    menu.AddMenuItem("RemoveStrang", translate("Strang entfernen"), kImageRemove, 1);
    if (count > 1)
        menu.AddSeparator(1);
    // The move entries appear only where a neighbour exists on that side. showStrangMenu relies on
    // this when it computes the neighbour's index without a range check of its own.
    if (strand > 0)
        menu.AddMenuItem("MoveLeft", translate("Nach links verschieben..."), kImageArrowLeft, 1);
    if (strand < count - 1)
        menu.AddMenuItem("MoveRight", translate("Nach rechts verschieben..."), kImageArrowRight, 1);
    return menu.InitMenu(this, 0) != FALSE;
}

// Shows the menu of a strand button. Unlike the storey menu it works on the strand whose button
// was used, which need not be the current one.
void CDlgSchemeGenerator::showStrangMenu(int strand)
{
    basekit::CDynContextMenu menu(true);
    if (!buildStrangMenu(menu, strand))
        return;
    int checkColumn = 0;
    const CString key = trackMenu(menu, 1, checkColumn);
    if (key.IsEmpty())
        return;
    const int b = strand;
    // Refused before the snapshot, as with the storeys; the false tells schemeFull that the
    // strands and not the storeys have reached their limit.
    if (key == "InsertStrang" && m_document->getStrangCount() >= CSgFiler::kMostStrands) {
        SgDialogs::schemeFull(false);
        return;
    }
    snapshotBefore();
    if (key == "StrangOptions" || key == "CopyStrang" || key == "RemoveStrang") {
        runStrangCommand(key, b);
    } else if (key == "InsertStrang") {
        m_document->insertStrang(b);
        rebuildStrangView();
        layoutStrangBar();
        commitChange();
    } else if (key == "MoveLeft" || key == "MoveRight") {
        const int other = key == "MoveLeft" ? b - 1 : b + 1;
        // When the swap is refused, the index of the current strand must stay as it is too, hence
        // the early return.
        if (!m_document->swapStrangs(b, other))
            return;
        // The current strand is followed to its new place. If strand 1 moves right and 1 was
        // current, 2 becomes current; if 2 was current, it becomes 1. In both cases the same
        // strand stays on display.
        if (m_currentStrand == b)
            m_currentStrand = other;
        else if (m_currentStrand == other)
            m_currentStrand = b;
        m_document->settings.ActualStrangInd = m_currentStrand;
        refreshStrangCells();
        layoutStrangBar();
        commitChange();
    }
}

// ---- Symbol menu: entries ----

bool CDlgSchemeGenerator::symbolOfCell(int row, int column, SG::tSymbol& symbol)
{
    // Delivers a copy of the symbol in the cell, so building a menu cannot alter the document.
    // False means that the cell belongs to no position or lies past the last storey.
    SG::tSymbolPos position;
    if (!positionOfCell(row, column, position) || position.storey >= m_document->getStoreyCount())
        return false;
    const SG::tStrangSide& side = m_document->getStrangSide(position);
    const int index = side.findSlot(position.slot);
    // A free slot is no failure: it yields an empty symbol, so that a menu with the paste entry
    // can open there as well.
    symbol = index >= 0 ? side.symbols[index] : SG::tSymbol();
    // Slot and position are set for the empty symbol too. buildSymbolMenu reads the storey from
    // drawState.pos, and showSymbolMenu passes this position on to the command.
    symbol.slot = position.slot;
    symbol.drawState.pos = position;
    return true;
}

// Builds the entries from the trade, the symbol type, the Swiss variants and the size of the
// selection, then sets the check marks. Each key added here needs its branch in runSymbolCommand,
// and several types share a key on purpose: "Height", the ConnMode keys and the ManifoldSection
// keys each lead to one common branch.
bool CDlgSchemeGenerator::buildSymbolMenu(basekit::CDynContextMenu& menu, const SG::tSymbol& symbol)
{
    const SG::tSymbolPos& position = symbol.drawState.pos;
    const int net = m_document->getTrade();
    const bool sanitary = net == CSgFiler::kSanitary;
    const bool heating = net == CSgFiler::kHeating;
    const bool swiss = m_document->useSwissVariants();
    // True with no selection or just one selected cell. With two or more, the entries that concern
    // one particular symbol are left out, and the usage units and the clipboard remain.
    const bool single = m_selection.size() < 2;
    const int type = symbol.getType();
    CSgDrawing* drawing = m_document->getDrawing();
    // Asked for only where an entry needs it, since the drawing has to determine the properties.
    // Without a drawing the result is a default set of properties.
    const auto props = [&] {
        return drawing ? drawing->getSymbolProps(symbol) : SG::tSymbolProps();
    };
    const auto add = [&](const char* key, const CString& text, UINT image = 0) {
        menu.AddMenuItem(key, text, image, 1);
    };
    // Uses the same key as the ordinary hot water entry, so the command and the check mark need no
    // Swiss case of their own.
    const auto loopSwiss = [&] {
        CString text;
        text.Format("%s %s", translate("WW-Strang schlaufen").GetString(),
                    SgCellTexts::activationSuffix(symbol.LoopMode[1]).GetString());
        add("LoopModeWw", text);
    };
    // Group 1: calculation data and the loop items.
    if (single) {
        if (symbol.hasBlockName() &&
            !symbol.isOneOfTypes(
                {SG::eRadiator, SG::eTPeace, SG::eMainManifold, SG::eOutsideBuilding}) &&
            type != SG::eFHManifold && !(type == SG::eHouseConnection && swiss))
            add("NetCalcProps", translate("Bauteildaten..."));
        // Flat stations and manifolds get no entries for looping through, nor do symbols that are
        // foreign to the trade.
        if (sanitary && m_document->isTradeSymbol(symbol) && type != SG::eManifold &&
            type != SG::eFlatStation) {
            menu.AddSeparator(1);
            // The media of the symbol decide which of the two entries appear; a symbol with both
            // media gets both. LoopMode[0] belongs to cold water (KW) and LoopMode[1] to hot water
            // (WW).
            const int media = props().mediaMask;
            const CString loop = translate("Durchschleifen");
            CString text;
            if (sgMenuHasMedium(media, 8)) {
                text.Format("%s %s%s", loop.GetString(), translate("@Kaltwasser@KW").GetString(),
                            SgCellTexts::activationSuffix(symbol.LoopMode[0]).GetString());
                add("LoopModeKw", text);
            }
            if (sgMenuHasMedium(media, 16)) {
                text.Format("%s %s%s", loop.GetString(), translate("@Warmwasser@WW").GetString(),
                            SgCellTexts::activationSuffix(symbol.LoopMode[1]).GetString());
                add("LoopModeWw", text);
            }
        }
    }
    // Group 2: usage units.
    if (sanitary) {
        // Removing and renaming depend on the unit of the clicked symbol, creating one depends on
        // the selection. An id of 0 or less means that the symbol belongs to no unit.
        const bool hasUnit = symbol.ConsumUnitId > 0;
        if (!m_selection.empty() || hasUnit)
            menu.AddSeparator(1);
        if (!m_selection.empty())
            add("CreateUsageUnit", translate("Nutzungseinheit anlegen..."));
        if (hasUnit) {
            add("RenameUsageUnit", translate("Nutzungseinheit umbenennen..."));
            add("RemoveUsageUnit", translate("Nutzungseinheit löschen"));
        }
    }
    // Group 3: by symbol type.
    if (single) {
        const auto dots = [](const char* text) { return translate(text) + "..."; };
        switch (type) {
        case SG::eTPeace:
            menu.AddSeparator(1);
            add("ConnMode3", translate("Abzweig (links)"), 2009);
            add("ConnMode4", translate("Abzweig (gegenstrom)"), 2010);
            add("ConnMode5", translate("Abzweig (rechts)"), 2011);
            break;
        case SG::eWaterHeater:
            add("WaterHeaterProps", dots("Beschriftung"));
            break;
        case SG::eWaterMeter:
        case SG::eManifold:
            // Storey 0 normally gets no loop entry. Where the mode is already 1 the entry still
            // appears, otherwise it could not be switched off again.
            if (swiss && (position.storey >= 1 || symbol.LoopMode[1] == 1))
                loopSwiss();
            break;
        case SG::eHouseConnection:
            if (swiss) {
                add("HouseConnProps", dots("Versorgungsdruck"));
                // The data block is untyped, so it is read as tHouseConnData only if its length
                // matches exactly. Anything else counts as no data, which leads to the entry that
                // activates the softener. Reading it this way also creates no block in the symbol.
                const SG::tHouseConnData* data =
                    symbol.getDataLength() == static_cast<int>(sizeof(SG::tHouseConnData))
                        ? reinterpret_cast<const SG::tHouseConnData*>(symbol.getDataBlock())
                        : nullptr;
                if (data && data->last != 0)
                    add("WaterSoftenerProps", dots("Wasserenthärter"));
                else
                    add("WaterSoftenerActivate", translate("Wasserenthärter aktivieren"));
            }
            break;
        case SG::eConnType:
            if (!sanitary)
                break;
            add("Height", SgCellTexts::heightMenuText(symbol));
            if (swiss && (position.storey > 0 || symbol.LoopMode[1] == 1))
                loopSwiss();
            menu.AddSeparator(1);
            {
                // The block name serves as the key, encoded as for the vents, and the check mark
                // code further down encodes the symbol's block name in the same way to find the
                // entry.
                const auto connType = [&](const char* block, const CString& text) {
                    menu.AddMenuItem(TvxKeyWordManager::EncodeKeyWord(block), text, 0, 1);
                };
                connType("ConnType_Einzel", SgCellTexts::displayName("ConnType_Einzel"));
                // The Swiss variants offer no ring connection. Elsewhere versions 5 and 6 have a
                // single ring entry, while the others tell a ring for cold water alone from one
                // for both media and therefore label the first with KW.
                if (!swiss) {
                    if (HmVersionIs(5) || HmVersionIs(6)) {
                        connType("ConnType_Ring", SgCellTexts::displayName("ConnType_Ring"));
                    } else {
                        CString text;
                        text.Format(translate("@Kaltwasser@%s KW").GetString(),
                                    SgCellTexts::displayName("ConnType_Ring").GetString());
                        connType("ConnType_Ring", text);
                        connType("ConnType_RingKwWw",
                                 SgCellTexts::displayName("ConnType_RingKwWw"));
                    }
                }
                connType("ConnType_Reihe", SgCellTexts::displayName("ConnType_Reihe"));
                connType("ConnType_TStueck", SgCellTexts::displayName("ConnType_TStueck"));
            }
            break;
        case SG::eMainManifold: {
            menu.AddSeparator(1);
            // Outlet number `outlet`, leading to strand `strand`.
            const auto outletItem = [&](int outlet, int strand) {
                CString label;
                label.Format(translate("%i. Abgang am Verteiler").GetString(), outlet);
                CString text;
                text.Format("%s: %s...", label.GetString(),
                            m_document->strangData(strand).Name.GetString());
                // The key carries the strand index, not the outlet number shown in the text,
                // because runSymbolCommand reads the strand back from it. The two can differ when
                // strands share a socket.
                CString key;
                key.Format("ManifoldSection_%i", strand);
                menu.AddMenuItem(key, text, 0, 1);
            };
            if (heating) {
                for (int i = 0; i < m_document->getStrangCount(); ++i)
                    outletItem(i + 1, i);
            } else if (sanitary && drawing) {
                // One outlet per socket: strands that share an outlet number share a socket,
                // which leads to the first of them.
                SG::tSymbol manifold = symbol;
                // Works on a copy because the symbol passed in is const and collecting the sockets
                // needs a modifiable one.
                if (auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(manifold)) {
                    data->collectSockets(drawing, manifold, true);
                    int outlet = 0;
                    for (const auto& group : data->strandGroups) {
                        // The number goes up even for a group that gets no entry, so the shown
                        // numbers match the sockets. With strands 0 and 1 on the first socket,
                        // none on the second and strand 2 on the third, the entries are outlet 1
                        // to strand 0 and outlet 3 to strand 2.
                        ++outlet;
                        const int strand = group.empty() ? -1 : group.front()->strandIndex;
                        if (strand >= 0 && strand < m_document->getStrangCount())
                            outletItem(outlet, strand);
                    }
                }
            }
            break;
        }
        case SG::eRadiator:
            add("RadiatorProps", translate("Heizkörperdaten..."));
            menu.AddSeparator(1);
            add("ConnMode0", translate("Letzter Heizkörper (links)"), 2004);
            add("ConnMode1", translate("Heizkörper in Reihe"), 2005);
            add("ConnMode2", translate("Letzter Heizkörper (rechts)"), 2006);
            break;
        case SG::eHotWaterTank:
            add("HotWaterTankProps", dots("Warmwasserspeicher"));
            break;
        case SG::eFHManifold:
            add("FHManifoldProps", translate("FBH-Verteiler..."));
            add("Height", SgCellTexts::heightMenuText(symbol));
            break;
        case SG::eFlatStation:
            menu.AddMenuItem("WoStProps", dots("Wohnungsstation"), 0, 0);
            break;
        case SG::eGasMeter:
        case SG::eMultiGasMeter:
            // The type alone is not enough here: the entry also requires "GasMeter" in the block
            // name.
            if (symbol.BlockName.Find("GasMeter") >= 0)
                add("GasMeterProps", dots("Gaszähler"));
            break;
        default:
            break;
        }
        // Group 4.
        if (type == SG::eMultiWaterCounter || type == SG::eMultiGasMeter) {
            menu.AddSeparator(1);
            for (int i = 0; i < m_document->getStrangCount(); ++i) {
                CString text;
                text.Format(translate("Abstand zu %s...").GetString(),
                            m_document->strangData(i).Name.GetString());
                CString key;
                key.Format("ManifoldSection_%i", i);
                menu.AddMenuItem(key, text, 0, 1);
            }
        }
        if (heating && drawing &&
            drawing->hasConsumerArmatures(symbol, SgCellTexts::tradeMedium(net)))
            add("ConsumerArmatures", translate("Armaturen") + "...");
        if (symbol.BlockName == "G_DS" || type == SG::ePotableWaterConsumer)
            add("Height", SgCellTexts::heightMenuText(symbol));
        // Radiators are excluded because they already received the keys ConnMode0 to ConnMode2
        // with texts of their own above; without the test they would appear twice.
        if (drawing && type != SG::eRadiator && symbol.hasBlockName() &&
            drawing->isConsumer(symbol, SgCellTexts::tradeMedium(net))) {
            menu.AddSeparator(1);
            add("ConnMode0", translate("Letzter Verbraucher (links)"));
            add("ConnMode1", translate("Verbraucher in Reihe"));
            add("ConnMode2", translate("Letzter Verbraucher (rechts)"));
        }
    }
    // Group 5: clipboard.
    menu.AddSeparator(1);
    add("CutSymbol", translate("Ausschneiden"));
    add("CopySymbol", translate("Kopieren"));
    add("PasteSymbol", translate("Einfügen"));
    add("RemoveSymbol", translate("Löschen"));
    if (!menu.InitMenu(this, 0))
        return false;

    // Check marks.
    constexpr UINT kChecked = basekit::CDynContextMenu::kChecked;
    if (sgMenuHoldsKey(menu, "ConnMode")) {
        CString key;
        // A ConnMode of -1 has not been set yet and counts as 1, connected in series.
        key.Format("ConnMode%i", symbol.ConnMode == -1 ? 1 : static_cast<int>(symbol.ConnMode));
        menu.setMenuItemState(key, kChecked, 0);
    }
    if (sgMenuHoldsKey(menu, "LoopMode")) {
        const int loopDefault = m_document->settings.LoopConnection;
        // A LoopMode of -1 follows the document's LoopConnection setting. It is ticked when that
        // setting is not 0, while 1 is ticked and 0 is not, whatever the setting.
        const auto ticked = [&](int mode) { return mode == 1 || (mode == -1 && loopDefault); };
        menu.setMenuItemState("LoopModeKw", ticked(symbol.LoopMode[0]) ? kChecked : 0, 0);
        menu.setMenuItemState("LoopModeWw", ticked(symbol.LoopMode[1]) ? kChecked : 0, 0);
    }
    if (sgMenuHoldsKey(menu, "ManifoldSection_"))
        for (int i = 0; i < m_document->getStrangCount(); ++i)
            if (m_document->strangData(i).ManifoldSection.hasData(0)) {
                CString key;
                key.Format("ManifoldSection_%i", i);
                menu.setMenuItemState(key, kChecked, 0);
            }
    if (type == SG::eConnType)
        menu.setMenuItemState(TvxKeyWordManager::EncodeKeyWord(symbol.BlockName), kChecked, 0);
    // The tick is also a switch: a click on it arrives as checkColumn and turns the softener off,
    // while a click on the text opens its properties.
    if (type == SG::eHouseConnection && swiss)
        menu.setMenuItemState("WaterSoftenerProps", kChecked, 0);
    return true;
}

// Entry point for the context menu of any cell. The strand column is passed on to the storey menu;
// the other cells get the symbol menu.
void CDlgSchemeGenerator::showSymbolMenu(int row, int column)
{
    if (column == m_strandColumn) {
        showStoreyMenu(row);
        return;
    }
    int menuPosition = 1;
    // Commands that only toggle something return true, and the menu opens again. The symbol is
    // read anew and the menu built anew on each pass, because both would otherwise still show the
    // state before the toggle.
    for (;;) {
        SG::tSymbol symbol;
        if (!symbolOfCell(row, column, symbol))
            return;
        basekit::CDynContextMenu menu(true);
        if (!buildSymbolMenu(menu, symbol))
            return;
        int checkColumn = 0;
        const CString key = trackMenu(menu, menuPosition, checkColumn);
        if (key.IsEmpty())
            return;
        if (!runSymbolCommand(key, checkColumn, symbol.drawState.pos))
            return;
        // Only the first display passes 1 to trackMenu; each repeated one passes 0.
        menuPosition = 0;
    }
}

// ---- Symbol menu: commands ----

bool CDlgSchemeGenerator::runSymbolCommand(const CString& key, int checkColumn,
                                           const SG::tSymbolPos& position)
{
    // Carries out one entry for the symbol at the position and returns true when the menu should
    // open again. Commands that change the document do so through side or symbolInSlot, never
    // through cellSymbol.
    SG::tStrangSide& side = m_document->getStrangSide(position);
    // A copy for reading. Unlike symbolInSlot it puts no symbol into a free slot, so a command can
    // look at the cell and still be cancelled without leaving anything behind.
    SG::tSymbol cellSymbol;
    {
        const int index = side.findSlot(position.slot);
        cellSymbol = index >= 0 ? side.symbols[index] : SG::tSymbol();
        cellSymbol.slot = position.slot;
    }
    // The symbol in its slot, made when the slot is free.
    const auto symbolInSlot = [&]() -> SG::tSymbol& { return side.getSymbolInSlot(position.slot); };
    // Null when the position has no button at present.
    CSgSymbolButton* cell = buttonOfPosition(position);
    const auto done = [this] {
        commitChange();
        refreshStrangCells();
    };
    // Copying fills one of two stores: the positions when there is a selection, otherwise the
    // clicked symbol itself. Both are emptied first so that an older copy cannot win. Positions
    // record places and not contents. As the document stays unchanged, the command returns before
    // the snapshot.
    if (key == "CopySymbol") {
        copiedSymbol().clear();
        m_clipboardPositions.clear();
        if (!m_selection.empty())
            m_clipboardPositions = m_selection;
        else
            copiedSymbol() = cellSymbol;
        return false;
    }
    snapshotBefore();
    if (key == "CutSymbol") {
        // Cutting takes the clicked symbol only, even when several cells are selected. The
        // positions of an earlier copy may remain, and the paste command settles which of the two
        // stores counts.
        copiedSymbol() = cellSymbol;
        side.removeSlot(position.slot, true);
        updateHScrollRange();
        done();
        return false;
    }
    if (key == "RemoveSymbol") {
        // Only a selection of two or more is deleted as a whole. With a single selected cell it is
        // the clicked one that is removed, which may be another. Selected positions are tested
        // against the present number of storeys and strands before they are used.
        if (m_selection.size() > 1) {
            for (auto at = m_selection.rbegin(); at != m_selection.rend(); ++at)
                if (at->isValid() && at->storey < m_document->getStoreyCount() &&
                    at->strand < m_document->getStrangCount())
                    m_document->getStrangSide(*at).removeSlot(at->slot, false);
        } else {
            side.removeSlot(position.slot, true);
        }
        // The removed slots must not stay selected, as later commands would act on whatever stands
        // there then.
        clearSelection();
        updateHScrollRange();
        done();
        return false;
    }
    if (key == "PasteSymbol") {
        // A copy of several cells empties copiedSymbol, so a block name in it means that a single
        // symbol was cut or copied later. It then takes precedence, and the old positions are
        // dropped.
        if (copiedSymbol().hasBlockName())
            m_clipboardPositions.clear();
        if (!m_clipboardPositions.empty()) {
            // Pasting several symbols is treated as dragging them: the copied positions become the
            // selection, and the first of them is dropped onto this cell. That needs a button for
            // both the source and the target.
            m_selection = m_clipboardPositions;
            CSgSymbolButton* source = buttonOfPosition(m_clipboardPositions.front());
            if (source && cell) {
                const int target = cell->GetDlgCtrlID();
                onSymbolDrop(target, source->GetDlgCtrlID(), true);
            }
            return false;
        }
        // An occupied slot is not overwritten; a new slot is inserted at this place first and
        // receives the pasted symbol.
        if (side.findSlot(position.slot) >= 0)
            side.insertSlot(position.slot);
        // The data are completed on a copy, so the clipboard keeps the symbol as it was taken and
        // can be pasted again.
        SG::tSymbol pasted = copiedSymbol();
        if (pasted.isType(SG::eRadiator))
            initRadiatorData(pasted);
        else if (pasted.isType(SG::eHotWaterTank))
            pasted.getHotWaterTankData();
        else if (pasted.isType(SG::eFHManifold))
            initManifoldData(pasted);
        // The pasted symbol still carries the slot it was copied from, which must not replace the
        // slot of its new place.
        SG::tSymbol::assignKeepSlot(side.getSymbolInSlot(position.slot), pasted);
        updateHScrollRange();
        done();
        return false;
    }
    if (key.Left(8) == "ConnMode") {
        // The number follows the eight letters of the key, so "ConnMode4" gives 4.
        const int mode = std::atoi(key.Mid(8).GetString());
        SG::tSymbol& symbol = symbolInSlot();
        symbol.setConnMode(mode);
        setCellTooltip(cell, SgCellTexts::displayName(symbol.BlockName));
        // Modes 0 and 2 mark the last consumer on the left or right. If a second symbol on the
        // side has the same mode and no branch symbol is there, the message explains that one is
        // needed. The count follows setConnMode and so includes this symbol. The new mode is kept
        // in any case.
        if ((mode == 0 || mode == 2) && !side.hasSymbol(SG::eTPeace) &&
            side.countConnMode(mode) > 1) {
            AfxMessageBox(
                translate("Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig."),
                MB_ICONINFORMATION);
            focusPosition(position, 2000);
        }
        done();
        return false;
    }
    if (key.Left(9) == "ConnType_") {
        SG::tSymbol& symbol = symbolInSlot();
        // Here the key is the name of the block, so changing the connection type means exchanging
        // the block while the symbol stays in its slot.
        symbol.setBlockName(key);
        setCellTooltip(cell, SgCellTexts::displayName(key));
        done();
        return false;
    }
    if (key == "LoopModeKw" || key == "LoopModeWw") {
        const int loopDefault = m_document->settings.LoopConnection;
        std::int32_t& v = symbolInSlot().LoopMode[key == "LoopModeKw" ? 0 : 1];
        // Each click reverses what is in effect and returns to -1 wherever that gives the wanted
        // result. With a default of 0, -1 becomes 1 and 1 becomes -1; with a default of 1, -1
        // becomes 0 and 0 becomes -1. The symbol thus keeps following the document setting unless
        // it has to differ from it.
        if (v == -1)
            v = loopDefault == 0 ? 1 : 0;
        else if (v == 1)
            v = loopDefault == 1 ? 0 : -1;
        else if (v == 0)
            v = loopDefault == 1 ? -1 : 1;
        else
            v = -1;
        commitChange();
        refreshStrangCells();
        // The menu opens again and shows the new tick, so both media can be set in one go.
        return true;
    }
    if (key == "CreateUsageUnit") {
        int last = 0;
        // The number in the proposed name continues from the last unit in the list: after Id 4 the
        // proposal ends in 5. It is only part of the text; the actual id comes from addUsageUnit.
        if (m_document->getUsageUnitCount() > 0)
            last = m_document->usageUnit(m_document->getUsageUnitCount() - 1).Id;
        CString proposal;
        proposal.Format("%s %i", translate("Nutzungseinheit").GetString(), last + 1);
        basekit::CDlgInputText dialog(translate("Nutzungseinheit"), translate("Bezeichnung"),
                                      proposal, this);
        if (dialog.DoModal() != IDOK) {
            refreshStrangCells();
            return false;
        }
        const int id = m_document->addUsageUnit(dialog.text());
        // The clicked symbol joins the unit together with the selected ones, whether or not it is
        // part of the selection.
        symbolInSlot().ConsumUnitId = id;
        for (const SG::tSymbolPos& at : m_selection)
            if (at.isValid() && at.storey < m_document->getStoreyCount() &&
                at.strand < m_document->getStrangCount())
                m_document->getSymbol(at).ConsumUnitId = id;
        clearSelection();
        done();
        return false;
    }
    if (key == "RenameUsageUnit") {
        const int index = m_document->findUsageUnit(cellSymbol.ConsumUnitId);
        // A negative index means that the document does not know the unit; then the cells are just
        // refreshed.
        if (index >= 0) {
            basekit::CDlgInputText dialog(translate("Nutzungseinheit"), translate("Bezeichnung"),
                                          m_document->usageUnit(index).name, this);
            if (dialog.DoModal() == IDOK) {
                m_document->usageUnit(index).name = dialog.text();
                commitChange();
            }
        }
        refreshStrangCells();
        return false;
    }
    if (key == "RemoveUsageUnit") {
        m_document->removeUsageUnit(cellSymbol.ConsumUnitId);
        done();
        return false;
    }
    if (key == "Height") {
        CSgDrawing* drawing = m_document->getDrawing();
        // A height of the symbol's own goes before the one the drawing determines for it; without
        // a drawing the dialog starts at 0. Reading from the copy avoids creating a symbol before
        // the dialog is confirmed.
        const int h = cellSymbol.hasOwnProps()
                          ? cellSymbol.findOwnProps()->Height
                          : (drawing ? drawing->getSymbolProps(cellSymbol).Height : 0);
        const char* prompt = cellSymbol.isType(SG::ePotableWaterConsumer)
                                 ? "Höhe des Anschlusses über Fußboden"
                                 : "Höhe über Fußboden";
        basekit::CDlgInput dialog(translate(prompt), translate("Einbauhöhe"), translate("mm"),
                                  static_cast<double>(h), this);
        // The dialog takes any finite number; a height no whole millimetre count can hold leaves
        // the symbol as it was.
        if (dialog.DoModal() != IDOK || dialog.value() == h || !(dialog.value() < 2147483648.0))
            return false;
        SG::tSymbol& symbol = symbolInSlot();
        // Zero or less discards the symbol's own properties, after which the height from the
        // drawing applies again. Other values lose their fraction: 1200.7 is stored as 1200.
        if (dialog.value() <= 0)
            symbol.setOwnProps(nullptr);
        else
            symbol.getOwnProps().Height = static_cast<int>(dialog.value());
        done();
        return false;
    }
    if (key == "HouseConnProps") {
        // The dialog is given the symbol's own data and not a copy, so nothing has to be written
        // back after OK. The dialogs of the next branches are used in the same way.
        CDlgSgHouseConnection dialog(symbolInSlot().getHouseConnData(), this);
        if (dialog.DoModal() == IDOK)
            done();
        return false;
    }
    if (key == "HotWaterTankProps") {
        CDlgSgHotWaterTank dialog(symbolInSlot().getHotWaterTankData(), this);
        if (dialog.DoModal() == IDOK)
            done();
        return false;
    }
    if (key == "WaterHeaterProps") {
        CDlgSgWaterHeater dialog(&symbolInSlot().getWaterHeaterText(), this);
        if (dialog.DoModal() == IDOK)
            done();
        return false;
    }
    if (key == "GasMeterProps") {
        CDlgSgGasMeterOptions dialog(&symbolInSlot(), this);
        if (dialog.DoModal() == IDOK)
            done();
        return false;
    }
    if (key == "ConsumerArmatures") {
        CDlgConsumerArmaturesHeating dialog(&symbolInSlot(), this);
        dialog.DoModal();
        // Whether something changed is asked of the dialog itself; the way it was closed does not
        // matter.
        if (dialog.changed())
            commitChange();
        refreshStrangCells();
        return false;
    }
    if (key.Left(16) == "ManifoldSection_") {
        CDlgSgSection dialog(m_document, this);
        // The prefix has 16 characters, so "ManifoldSection_3" selects strand 3.
        dialog.setStrand(std::atoi(key.Mid(16).GetString()), 1);
        if (dialog.DoModal() == IDOK || dialog.changed())
            commitChange();
        refreshStrangCells();
        return false;
    }
    // Has to stand before the branch for the properties: a click on the tick ends here and
    // switches the softener off, and only a click on the text gets further. The true shows the
    // menu again, now with the other softener entry.
    if (key == "WaterSoftenerActivate" || (key == "WaterSoftenerProps" && checkColumn)) {
        symbolInSlot().getHouseConnData()->last = key == "WaterSoftenerActivate" ? 1 : 0;
        commitChange();
        return true;
    }
    if (key == "NetCalcProps" || key == "WaterSoftenerProps") {
        CWaitCursor wait;
        const int net = m_document->getTrade();
        plantools::app::CalcModules& calculation = plantools::app::calcModules();
        CQxRnModuleExports* module = calculation.get(net);
        // Without the calculation module for the trade, or when the query is turned down, nothing
        // has been drawn yet and the command can simply end.
        if (!module || !calculation.query(net, 1))
            return false;
        CSgDrawing* drawing = m_document->getDrawing();
        if (!drawing)
            return false;
        SG::tSymbol& symbol = symbolInSlot();
        // The calculation works on a drawing entity, so the symbol is drawn for the duration of
        // the command and erased at the end. There must be no return between the two calls, or the
        // drawn symbol would remain.
        drawing->drawSingleSymbol(symbol, position);
        // Only a heat source without calculation data gets starting temperatures; existing data
        // are left alone.
        if (symbol.xData.IsEmpty() && symbol.isOneOfTypes({SG::eHeatGenerator, SG::eGasHeater}))
            if (auto* heating = dynamic_cast<CQxRnHeizung2*>(module)) {
                double flow = 0.0;
                double back = 0.0;
                for (int i = 0; i < m_document->getStrangCount(); ++i) {
                    // The highest flow and the highest return are found separately and may come
                    // from different strands: 55/45 and 70/40 give 70/45.
                    flow = std::max(flow, m_document->strangData(i).VLTemp);
                    back = std::max(back, m_document->strangData(i).RLTemp);
                }
                const CString handle = symbol.drawState.entityId.handle().toString().c_str();
                heating->setGeneratorTemperatures(handle, flow, back);
            }
        int changed = 0;
        // Null means that the user chose no part. The code after this block still runs, because
        // the drawn symbol has to be erased.
        if (SG::tSymbol* element = chooseCalcElement(symbol)) {
            // The element's stored data are written to its entity before the calculation opens it.
            // As element may point into the sub-elements of the symbol, it is used only before
            // eraseDrawnSymbol.
            writeXDataText(element->drawState.entityId, element->xData);
            changed = calculation.check(net, element->drawState.entityId, element->xData, this);
        }
        drawing->eraseDrawnSymbol(symbol);
        if (changed)
            done();
        return false;
    }
    if (key == "RadiatorProps") {
        if (cell)
            cell->WaitForModalDialog(1, 100);
        SG::tSymbol& symbol = symbolInSlot();
        // Makes sure that the symbol has radiator data, which the next lines dereference without a
        // test.
        initRadiatorData(symbol);
        // A copy by value, so that confirming the dialog without changing anything can be told
        // from a real change and creates no step.
        const tRadiatorData before = *symbol.getRadiatorData();
        SG::tStrangData& strand = m_document->getStrangData(position.strand);
        // Temperatures changed in the dialog stay with the strand without a step of their own.
        if (selectRadiatorByDialog(this, *symbol.getRadiatorData(), symbol.ConnSetName,
                                   strand.VLTemp, strand.RLTemp) &&
            std::memcmp(&before, symbol.getRadiatorData(), sizeof before) != 0)
            done();
        else
            refreshStrangCells();
        return false;
    }
    if (key == "FHManifoldProps") {
        if (cell)
            cell->WaitForModalDialog(1, 100);
        SG::tSymbol& symbol = symbolInSlot();
        initManifoldData(symbol);
        const tFbhVerteilerData before = *symbol.getFHManifoldData();
        const SG::tStrangData& strand = m_document->getStrangData(position.strand);
        // Local copies, which the dialog may alter without touching the strand. A flat station in
        // a lower slot on the same side overrides them, since the manifold then runs on the
        // station's temperatures.
        double flow = strand.VLTemp;
        double back = strand.RLTemp;
        sgMenuStationTemperatures(side, position.slot, flow, back);
        // The temperatures are shown, not taken: they stay with the strand.
        if (selectFbhVerteilerByDialog(this, *symbol.getFHManifoldData(), flow, back) &&
            std::memcmp(&before, symbol.getFHManifoldData(), sizeof before) != 0)
            done();
        return false;
    }
    if (key == "WoStProps") {
        const std::unique_ptr<basekit::CNode> station =
            chooseFlatStation(cellSymbol.getWaterHeaterText());
        // No station means that none was chosen, and the present text stays.
        if (!station)
            return false;
        // The chosen station is stored as text in the same field from which
        // sgMenuStationTemperatures later reads the design temperatures.
        station->WriteToString(symbolInSlot().getWaterHeaterText());
        done();
        return false;
    }
    return false;
}

// Decides which part of a drawn symbol the calculation data belong to. The result is the symbol
// itself, one of its sub-elements or null when no choice was made. A pointer to a sub-element is
// valid only as long as the symbol keeps its sub-elements.
SG::tSymbol* CDlgSchemeGenerator::chooseCalcElement(SG::tSymbol& symbol)
{
    CSgDrawing* drawing = m_document->getDrawing();
    if (!drawing || !drawing->readSubElements(symbol) || !symbol.getSubElements())
        return &symbol;
    SG::tStrangSide& parts = *symbol.getSubElements();
    const int count = parts.symbols.GetSize();
    // A single part leaves nothing to choose, so no menu appears.
    if (count == 1)
        return &parts.symbols[0];
    // For a Swiss house connection the part with this block is taken without asking; if it is
    // missing, the menu decides.
    if (symbol.isType(SG::eHouseConnection) && m_document->useSwissVariants())
        for (SG::tSymbol& part : parts.symbols)
            if (part.BlockName == "SVGW_EH")
                return &part;
    SG::tSymbol* drawn = symbol.getDrawnElement();
    // Data kept on the symbol as a whole are moved to the part that represents it, unless that
    // part has its own. They are moved and not copied, so that they exist in one place, and the
    // part then gets its tick below.
    if (drawn && drawn != &symbol && drawn->xData.IsEmpty() && !symbol.xData.IsEmpty()) {
        drawn->xData = symbol.xData;
        symbol.xData.Empty();
    }
    const int net = m_document->getTrade();
    basekit::CDynContextMenu menu(true);
    for (int i = 0; i < count; ++i) {
        SG::tSymbol& part = parts.symbols[i];
        CString label;
        // An armature can occur in several media of one symbol, so its entry adds the medium in
        // brackets to tell equal names apart. Other parts and trades show the name only.
        if ((net == CSgFiler::kSanitary || net == CSgFiler::kHeating) &&
            part.hasBlockClass(SG::kClassArmature))
            label = SgCellTexts::layerMediumName(part.drawState.entityId);
        const CString name = basekit::CTranslationManager::GetInstance().GetDataText(
            part.getDisplayName(), plantools::app::translationModule());
        CString text;
        if (label.IsEmpty())
            text.Format("%s ...", name.GetString());
        else
            text.Format("%s (%s) ...", name.GetString(), label.GetString());
        CString key;
        key.Format("%d", i);
        // The part that represents the symbol is set off from the others by a separator.
        if (&part == drawn) {
            menu.AddRawString("<SEPARATOR>", 0);
            menu.AddMenuItem(key, text, 0, 0);
        } else {
            menu.AddMenuItem(key, text, 0, 1);
        }
    }
    if (!menu.InitMenu(this, 0))
        return nullptr;
    // A tick shows which parts already have calculation data.
    for (int i = 0; i < count; ++i)
        if (!parts.symbols[i].xData.IsEmpty()) {
            CString key;
            key.Format("%d", i);
            menu.setMenuItemState(key, basekit::CDynContextMenu::kChecked, 0);
        }
    int checkColumn = 0;
    const CString chosen = trackMenu(menu, 1, checkColumn);
    if (chosen.IsEmpty())
        return nullptr;
    // The keys are the indices of the parts. The range is tested before the index is used, so an
    // unexpected key ends like a cancelled menu.
    const int index = std::atoi(chosen.GetString());
    return index >= 0 && index < count ? &parts.symbols[index] : nullptr;
}
