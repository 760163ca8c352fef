// The scheme generator's buttons that act on the whole scheme: a new scheme, scheme files, the
// storey table, new strands, undo and redo, and the import of another net's scheme or of a
// heating project.
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/SchemeGenerator/editor/CDlgSgOptions.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/CSgUndoManager.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/SgSymbolProps.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/ConnTypes.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3dui/StoreyTable.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/mfc/CFileDialog.h"

#include <vector>

namespace {

using plantools::app::translate;

// Shared by the load, save and import dialogs; OFN_OVERWRITEPROMPT takes effect only in the save
// dialog.
constexpr DWORD kSgSchemeFileFlags =
    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;

CString sgSchemeFileFilter()
{
    CString filter;
    filter.Format("%s|*.scheme|", translate("Schemadateien").GetString());
    return filter;
}

// The net type files are read for: the one the command was started for, else the document's.
int sgSchemeNetType(const CSgFiler& document)
{
    const int requested = plantools::app::requestedSchemeNetType();
    return requested >= 0 ? requested : document.getTrade();
}

} // namespace

// The question and the pushed undo state are limited to a scheme that is modified or has storeys;
// an unmodified one without storeys is replaced directly. Answering No returns before anything is
// touched.
void CDlgSchemeGenerator::onNewScheme()
{
    if (m_document->modified || m_document->getStoreyCount() > 0) {
        if (AfxMessageBox(translate("Das aktuelle Schema verwerfen?"),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_undoManager->pushCurrentState();
    }
    m_selection.clear();
    newSchemeWithoutQuestion();
}

void CDlgSchemeGenerator::onLoadScheme()
{
    const CString filter = sgSchemeFileFilter();
    const CString title = translate("Schema laden");
    CFileDialog dialog(TRUE, "scheme", nullptr, kSgSchemeFileFlags, filter, this);
    // m_ofn keeps only the pointer, so the title must be a named local that outlives DoModal; a
    // temporary would leave it dangling.
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return;
    // Taken after the file is chosen, so cancelling leaves the undo state alone, and before
    // loadFromFile, which works directly on the open document.
    snapshotBefore();
    if (!m_document->loadFromFile(dialog.GetPathName(), sgSchemeNetType(*m_document))) {
        // The scheme on the canvas stays what it was.
        revertToSnapshot();
        if (!schemeErrorText().IsEmpty())
            AfxMessageBox(schemeErrorText(), MB_ICONWARNING);
        return;
    }
    if (!schemeReadNotes().IsEmpty())
        AfxMessageBox(schemeReadNotes(), MB_ICONINFORMATION);
    // Selected positions refer to the replaced scheme, so they go before the view is rebuilt.
    // commitChange comes last and closes the step begun by snapshotBefore.
    m_selection.clear();
    resetStrangView();
    selectPalettePage();
    commitChange();
}

// Without an open drawing the proposal is the bare suffix, such as "_TW" for a sanitary scheme. A
// trade not listed here gets the drawing's name without a suffix.
CString CDlgSchemeGenerator::proposedSchemeFileName() const
{
    CString name;
    if (const host::app::Document* document = host::app::documentManager().curDocument())
        name = basekit::CFilePath(document->fileName()).GetShortFileName();
    switch (m_document->getTrade()) {
    case CSgFiler::kSanitary:
        return name + "_TW";
    case CSgFiler::kHeating:
        return name + "_HZ";
    case CSgFiler::kGas:
        return name + "_Gas";
    case CSgFiler::kSewerage:
        return name + "_AW";
    default:
        return name;
    }
}

// Writes the document without changing it, so no undo step is involved; a failed write only shows
// a message.
void CDlgSchemeGenerator::onSaveScheme()
{
    const CString filter = sgSchemeFileFilter();
    const CString title = translate("Schema speichern");
    const CString proposed = proposedSchemeFileName();
    CFileDialog dialog(FALSE, "scheme", proposed, kSgSchemeFileFlags, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return;
    if (!m_document->saveToFile(dialog.GetPathName()))
        AfxMessageBox(translate("Datei konnte nicht gespeichert werden."), MB_ICONERROR);
}

void CDlgSchemeGenerator::onStoreys()
{
    // The scheme's storeys are written to the drawing first, because the table edits the drawing's
    // records and loadStoreysFromDrawing reads them back after OK.
    snapshotBefore();
    if (CSgDrawing* drawing = m_document->getDrawing())
        drawing->writeStoreyRecords();
    // Cancel changed nothing in the scheme: no undo step for it.
    if (!ShowStoreyTable(this))
        return;
    // Remembered before the reload, since the scroll range is only recomputed when the number of
    // storeys changed.
    const int storeys = m_document->getStoreyCount();
    m_document->loadStoreysFromDrawing();
    commitChange();
    if (m_document->getStoreyCount() != storeys)
        updateVScrollRange();
    // With strands present, refreshing the cells is enough; a scheme without strands goes through
    // the full view reset.
    if (m_document->getStrangCount() > 0)
        refreshStrangCells();
    else
        resetStrangView();
}

void CDlgSchemeGenerator::onOptions()
{
    // Each trade has its own modal dialog working on the same document; a trade not listed does
    // nothing.
    switch (m_document->getTrade()) {
    case CSgFiler::kSanitary: {
        CDlgSgOptionsSanitary dialog(m_document, this);
        dialog.DoModal();
        break;
    }
    case CSgFiler::kHeating: {
        CDlgSgOptionsHeating dialog(m_document, this);
        dialog.DoModal();
        break;
    }
    case CSgFiler::kGas: {
        CDlgSgOptionsGas dialog(m_document, this);
        dialog.DoModal();
        break;
    }
    case CSgFiler::kSewerage: {
        CDlgSgOptionsSewerage dialog(m_document, this);
        dialog.DoModal();
        break;
    }
    default:
        break;
    }
}

void CDlgSchemeGenerator::onNewStrand(bool right)
{
    // The strand limit is checked before the snapshot, so a full scheme leaves no open undo step.
    const int before = m_currentStrand;
    if (m_document->getStrangCount() >= CSgFiler::kMostStrands) {
        SgDialogs::schemeFull(false);
        return;
    }
    snapshotBefore();
    const int index = right ? m_document->getStrangCount() : 0;
    m_document->insertStrang(index);
    // Index of the formerly current strand after the insertion. Inserting on the left at 0 shifts
    // it by one: with three strands and strand 1 current, it becomes 2, while a new right strand
    // gets index 3 and leaves it at 1. It is -1 when no strand was current.
    const int previous = before < 0 ? -1 : (right ? before : before + 1);
    if (m_document->getTrade() == CSgFiler::kSanitary && previous >= 0 &&
        previous < m_document->getStrangCount())
        m_document->getStrangData(index).MaxPipeType = m_document->strangData(previous).MaxPipeType;
    // The storey check guards getStrang(0, index), which needs a storey 0; only that lowest index
    // gets the two pipe positions.
    if (m_document->useSwissVariants() && m_document->getStoreyCount() > 0) {
        SG::tStrang& strand = m_document->getStrang(0, index);
        strand.PipesPos[0] = 1;
        strand.PipesPos[1] = 1;
    }
    m_currentStrand = index;
    // Kept equal to m_currentStrand because onUndoRedo takes the current strand from this setting.
    m_document->settings.ActualStrangInd = index;
    resetStrangView();
    commitChange();
}

void CDlgSchemeGenerator::onUndoRedo(bool redo)
{
    // The old strand and counts must be read before undo or redo replaces the scheme; they decide
    // below which parts of the view need updating.
    const int strand = m_currentStrand;
    const int storeys = m_document->getStoreyCount();
    const int strands = m_document->getStrangCount();
    const int done = redo ? m_undoManager->redo() : m_undoManager->undo(true);
    if (!done)
        return;
    // The restored setting may not fit the restored strands: a wanted index of 4 with three
    // strands falls back to 0, and with no strands the result is -1.
    const int wanted = m_document->settings.ActualStrangInd;
    m_currentStrand = wanted >= 0 && wanted < m_document->getStrangCount()
                          ? wanted
                          : (m_document->getStrangCount() > 0 ? 0 : -1);
    if (m_document->getStoreyCount() != storeys)
        updateVScrollRange();
    // The selection may name positions that the restored scheme no longer has.
    m_selection.clear();
    if (m_document->getStrangCount() > 0)
        refreshStrangCells();
    else
        resetStrangView();
    if (m_document->getStrangCount() != strands || m_currentStrand != strand)
        layoutStrangBar();
}

// ---- Import ----

void CDlgSchemeGenerator::onImport()
{
    switch (m_document->getTrade()) {
    case CSgFiler::kHeating:
        importBuilding();
        break;
    case CSgFiler::kSewerage:
        if (AfxMessageBox(
                translate("Soll das Schema aus dem Bereich Trinkwasser importiert werden?"),
                MB_YESNO | MB_ICONQUESTION) == IDYES)
            importOtherNet(CSgFiler::kSanitary);
        break;
    case CSgFiler::kSanitary:
        if (AfxMessageBox(translate("Soll das Schema aus dem Bereich Abwasser importiert werden?"),
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
            importOtherNet(CSgFiler::kSewerage);
        break;
    default:
        break;
    }
}

// Converts a copy of the other net's stored scheme to this trade and replaces the document only at
// the end. Returns false when there is no settings store, no stored text or the text cannot be
// read.
bool CDlgSchemeGenerator::importOtherNet(int sourceNet)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return false;
    const int own = m_document->getTrade();
    CString text;
    // Empties the text first so that a failed lookup leaves nothing from an earlier one; an empty
    // stored value counts as missing.
    const auto read = [&](const CString& key) {
        text.Empty();
        return store->get(key, text, 0) != 0 && !text.IsEmpty();
    };
    // The key of the source net comes first and the general "SchemeDefinition" is the fallback;
    // the second read is skipped once the first succeeds.
    if (!read(getSchemeDefinitionKey(sourceNet)) && !read("SchemeDefinition"))
        return false;

    snapshotBefore();
    const SG::tSettings keptSettings = m_document->settings;
    // The import is made aside: whatever goes wrong on the way, the scheme on the canvas stays
    // as it was.
    CSgFiler imported;
    if (!imported.readFromString(text, sourceNet))
        return false;
    if (!schemeReadNotes().IsEmpty())
        AfxMessageBox(schemeReadNotes(), MB_ICONINFORMATION);
    tSymbolPropsMap blockProps;
    // Has to run before setTrade(own) below, so that the trade key belongs to the scheme as it was
    // read.
    loadSymbolProps(blockProps, imported.getTradeKey(), imported.getGeneratorName());
    const int ownMedium = own == CSgFiler::kSewerage ? 128 : 8;
    std::vector<SG::tSymbol*> symbols;
    // The pointers lead to the symbols of the imported scheme, so the loop edits them in place. It
    // finishes before any symbol is appended, which could move them.
    imported.indexForDrawing(symbols);
    for (SG::tSymbol* symbol : symbols) {
        // The two connection symbols change places: a house connection becomes S_98 and an S_98
        // becomes a house connection. The else keeps a symbol just converted from being turned
        // back. Of the others, T pieces stay and blocks that do not match the own medium are
        // emptied.
        if (symbol->isType(SG::eHouseConnection)) {
            symbol->setBlockName("S_98");
        } else if (symbol->isType(SG::eS98)) {
            symbol->setBlockName("EN806_HouseConnection");
        } else if (!symbol->isType(SG::eTPeace) &&
                   !matchPipeType(lookupSymbolProps(blockProps, symbol->BlockName).mediaMask,
                                  ownMedium, false)) {
            // The slot is carried across clear(), so the emptied symbol still occupies its old
            // place on the strand side.
            const int slot = symbol->slot;
            symbol->clear();
            symbol->slot = slot;
        }
        // Applies to every indexed symbol, including the converted and emptied ones: both pipe
        // sections drop the source net's material and dimension and return to the default
        // material.
        for (SG::tSection* section : {&symbol->Section0, &symbol->Section1}) {
            section->MatInd = -1;
            section->UseDefaultMat = 1;
            section->Dim[0] = 0;
        }
        symbol->ConsumUnitId = 0;
    }
    imported.setTrade(own);
    if (!imported.isEmpty()) {
        if (own == CSgFiler::kSanitary) {
            for (int i = 0; i < imported.getStrangCount(); ++i)
                imported.getStrangData(i).MaxPipeType = 32;
            // A water heater is added only if the import brought none, on side 1 of the first
            // strand in storey 0; that access needs at least one storey and one strand.
            if (!imported.findFirstSymbolOfTypeConst(SG::eWaterHeater) &&
                imported.getStoreyCount() > 0 && imported.getStrangCount() > 0) {
                SG::tSymbol heater;
                // Versions 5 and 6, or a switched-off m_en806Mode, select the indirect heater;
                // otherwise the EN806 block is used.
                heater.setBlockName(HmVersionIs(6) || HmVersionIs(5) || !m_en806Mode
                                        ? "WWB_Indirekt"
                                        : "EN806_WWB_Direkt");
                imported.getStrang(0, 0).sides[1].appendSymbol(heater);
            }
        } else if (own == CSgFiler::kSewerage) {
            // Counterpart for sewerage: a missing S_98 is added to the same strand, but on side 0.
            if (!imported.findFirstSymbolOfTypeConst(SG::eS98) && imported.getStoreyCount() > 0 &&
                imported.getStrangCount() > 0) {
                SG::tSymbol connection;
                connection.setBlockName("S_98");
                imported.getStrang(0, 0).sides[0].appendSymbol(connection);
            }
        }
    }
    // Settings read along with another net's scheme are discarded in favour of this document's
    // own.
    if (sourceNet != own)
        imported.settings = keptSettings;
    // The kept index counts the old scheme's strands, so index 4 could lie beyond two imported
    // ones; anything above 0 restarts at the first strand.
    if (imported.settings.ActualStrangInd > 0)
        imported.settings.ActualStrangInd = 0;
    *m_document = imported;
    m_selection.clear();
    resetStrangView();
    selectPalettePage();
    commitChange();
    return true;
}

bool CDlgSchemeGenerator::importBuilding()
{
    CString filter;
    // The label names only *.pro, but the pattern also lists *.vtm files.
    filter.Format("%s (*.pro)|*.pro;*.vtm|", translate("Gebäudetechnik-Dateien").GetString());
    const CString title = translate("Gebäude importieren");
    CFileDialog dialog(TRUE, "pro", nullptr, kSgSchemeFileFlags, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return false;
    // Unlike importOtherNet, the file is imported straight into the open document, so a failure
    // has to be undone with revertToSnapshot.
    snapshotBefore();
    if (!m_document->importBuildingFile(dialog.GetPathName())) {
        revertToSnapshot();
        // A specific error text takes precedence; without one a general read error is shown, so a
        // failed import is never silent.
        if (!schemeErrorText().IsEmpty())
            AfxMessageBox(schemeErrorText(), MB_ICONWARNING);
        else
            AfxMessageBox(translate("Fehler beim Lesen der Datei."), MB_ICONERROR);
        return false;
    }
    m_selection.clear();
    resetStrangView();
    selectPalettePage();
    commitChange();
    return true;
}
