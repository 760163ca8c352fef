// The scheme document: creation, keys and names, its drawing engine, access, the editing of
// storeys, strands, sides and usage units, and its storeys read from the drawing's records.
#include "plantools/SchemeGenerator/CSgFiler.h"

#include "plantools/SchemeGenerator/SgSymbolProps.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/Edition.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

using plantools::app::translate;

// Keeps one trade's scheme as rows of storeys holding strand cells, beside a list of per-strand
// data whose index is the cell's column. Inserting, removing or swapping a strand therefore
// changes the list and the rows together. Copies of cells end in copySide(), which shares one map
// of new usage units until a calling operation empties it. Before drawing, indexForDrawing() links
// symbols, cells, storeys and strand data by pointers into these arrays, so it has to run again
// after an edit; resetDrawState() takes the links between storeys and cells away. The drawing
// engine is made lazily and follows the trade.
CString getNetTypeSuffix(int netType)
{
    switch (netType) {
    case 0:
        return "_S";
    case 1:
        return "_H";
    case 2:
        return "_G";
    case 3:
        return "_A";
    default:
        return {};
    }
}

// Heating, trade 1, gives "SchemeDefinition_H"; an unknown trade gives the bare
// "SchemeDefinition", because its suffix is empty.
CString getSchemeDefinitionKey(int trade)
{
    return "SchemeDefinition" + getNetTypeSuffix(trade).str();
}

CString getNetSymbolFolder(int netType)
{
    switch (netType) {
    case CSgFiler::kSanitary:
    case CSgFiler::kSewerage:
        return "Sanitaer";
    case CSgFiler::kHeating:
        return "Heizung";
    case CSgFiler::kGas:
        return "Gas";
    default:
        return {};
    }
}

CString getNetSymbolFolder(const CSgFiler& document)
{
    return getNetSymbolFolder(document.getTrade());
}

CString getSchemeExtentsKey(int trade)
{
    return "SchemeExtents" + getNetTypeSuffix(trade).str();
}

int getTradeFromLetter(const CString& text)
{
    // Empty text is turned into a null character first, so index 0 is not read and the result is
    // -1. The match is case-sensitive: "H" gives 1, "h" gives -1.
    switch (text.IsEmpty() ? '\0' : text[0]) {
    case 'S':
        return 0;
    case 'H':
        return 1;
    case 'G':
        return 2;
    case 'A':
        return 3;
    default:
        return -1;
    }
}

// One text for the whole program, built on first use. Callers get a reference to it, so a later
// read overwrites what an earlier one left; take a copy to keep it.
CString& schemeErrorText()
{
    static CString text;
    return text;
}

CString& schemeReadNotes()
{
    static CString text;
    return text;
}

CSgFiler::CSgFiler()
{
    clear();
}

// The assignment leaves out the file version and edition name, so they are added here. The drawing
// engine is not copied, since it was made for the other document; the copy gets its own on the
// first getDrawing().
CSgFiler::CSgFiler(const CSgFiler& other) : CSgFiler()
{
    *this = other;
    m_fileVersion = other.m_fileVersion;
    EditionName = other.EditionName;
}

CSgFiler::~CSgFiler() = default;

CSgFiler::DrawingFactory& CSgFiler::drawingFactory()
{
    static DrawingFactory factory = nullptr;
    return factory;
}

CSgFiler::DrawingPtr CSgFiler::createDrawing()
{
    if (DrawingFactory factory = drawingFactory())
        return factory(*this);
    // Without a factory the pointer is null and so is its deleter function; unique_ptr does not
    // call the deleter for a null pointer.
    return nullptr;
}

// NetType can change through setTrade(), an assignment or clear(), none of which touches the
// engine, so the trade is compared on each call. A pointer from an earlier call is dead once a
// call after a trade change has replaced the engine. A null result is not remembered: the next
// call asks the factory again.
CSgDrawing* CSgFiler::getDrawing()
{
    // The engine of another trade would draw with the wrong rules.
    if (m_drawing && m_drawingTrade != NetType)
        m_drawing.reset();
    if (!m_drawing) {
        m_drawing = createDrawing();
        m_drawingTrade = NetType;
    }
    return m_drawing.get();
}

// The engine and the map of copied units stay this document's own. If the copied trade differs,
// the next getDrawing() drops the old engine.
CSgFiler& CSgFiler::operator=(const CSgFiler& other)
{
    if (this == &other)
        return *this;
    NetType = other.NetType;
    m_usageUnits.Copy(other.m_usageUnits);
    modified = other.modified;
    settings = other.settings;
    m_storeys.Copy(other.m_storeys);
    m_strangData.Copy(other.m_strangData);
    return *this;
}

// The three arrays are moved, while trade, modified flag and settings are copied, so the other
// document still has those. Its file version and edition name are not taken over, as with the
// assignment.
void CSgFiler::takeContent(CSgFiler& other)
{
    if (this == &other)
        return;
    NetType = other.NetType;
    m_usageUnits = std::move(other.m_usageUnits);
    modified = other.modified;
    settings = other.settings;
    m_storeys = std::move(other.m_storeys);
    m_strangData = std::move(other.m_strangData);
}

// The drawing engine survives this. It is dropped only when getDrawing() finds another trade, so a
// new scheme of the same trade can go on using it.
void CSgFiler::clear()
{
    modified = 0;
    NetType = -1;
    m_fileVersion = Version;
    m_storeys.SetSize(0);
    m_strangData.SetSize(0);
    m_usageUnits.SetSize(0);
    EditionName.Empty();
    settings.reset();
}

void CSgFiler::newScheme(int trade)
{
    // Has to come first, as it sets the trade to -1 and resets the settings. The default label
    // below in turn depends on the new trade.
    clear();
    NetType = trade;
    settings.StrangLabel = getDefaultStrangLabel();
    if (trade == kSanitary && (HmVersionIs(5) || HmVersionIs(6)))
        settings.Einbauart = "WHA";
}

// A symbol entry counts even when it has no block name.
bool CSgFiler::isEmpty() const
{
    for (const SG::tStorey& storey : m_storeys) {
        // Only cells that have strand data count. A row of 4 cells with 3 strand entries is
        // searched in columns 0 to 2, and a shorter row is searched to its own end.
        const int cells = std::min(storey.strands.GetSize(), m_strangData.GetSize());
        for (int j = 0; j < cells; ++j)
            for (const SG::tStrangSide& side : storey.strands[j].sides)
                if (!side.symbols.IsEmpty())
                    return false;
    }
    return true;
}

CString CSgFiler::getGeneratorName() const
{
    switch (NetType) {
    case kSanitary:
        return "Generator_Sanitary";
    case kHeating:
        return "Generator_Heating";
    case kGas:
        return "Generator_Gas";
    case kSewerage:
        return "Generator_Sewerage";
    default:
        return {};
    }
}

// Sewerage shares "S" with sanitary here, although its net type suffix is "_A". The key cannot be
// turned back into the trade: getTradeFromLetter() gives 0 for both.
CString CSgFiler::getTradeKey() const
{
    switch (NetType) {
    case kSanitary:
    case kSewerage:
        return "S";
    case kHeating:
        return "H";
    case kGas:
        return "G";
    default:
        return {};
    }
}

CString CSgFiler::getDefaultStrangLabel() const
{
    return NetType == kHeating ? "Heizung_Strang" : "Strang";
}

CString CSgFiler::getStrangLabelPath() const
{
    CString label = settings.StrangLabel.IsEmpty() ? getDefaultStrangLabel() : settings.StrangLabel;
    CDllModule self;
    CString folder;
    // The address of a function in this code identifies the module it was loaded from, whichever
    // program is the host. If that fails, the folder stays empty and the path begins with
    // "Labels/".
    if (self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&getNetTypeSuffix)))) {
        folder = self.Get(DllModule::eUserData);
        // A user who keeps no label of his own (as drawing or as DXF) takes the shipped one.
        std::error_code ec;
        const std::string own = (folder + "Labels/" + label).str();
        // The error-code form of exists() does not throw on a file system error but reports false,
        // so an unreadable user folder leads to the shipped label.
        if (!std::filesystem::exists(own + ".dwg", ec) &&
            !std::filesystem::exists(own + ".dxf", ec))
            folder = self.Get(DllModule::eStdData);
    }
    return CLocalizer::GetLocalizedFile(folder + "Labels/" + label + ".dwg", 1);
}

namespace {

// A storey's measure in millimetres as the scheme counts them. The records come from the drawing
// or the user's settings as written: a value that is no number, or beyond the 1000 m a storey
// import accepts, is no measure and counts as 0 (rounding it into an int would be undefined).
int storeyMillimetres(double value)
{
    constexpr double kMaxMillimetres = 1000.0 * 1000.0;
    // Written as a negation so that NaN is caught too: a comparison with NaN is false, which makes
    // the condition true. Infinity fails the bound in the ordinary way.
    if (!(std::fabs(value) <= kMaxMillimetres))
        return 0;
    // Halves round away from zero, so 2499.5 becomes 2500. Negative values within the bound keep
    // their sign.
    return static_cast<int>(std::lround(value));
}

// Default names go onto drawings, so they are taken in the print language.
CString translateForPrint(const char* text)
{
    auto& manager = basekit::CTranslationManager::GetInstance();
    const CString print = manager.GetActualPrintLanguage();
    if (print.IsEmpty() || print == manager.GetLanguage())
        return translate(text);
    // The manager is a shared instance, so the switch would affect other lookups as well. It lasts
    // for this one translation, and an early return added in between would leave the print
    // language set.
    manager.SetLanguage(print);
    CString result = translate(text);
    manager.ResetLanguage();
    return result;
}

// The format comes from a translation and must keep exactly one integer placeholder, as it is
// handed to a printf-style call.
CString formatInt(const CString& format, int value)
{
    CString text;
    text.Format(format.GetString(), value);
    return text;
}

} // namespace

// Counts from 1 for an index from 0: index 0 gives "1. Strang" in the print language. Inserting,
// removing and swapping compare stored names with this text, so a default name made under another
// print language is treated as one the user gave.
CString CSgFiler::getDefaultStrangName(int i)
{
    return formatInt(translateForPrint("%d. Strang"), i + 1);
}

void CSgFiler::getDefaultStoreyNames(int i, CString& longName, CString& shortName) const
{
    // The index of the ground floor: 1 when storey 0 is recognised as a basement by its layer key
    // or name in the current language, else 0. With a basement, index 0 is the basement, 1 the
    // ground floor and 2 the first upper floor. Without one, index 0 is the ground floor and -1
    // asks for the basement names. Lower indices leave both texts as they were.
    int b = 0;
    if (!m_storeys.IsEmpty() && (m_storeys[0].LayerKey == translate("@Keller@KG") ||
                                 m_storeys[0].Name == translate("Keller")))
        b = 1;
    if (i == b - 1) {
        longName = translate("Keller");
        shortName = translate("@Keller@KG");
    } else if (i == b) {
        longName = translate("Erdgeschoss");
        shortName = translate("@Erdgeschoss@EG");
    } else if (i > b) {
        const int n = i - b;
        longName = formatInt(translate("%i. Obergeschoss"), n);
        // Layer keys are as long as the layer mask allows; "OG" and a digit may not fit.
        const bool narrow = FrameworkHelpers::GetMaxLayerKeyLength('G') < 3;
        shortName.Format("%s%i", translate(narrow ? "@Geschoss@G" : "@Obergeschoss@OG").GetString(),
                         n);
    } else {
        return;
    }
    // In Russian the ground floor counts as the first storey, so the names just set are replaced:
    // with a basement, index 1 gives number 1 and index 2 gives number 2. The basement keeps its
    // names.
    if (i >= b && basekit::CTranslationManager::GetInstance().GetLanguage() == "RU") {
        const int n = i - b + 1;
        longName.Format("%i. %s", n, translate("Geschoss").GetString());
        CString g = translate("@Geschoss@G");
        g.MakeLower();
        shortName.Format("%i%s", n, g.GetString());
    }
}

bool CSgFiler::useSwissVariants() const
{
    // An edition name held by the document goes before that of the running program.
    const CString edition =
        EditionName.IsEmpty() ? basekit::Edition::GetEditionName() : EditionName;
    return edition == "Quelmark" || CLocalizer::GetMyRegionsToken() == "CHE";
}

// Growing the array can move the storeys in memory, so a reference to a storey or cell taken
// earlier may not outlive a call with a new index.
SG::tStorey& CSgFiler::getStorey(int i)
{
    if (i >= m_storeys.GetSize())
        m_storeys.SetSize(i + 1);
    return m_storeys[i];
}

// Only this storey's row grows. The strand data and the rows of the other storeys keep their
// length, which is why other methods check a column against both.
SG::tStrang& CSgFiler::getStrang(int i, int j)
{
    SG::tStorey& storey = getStorey(i);
    if (j < 0)
        AfxThrowInvalidArgException();
    if (storey.strands.GetSize() < j + 1)
        storey.insertStrangAt(j);
    return storey.strands[j];
}

SG::tStrangData& CSgFiler::getStrangData(int i)
{
    if (i >= m_strangData.GetSize())
        m_strangData.SetSize(i + 1);
    return m_strangData[i];
}

// The slot of the position is ignored, so callers that mean the whole side pass -1.
SG::tStrangSide& CSgFiler::getStrangSide(const SG::tSymbolPos& pos)
{
    if (pos.side != 0 && pos.side != 1)
        AfxThrowInvalidArgException();
    return getStrang(pos.storey, pos.strand).sides[pos.side];
}

SG::tSymbol& CSgFiler::getSymbol(const SG::tSymbolPos& pos)
{
    return getStrangSide(pos).getSymbolInSlot(pos.slot);
}

// Unlike getSymbol(), this creates nothing: storey and strand must exist already. The pointer
// leads into the side's array and holds only until that array changes.
SG::tSymbol* CSgFiler::findSymbolAt(const SG::tSymbolPos& pos)
{
    if (pos.side != 0 && pos.side != 1)
        return nullptr;
    SG::tStrangSide& side = m_storeys[pos.storey].strands[pos.strand].sides[pos.side];
    // A slot is a place on the side, not an index into the array, and is looked up first; a
    // negative index means that the slot is empty.
    const int index = side.findSlot(pos.slot);
    return index >= 0 ? &side.symbols[index] : nullptr;
}

// Searches storeys from index 0 up, then strands, then side 0 before side 1, and stops at the
// first match. The position carries the symbol's slot, as findSymbolAt() expects. Without a match
// it is reset.
bool CSgFiler::findSymbolOfType(int type, SG::tSymbolPos& pos)
{
    for (int i = 0; i < m_storeys.GetSize(); ++i) {
        SG::tStorey& storey = m_storeys[i];
        for (int j = 0; j < storey.strands.GetSize(); ++j)
            for (int s = 0; s < 2; ++s)
                for (const SG::tSymbol& symbol : storey.strands[j].sides[s].symbols)
                    if (symbol.type == type) {
                        pos.set(i, j, s, symbol.slot);
                        return true;
                    }
    }
    pos.reset();
    return false;
}

SG::tSymbol* CSgFiler::getFirstSymbolOfType(int type)
{
    SG::tSymbolPos pos;
    return findSymbolOfType(type, pos) ? findSymbolAt(pos) : nullptr;
}

const SG::tSymbol* CSgFiler::findFirstSymbolOfTypeConst(int type) const
{
    for (const SG::tStorey& storey : m_storeys)
        for (const SG::tStrang& strang : storey.strands)
            for (const SG::tStrangSide& side : strang.sides)
                for (const SG::tSymbol& symbol : side.symbols)
                    if (symbol.type == type)
                        return &symbol;
    return nullptr;
}

// Sanitary and sewerage accept the same class of symbols; under an unknown trade no symbol
// belongs.
bool CSgFiler::isTradeSymbol(const SG::tSymbol& symbol) const
{
    switch (NetType) {
    case kSanitary:
    case kSewerage:
        return symbol.hasBlockClass(SG::kClassSanitary);
    case kHeating:
        return symbol.hasBlockClass(SG::kClassHeating);
    case kGas:
        return symbol.hasBlockClass(SG::kClassGas);
    default:
        return false;
    }
}

bool CSgFiler::insertStorey(int i)
{
    if (i < 0)
        AfxThrowInvalidArgException();
    if (m_storeys.GetSize() >= kMostStoreys)
        return false;
    m_storeys.InsertAt(i, SG::tStorey());
    SG::tStorey& storey = m_storeys[i];
    storey.setStrangCount(m_strangData.GetSize());
    const SG::tStorey* model = nullptr;
    // The new storey is in already, so the one it displaced is now at i + 1 and serves as the
    // model. With 3 storeys, inserting at 1 copies from index 2, the former storey 1; adding at
    // index 3 copies from index 2 below it. The first storey of a scheme has no model.
    if (i + 1 < m_storeys.GetSize())
        model = &m_storeys[i + 1];
    else if (m_storeys.GetSize() >= 2 && i >= 1)
        model = &m_storeys[i - 1];
    if (model) {
        storey.Height = std::abs(model->Height);
        storey.Deckendicke = std::abs(model->Deckendicke);
    }
    // Only the new storey is named; those moved up keep their names and layer keys.
    getDefaultStoreyNames(i, storey.Name, storey.LayerKey);
    storey.Bodenaufbau = 150;
    return true;
}

void CSgFiler::removeStorey(int i)
{
    if (m_storeys.IsValidIndex(i))
        m_storeys.RemoveAt(i);
}

void CSgFiler::loadStoreysFromDrawing()
{
    // The scheme's storeys are the drawing's, lowest first: the basement is the scheme's storey
    // 0 where the drawing has one.
    const std::vector<tvxGeschossRecord> records = frame3d::storeysByHeight();
    // A scheme has no more storeys than its bound: those of a drawing beyond it are left out.
    const int n = std::min(static_cast<int>(records.size()), kMostStoreys);
    // Storeys are dropped and added at the top only, so those that remain keep their index and
    // their symbols. With 5 storeys and 3 records, storeys 4 and 3 go together with what they
    // hold.
    while (getStoreyCount() > n)
        removeStorey(getStoreyCount() - 1);
    // Ends because n is held to kMostStoreys above; beyond that bound insertStorey() would refuse
    // and the count would stand still.
    while (getStoreyCount() < n)
        insertStorey(getStoreyCount());
    for (int i = 0; i < n; ++i) {
        const tvxGeschossRecord& record = records[static_cast<std::size_t>(i)];
        SG::tStorey& storey = getStorey(i);
        storey.Name = record.designation.IsEmpty() ? record.dictKey : record.designation;
        // A record without a layer key leaves the storey's present one, which for a storey just
        // added is the default.
        if (!record.layerKey.IsEmpty())
            storey.LayerKey = record.layerKey;
        storey.Height = storeyMillimetres(record.height);
        storey.Bodenaufbau = storeyMillimetres(record.floorBuildUp);
        storey.Abhangdecke = storeyMillimetres(record.suspendedCeiling);
        storey.Deckendicke = storeyMillimetres(record.slabThickness);
    }
}

bool CSgFiler::insertStrang(int i)
{
    if (i < 0)
        AfxThrowInvalidArgException();
    if (m_strangData.GetSize() >= kMostStrands)
        return false;
    m_strangData.InsertAt(i, SG::tStrangData());
    initStrangData(i);
    // Each row gets its cell at the same index as the new strand data, which keeps column and data
    // entry paired.
    for (SG::tStorey& storey : m_storeys)
        storey.insertStrangAt(i);
    return true;
}

// Expects the new entry to be in the list already, with the later ones moved up by one. Inserting
// at 0 before "1. Strang" puts that name at index 1, where it equals the default of index 0 and
// becomes "2. Strang".
void CSgFiler::initStrangData(int i)
{
    SG::tStrangData& data = getStrangData(i);
    data.Name = getDefaultStrangName(i);
    // Default names follow their strand; names the user gave stay.
    for (int k = i + 1; k < m_strangData.GetSize(); ++k)
        if (m_strangData[k].Name == getDefaultStrangName(k - 1))
            m_strangData[k].Name = getDefaultStrangName(k);
    if (NetType == kHeating) {
        if (TARVEXVARS* store = plantools::app::settingsStore()) {
            double value = 0;
            // A value is taken only when the store reports 1; otherwise the strand keeps the
            // temperature it has.
            if (store->get("VLTEMP", value, 2) == 1)
                data.VLTemp = value;
            if (store->get("RLTEMP", value, 2) == 1)
                data.RLTemp = value;
        }
    } else if (NetType == kSanitary && data.MaxPipeType == 0) {
        data.MaxPipeType = 32;
    }
}

void CSgFiler::removeStrang(int i)
{
    if (!m_strangData.IsValidIndex(i))
        return;
    // Runs before the removal, while each entry is still at its old index. Removing the first of
    // three strands turns "2. Strang" into "1. Strang" and "3. Strang" into "2. Strang".
    for (int k = i + 1; k < m_strangData.GetSize(); ++k)
        if (m_strangData[k].Name == getDefaultStrangName(k))
            m_strangData[k].Name = getDefaultStrangName(k - 1);
    m_strangData.RemoveAt(i);
    for (SG::tStorey& storey : m_storeys)
        if (storey.strands.IsValidIndex(i))
            storey.strands.RemoveAt(i);
}

// Default names stay with the place, names the user gave go with the strand. For strands 0 and 2
// with default names, the names are exchanged first to "3. Strang" and "1. Strang"; the swap of
// the entries then puts "1. Strang" back at index 0.
bool CSgFiler::swapStrangs(int a, int b)
{
    if (!m_strangData.IsValidIndex(a) || !m_strangData.IsValidIndex(b))
        return false;
    const CString nameA = getDefaultStrangName(a);
    const CString nameB = getDefaultStrangName(b);
    for (int k : {a, b}) {
        CString& name = m_strangData[k].Name;
        if (name == nameA)
            name = nameB;
        else if (name == nameB)
            name = nameA;
    }
    m_strangData.Swap(a, b);
    for (SG::tStorey& storey : m_storeys)
        storey.strands.Swap(a, b);
    return true;
}

// Empties both sides of the strand in this one storey. The index check matters because
// getStrangSide() would otherwise create missing cells.
void CSgFiler::clearStrang(int storey, int strand)
{
    if (!m_storeys.IsValidIndex(storey) || !m_strangData.IsValidIndex(strand))
        return;
    clearSide(SG::tSymbolPos(storey, strand, 0, -1));
    clearSide(SG::tSymbolPos(storey, strand, 1, -1));
}

void CSgFiler::clearSide(const SG::tSymbolPos& pos)
{
    getStrangSide(pos).clear();
}

// A cell copied onto itself is left alone, as its symbols would otherwise move to new usage units.
void CSgFiler::copyCell(int fromStorey, int fromStrand, int toStorey, int toStrand)
{
    if (fromStorey == toStorey && fromStrand == toStrand)
        return;
    // The map lasts for one cell, so a unit found on both sides becomes one new unit. copyStrang()
    // comes here once per storey and so gets separate new units for each storey.
    m_unitTranslation.clear();
    for (int side = 0; side < 2; ++side)
        copySide(SG::tSymbolPos(fromStorey, fromStrand, side, -1),
                 SG::tSymbolPos(toStorey, toStrand, side, -1));
    // The copies of the sides above have created both cells, so neither call grows an array here.
    getStrang(toStorey, toStrand).Section = getStrang(fromStorey, fromStrand).Section;
}

void CSgFiler::copyStrangToStorey(int fromStorey, int toStorey, int strand)
{
    if (m_storeys.IsValidIndex(fromStorey) && m_storeys.IsValidIndex(toStorey))
        copyCell(fromStorey, strand, toStorey, strand);
}

void CSgFiler::copyStrang(int from, int to)
{
    if (!m_strangData.IsValidIndex(from) || !m_strangData.IsValidIndex(to) || from == to)
        return;
    // Takes the whole entry, the name included. The strand index and cell pointers that come along
    // belong to the source until indexForDrawing() sets them again.
    m_strangData[to] = m_strangData[from];
    for (int i = 0; i < m_storeys.GetSize(); ++i) {
        copyCell(i, from, i, to);
        // Taken after copyCell(), when both cells exist; the second call therefore cannot move the
        // first one's cell. Symbols and section are copied by then, the pipe positions are not.
        const SG::tStrang& source = getStrang(i, from);
        SG::tStrang& target = getStrang(i, to);
        target.PipesPos[0] = source.PipesPos[0];
        target.PipesPos[1] = source.PipesPos[1];
    }
}

// Replaces what the target side holds. The map of new units is not emptied here: copyCell() and
// mirrorSide() do so first, while direct calls in a row go on sharing it.
void CSgFiler::copySide(const SG::tSymbolPos& fromPos, const SG::tSymbolPos& toPos)
{
    // Copied first: the target cell may be created, which can move the source in memory.
    getStrangSide(toPos);
    const SG::tStrangSide source = getStrangSide(fromPos);
    SG::tStrangSide& target = getStrangSide(toPos);
    target.clear();
    for (const SG::tSymbol& symbol : source.symbols) {
        // An entry without a block name is left out, so its slot is empty in the copy.
        if (!symbol.hasBlockName())
            continue;
        const int index = target.symbols.Add(symbol);
        SG::tSymbol& copy = target.symbols[index];
        if (copy.Pin != 0) {
            copy.clearEntityLink();
        } else if (copy.ConsumUnitId > 0) {
            // All copies of one unit made by one operation share one new unit.
            auto it = m_unitTranslation.find(copy.ConsumUnitId);
            // A new unit is added only at the first meeting, since addUsageUnit() appends each
            // time. If three symbols belong to unit 2 and the highest unit is 5, the first makes
            // unit 6 and the others reuse it.
            if (it == m_unitTranslation.end())
                it = m_unitTranslation.emplace(copy.ConsumUnitId, addUsageUnit(CString())).first;
            copy.ConsumUnitId = it->second;
        }
    }
}

void CSgFiler::mirrorSide(int storey, int strand, int side)
{
    m_unitTranslation.clear();
    const int other = SG::getOppositeSide(side);
    if (other < 0)
        return;
    copySide(SG::tSymbolPos(storey, strand, side, -1), SG::tSymbolPos(storey, strand, other, -1));
    // Only the copies have their connection mode mirrored; the side copied from stays as it is.
    for (SG::tSymbol& symbol : getStrang(storey, strand).sides[other].symbols)
        symbol.setConnMode(SG::mirrorConnMode(symbol.ConnMode));
}

int CSgFiler::addUsageUnit(const CString& name)
{
    SG::tUsageUnit unit;
    // Ids start at 1 because 0 on a symbol means no unit. Units are appended with the last id plus
    // 1, so 1, 2, 5 is followed by 6. Once the last unit is removed, its id can be given again.
    unit.Id = m_usageUnits.IsEmpty() ? 1 : m_usageUnits[m_usageUnits.GetUpperBound()].Id + 1;
    unit.name = name;
    m_usageUnits.Add(unit);
    return unit.Id;
}

// Gives the index in the list, not the id; -1 when there is no such unit.
int CSgFiler::findUsageUnit(int id) const
{
    for (int i = 0; i < m_usageUnits.GetSize(); ++i)
        if (m_usageUnits[i].Id == id)
            return i;
    return -1;
}

// Detaches the symbols of the unit first, then removes each unit that no symbol uses, not only the
// one asked for. If unit 3 has no symbols, removing unit 2 takes it away as well.
void CSgFiler::removeUsageUnit(int id)
{
    std::vector<SG::tSymbol*> all;
    indexForDrawing(all);
    for (SG::tSymbol* symbol : all)
        if (symbol->ConsumUnitId == id)
            symbol->ConsumUnitId = 0;
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = m_usageUnits.GetUpperBound(); i >= 0; --i) {
        const int unit = m_usageUnits[i].Id;
        const bool used = std::any_of(all.begin(), all.end(), [unit](const SG::tSymbol* s) {
            return s->ConsumUnitId == unit;
        });
        if (!used)
            m_usageUnits.RemoveAt(i);
    }
}

void CSgFiler::indexForDrawing(std::vector<SG::tSymbol*>& list)
{
    list.clear();
    list.reserve(1024);
    for (int k = 0; k < m_strangData.GetSize(); ++k) {
        m_strangData[k].strandIndex = k;
        // Sized for each storey and filled with null first, so a storey whose row is too short for
        // this strand leaves null in its place.
        m_strangData[k].cells.assign(static_cast<std::size_t>(m_storeys.GetSize()), nullptr);
    }
    for (int i = 0; i < m_storeys.GetSize(); ++i) {
        SG::tStorey& storey = m_storeys[i];
        storey.index = i;
        for (int j = 0; j < storey.strands.GetSize(); ++j) {
            SG::tStrang& cell = storey.strands[j];
            cell.storey = &storey;
            // A cell beyond the strand data keeps null here, yet its symbols still go into the
            // list.
            cell.strangData = nullptr;
            if (m_strangData.IsValidIndex(j)) {
                cell.strangData = &m_strangData[j];
                m_strangData[j].cells[static_cast<std::size_t>(i)] = &cell;
            }
            for (int s = 0; s < 2; ++s) {
                SG::tStrangSide& side = cell.sides[s];
                side.owner = &cell;
                for (SG::tSymbol& symbol : side.symbols) {
                    symbol.drawState.pos.set(i, j, s, symbol.slot);
                    list.push_back(&symbol);
                }
            }
        }
    }
}

// Clears positions, layout values and back-pointers; symbols, names and usage units stay. Owner
// and storey pointers are null afterwards until indexForDrawing() runs.
void CSgFiler::resetDrawState()
{
    for (SG::tStorey& storey : m_storeys) {
        storey.index = -1;
        std::fill(std::begin(storey.runtime), std::end(storey.runtime), 0.0);
        for (SG::tStrang& cell : storey.strands) {
            cell.storey = nullptr;
            cell.strangData = nullptr;
            for (SG::tStrangSide& side : cell.sides) {
                side.owner = nullptr;
                side.layoutValue = 0;
                std::fill(std::begin(side.layout), std::end(side.layout), 0.0);
                for (SG::tSymbol& symbol : side.symbols)
                    symbol.drawState.reset();
            }
        }
    }
    for (SG::tStrangData& data : m_strangData)
        SG::resetStrangLanes(data);
    settings.sheetValue = 0;
}
