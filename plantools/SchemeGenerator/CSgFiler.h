// CSgFiler: the scheme document: one trade's grid of storeys by strands with their symbols,
// the per-strand data, usage units and settings, and its stored forms.
#pragma once

#include "plantools/SchemeGenerator/SgStrang.h"

#include <map>
#include <memory>
#include <vector>

namespace basekit {
class CNode;
}

// The key suffix of a net type: 0 "_S", 1 "_H", 2 "_G", 3 "_A", else empty.
CString getNetTypeSuffix(int netType);
CString getSchemeDefinitionKey(int trade);
class CSgFiler;
class CSgDrawing;
// The symbol folder of a net type: 0 and 3 "Sanitaer", 1 "Heizung", 2 "Gas"; else empty.
CString getNetSymbolFolder(int netType);
// The symbol folder of the document's trade.
CString getNetSymbolFolder(const CSgFiler& document);
CString getSchemeExtentsKey(int trade);
// 'S' 0, 'H' 1, 'G' 2, 'A' 3 by the first character; else -1.
int getTradeFromLetter(const CString& text);

// The reason the last read or import failed, translated for the dialogs; emptied by every read.
CString& schemeErrorText();
// What the last read that succeeded held to the ranges of the scheme generator's dialogs, one
// value a line, for the caller to show; emptied by every read, empty when nothing was held.
CString& schemeReadNotes();
// The node tree of a file; null with the reason in schemeErrorText().
std::unique_ptr<basekit::CNode> readTreeOfFile(const CString& path);

// Deletes a drawing engine the way the drawing level that made it says.
struct SgDrawingDeleter {
    void (*destroy)(CSgDrawing* drawing) = nullptr;
    void operator()(CSgDrawing* drawing) const { destroy(drawing); }
};

class CSgFiler {
public:
    enum { kSanitary = 0, kHeating = 1, kGas = 2, kSewerage = 3 };

    // The most storeys and strands a scheme has. The tallest buildings have some 160 storeys,
    // and a scheme's storeys are a building's; a building with more than a few hundred risers
    // is drawn as several schemes. So 100,000 cells at most, each a row of symbols on the
    // canvas. The dialogs add no storey or strand beyond them, and a file holding more is not
    // read: 99,000 storeys would draw a scheme 300 km high.
    static constexpr int kMostStoreys = 200;
    static constexpr int kMostStrands = 500;

    CSgFiler();
    // A whole copy, the file's version and edition name included.
    CSgFiler(const CSgFiler& other);
    // Copies the content (trade, units, modified flag, settings, storeys, strand data); the
    // format version and edition name stay.
    CSgFiler& operator=(const CSgFiler& other);
    // Takes the content the assignment copies, leaving `other` without storeys: a scheme built
    // aside is handed over without a copy of its every symbol.
    void takeContent(CSgFiler& other);
    ~CSgFiler();

    void clear();
    void setTrade(int trade) { NetType = trade; }
    int getTrade() const { return NetType; }
    void newScheme(int trade);
    bool isEmpty() const;
    bool hasEditionName() const { return !EditionName.IsEmpty(); }

    CString getGeneratorName() const;
    CString getTradeKey() const;
    CString getDefaultStrangLabel() const;
    CString getStrangLabelPath() const;
    static CString getDefaultStrangName(int i);
    void getDefaultStoreyNames(int i, CString& longName, CString& shortName) const;
    bool useSwissVariants() const;

    // Accessors grow their arrays on demand; a negative index raises the array exception.
    SG::tStorey& getStorey(int i);
    SG::tStrang& getStrang(int storey, int strand);
    SG::tStrangData& getStrangData(int i);
    SG::tStrangSide& getStrangSide(const SG::tSymbolPos& pos);
    SG::tSymbol& getSymbol(const SG::tSymbolPos& pos);
    SG::tSymbol* findSymbolAt(const SG::tSymbolPos& pos);
    bool findSymbolOfType(int type, SG::tSymbolPos& pos);
    SG::tSymbol* getFirstSymbolOfType(int type);
    const SG::tSymbol* findFirstSymbolOfTypeConst(int type) const;
    bool isTradeSymbol(const SG::tSymbol& symbol) const;

    int getStoreyCount() const { return m_storeys.GetSize(); }
    int getStrangCount() const { return m_strangData.GetSize(); }
    const SG::tStorey& storey(int i) const { return m_storeys[i]; }
    const SG::tStrangData& strangData(int i) const { return m_strangData[i]; }

    // Each false, changing nothing, when the scheme has its most storeys (strands) already.
    bool insertStorey(int i);
    void removeStorey(int i);
    // The storeys become those of the drawing's storey records: names and levels.
    void loadStoreysFromDrawing();
    bool insertStrang(int i);
    void initStrangData(int i);
    void removeStrang(int i);
    bool swapStrangs(int a, int b);
    void clearStrang(int storey, int strand);
    void clearSide(const SG::tSymbolPos& pos);
    void copyCell(int fromStorey, int fromStrand, int toStorey, int toStrand);
    void copyStrangToStorey(int fromStorey, int toStorey, int strand);
    void copyStrang(int from, int to);
    void copySide(const SG::tSymbolPos& fromPos, const SG::tSymbolPos& toPos);
    void mirrorSide(int storey, int strand, int side);

    int addUsageUnit(const CString& name);
    int findUsageUnit(int id) const;
    void removeUsageUnit(int id);
    int getUsageUnitCount() const { return m_usageUnits.GetSize(); }
    const SG::tUsageUnit& usageUnit(int i) const { return m_usageUnits[i]; }
    SG::tUsageUnit& usageUnit(int i) { return m_usageUnits[i]; }

    // Every symbol in storey, strand, side, slot order, with back-pointers and positions set.
    void indexForDrawing(std::vector<SG::tSymbol*>& list);
    void resetDrawState();

    // Stored forms. A failed read leaves this document as it was; the reason is in
    // schemeErrorText().
    basekit::CNode* buildTree() const;
    int saveToFile(const CString& path) const;
    int saveToString(CString& text, bool compact = false) const;
    int loadFromFile(const CString& path, int expectedTrade);
    int readFromString(const CString& text, int expectedTrade);
    int readSchemeFile(const basekit::CNode* tree, int expectedTrade);
    // A heating scheme from a heating-project file (see buildSchemeFromBuilding).
    int importBuildingFile(const CString& path);
    void upgradeOldScheme();

    int getFileVersion() const { return m_fileVersion; }

    // The drawing engines of the trades are not the document's to know: the drawing level makes
    // the engine of a document's trade and hands it over with the way to delete it.
    using DrawingDeleter = SgDrawingDeleter;
    using DrawingPtr = std::unique_ptr<CSgDrawing, DrawingDeleter>;
    // Makes the engine of the document's trade with its symbol properties loaded; null for an
    // unknown trade.
    using DrawingFactory = DrawingPtr (*)(CSgFiler& document);
    // The trade factory, lent by the drawing level when it is installed; while none is, no
    // document has a drawing engine.
    static DrawingFactory& drawingFactory();

    // The drawing engine of the document's trade, made on first use and kept until the trade
    // changes; null for a document without a known trade.
    CSgDrawing* getDrawing();
    // A new drawing engine of the trade made by the trade factory; null for an unknown trade.
    DrawingPtr createDrawing();

    const int Version = 3;
    int NetType = -1;
    int modified = 0;
    SG::tSettings settings;
    CString EditionName;

private:
    int readInto(const basekit::CNode& tree, int expectedTrade);
    // Sets every value a dialog edits within what that dialog accepts, noting each it changed
    // in schemeReadNotes().
    void holdToDialogRanges();

    int m_fileVersion = 3;
    CArrayEx<SG::tStorey> m_storeys;
    CArrayEx<SG::tStrangData> m_strangData;
    CArrayEx<SG::tUsageUnit> m_usageUnits;
    int m_value8 = 0;
    double m_runtime = 0;
    // Usage units of copied symbols: source id to the id of the new unit.
    std::map<int, int> m_unitTranslation;
    DrawingPtr m_drawing;
    int m_drawingTrade = -1;
};

// Replaces the document with a heating scheme built from a heating project's tree: 1 on success;
// 0 with the document unchanged for a project older than version 8, a single-pipe riser or data
// that does not fit together (the reason is then in schemeErrorText()).
int buildSchemeFromBuilding(CSgFiler& document, const basekit::CNode& tree);

// One symbol node: the symbol palette and clipboard store single symbols this way.
void writeSymbolNode(basekit::CNode& parent, const SG::tSymbol& symbol);
void readSymbolNode(const basekit::CNode& node, SG::tSymbol& symbol);
