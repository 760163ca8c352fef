/*
 * Turns the data of strands, sections and symbols into the short texts, slide paths and colours
 * that the canvas draws. The radiator texts share one checked view of the symbol's raw data block,
 * and the tool tips grow piece by piece, with commas between the pieces. The functions leave their
 * document and symbols unchanged. The state kept between calls is the slide path cache, filled by
 * slideFile and emptied by forgetSlideFiles. tradeMedium supplies medium numbers that
 * mediumColourOf then turns into colours.
 */
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <map>
#include <string>

namespace SgCellTexts {
namespace {

using plantools::app::translate;

// The radiator block of a symbol that has one; null for any other data.
const tRadiatorData* radiatorDataOf(const SG::tSymbol& symbol)
{
    // The block is raw bytes, so its exact length is what identifies it as radiator data before
    // the cast. Changing the size of tRadiatorData makes blocks of the former size count as no
    // radiator.
    if (!symbol.getDataBlock() || symbol.getDataLength() != static_cast<int>(sizeof(tRadiatorData)))
        return nullptr;
    return reinterpret_cast<const tRadiatorData*>(symbol.getDataBlock());
}

CString fieldText(const char16_t* field, int width)
{
    return radiatorText(field, width);
}

// The key is the block name without the folder, so for a block already found, a different slides
// folder takes effect only after forgetSlideFiles.
std::map<std::string, CString>& slideCache()
{
    static std::map<std::string, CString> cache;
    return cache;
}

void appendPiece(CString& text, const CString& piece)
{
    if (!text.IsEmpty())
        text += ", ";
    text += piece;
}

} // namespace

CString sectionText(const SG::tSection& section)
{
    CString text;
    if (section.Length > 0) {
        text.Format("%.2f", section.Length);
        // Whole metres are shortened before the remaining points become commas: 3.0 gives "3.00"
        // and then "3,0", while 3.5 gives "3,50". In the reverse order ".00" would no longer be
        // found and 3 m would read "3,00".
        text.Replace(".00", ",0");
        text.Replace('.', ',');
        if (section.AddBend90Count != 0)
            text.AppendFormat("/%d", section.AddBend90Count);
        return text;
    }
    // Reached for a zero or negative length, so a negative length is never printed as a number.
    if (section.AddBend90Count != 0)
        text.Format("../%d", section.AddBend90Count);
    return text;
}

CString heightMenuText(const SG::tSymbol& symbol)
{
    const CString label = translate("Einbauhöhe");
    CString text;
    // Without props of its own the symbol gets the bare label, so no height is shown that it does
    // not hold itself.
    if (const SG::tSymbolProps* props = symbol.findOwnProps())
        text.Format("%s (%i) ...", label.GetString(), static_cast<int>(props->Height));
    else
        text.Format("%s...", label.GetString());
    return text;
}

CString activationSuffix(int value)
{
    CString text;
    if (value == 1)
        text.Format(" (%s)", translate("aktiviert").GetString());
    else if (value == 0)
        text.Format(" (%s)", translate("deaktiviert").GetString());
    return text;
}

CString radiatorCaption(const SG::tSymbol& symbol)
{
    // Without a radiator block the caption still has two lines, an empty one and "0". The
    // temporary from fieldText lives until Format returns, so its pointer may be passed directly.
    const tRadiatorData* data = radiatorDataOf(symbol);
    CString text;
    text.Format("%s\n%d", data ? fieldText(data->roomNumber, 16).GetString() : "",
                data ? data->heatOutput : 0);
    return text;
}

CString radiatorTooltip(const SG::tSymbol& symbol)
{
    // A zeroed block stands in for missing data, so the code below needs no null checks and still
    // prints the sizes as 0/0/0 with output 0.
    tRadiatorData empty{};
    const tRadiatorData* data = radiatorDataOf(symbol);
    if (!data)
        data = &empty;
    CString text;
    const CString room = fieldText(data->roomNumber, 16);
    if (!room.IsEmpty()) {
        CString piece;
        piece.Format("%s %s", translate("Raum-Nr.").GetString(), room.GetString());
        appendPiece(text, piece);
    }
    const CString roomName = fieldText(data->roomName, 64);
    if (!roomName.IsEmpty())
        appendPiece(text, roomName);
    const CString maker = fieldText(data->manufacturer, 64);
    const CString model = fieldText(data->model, 64);
    const CString type = fieldText(data->type, 64);
    // Maker, model and type form a single piece, without commas between them. TrimRight removes
    // the blanks left at the end when the type, or model and type, are empty.
    if (!maker.IsEmpty() || !model.IsEmpty() || !type.IsEmpty()) {
        CString piece;
        piece.Format("%s %s %s", maker.GetString(), model.GetString(), type.GetString());
        piece.TrimRight();
        appendPiece(text, piece);
    }
    CString sizes;
    sizes.Format("%i/%i/%i, %d%s", data->height, data->depth, data->length, data->heatOutput,
                 translate("@Watt@W").GetString());
    // Added without a condition, so the tool tip is not empty even when all the names are.
    appendPiece(text, sizes);
    return text;
}

CString strandTooltip(const CSgFiler& document, int strand)
{
    if (strand < 0 || strand >= document.getStrangCount())
        return CString();
    const SG::tStrangData& data = document.strangData(strand);
    CString text = data.Name;
    static const char* const valveNames[] = {"Statisches Regulierventil", "Differenzdruckregler",
                                             "Absperrarmatur"};
    static const char* const controlNames[] = {"3-Wege-Ventil", "Statisches Regulierventil"};
    // Types count from 1 and the names from 0: type 2 picks valveNames[1], "Differenzdruckregler".
    // Zero or a type above 3 adds nothing; a new name needs this bound raised too.
    if (data.ValveType > 0 && data.ValveType <= 3)
        text += ", " + translate(valveNames[data.ValveType - 1]);
    if (document.getTrade() == CSgFiler::kHeating) {
        CString temperatures;
        temperatures.Format(", %.0f°/%.0f°", data.VLTemp, data.RLTemp);
        text += temperatures;
    }
    if (data.SingleMixed)
        text += ", " + translate("Separater Abgang am Hauptverteiler");
    if (data.ControlValveType > 0 && data.ControlValveType <= 2)
        text += ", " + translate(controlNames[data.ControlValveType - 1]);
    if (data.Filter)
        text += ", " + translate("Schmutzfänger");
    return text;
}

CString slideFile(const CString& slidesFolder, const CString& blockName)
{
    if (blockName.IsEmpty())
        return CString();
    const std::string key = blockName.str();
    // A hit returns without checking the disk again, so a file deleted or renamed later is still
    // reported until the cache is cleared.
    if (const auto found = slideCache().find(key); found != slideCache().end())
        return found->second;
    basekit::CFilePath path(slidesFolder + blockName + ".sld");
    // The block's own name is the default; a non-empty "SlideName" leaf of its symbol entry
    // replaces it.
    if (const basekit::CNode* symbol = CSymbolFileManager::GetInstance().LookupSymbol(blockName)) {
        if (const basekit::CLeaf* slide = symbol->GetLeaf("SlideName");
            slide && !slide->GetValue().IsEmpty())
            path.SetShortFileName(slide->GetValue());
    }
    // Returning before the cache is written keeps misses out of it, so a slide added later is
    // found by the next call.
    if (!path.Exists())
        return CString();
    slideCache()[key] = path.Get();
    return path.Get();
}

void forgetSlideFiles()
{
    slideCache().clear();
}

CString layerMediumName(host::db::ObjectId entity)
{
    host::db::Database* db = host::db::workingDatabase();
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(tvxLayerUtil::getLayername(entity),
                                                            parts, db))
        return {};
    // The decomposition names each part by its dictionary key.
    const CString& mediumKey = frame3d::partOf(parts, frame3d::LayerPart::Medium);
    if (mediumKey.IsEmpty())
        return {};
    const auto medium = frame3d::tvxMedienManager::instance().getAtDictkuerzel(mediumKey, db);
    return medium ? medium->designation : CString();
}

CString displayName(const CString& blockName)
{
    const basekit::CNode* symbol = CSymbolFileManager::GetInstance().LookupSymbol(blockName);
    if (!symbol)
        return blockName;
    const basekit::CLeaf* leaf = symbol->GetLeaf("DisplayName");
    // Only an unknown block falls back to its own name. A known symbol without the leaf passes an
    // empty text on to the translation.
    const CString value = leaf ? leaf->GetValue() : CString();
    return basekit::CTranslationManager::GetInstance().GetDataText(
        value, plantools::app::translationModule());
}

COLORREF usageUnitColour(const SG::tSymbol& symbol)
{
    static const COLORREF colours[] = {0x80FF80, 0xFFFF80, 0xC0C0FF, 0xFFC0FF};
    const int id = symbol.ConsumUnitId;
    // The remainder of a negative id is negative in C++, so 4 is added and the remainder taken
    // again: -1 gives 3, 5 gives 1. The index thus stays within the four colours for every id.
    return colours[(id % 4 + 4) % 4];
}

// Each number returned for a known trade has its own case in mediumColourOf; 0 for other trades
// ends in its default, black.
int tradeMedium(int netType)
{
    switch (netType) {
    case CSgFiler::kSanitary:
        return 8;
    case CSgFiler::kHeating:
        return 1;
    case CSgFiler::kGas:
        return 8192;
    case CSgFiler::kSewerage:
        return 128;
    default:
        return 0;
    }
}

COLORREF mediumColourOf(int medium, int en806Mode)
{
    // A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red and
    // 0xCC0000 is blue. Only medium 32 depends on en806Mode.
    switch (medium) {
    case 1:
    case 16:
        return 0x0000FF;
    case 2:
        return 0xCC0000;
    case 8:
        return 0x00DC00;
    case 32:
        return en806Mode ? 0xFF007F : 0x00BFFF;
    case 128:
        return 0x4C7299;
    case 8192:
        return 0x00B7EC;
    default:
        return 0;
    }
}

} // namespace SgCellTexts
