// The node-tree form of a scheme document: written to and read from trees, files and text,
// with the version rule and the conversion of older schemes.
#include "plantools/SchemeGenerator/CSgFiler.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/Database.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using basekit::CNode;
using plantools::app::translate;

namespace {

// The bound is inclusive: 1000000000 is kept and 1000000001 reads as 0. It applies to values
// inside a list leaf only; a single leaf read by doubleLeaf() is checked for being finite and
// nothing more.
constexpr double kMaxStoredReal = 1e9;

// ---- leaves of several values

// Texts inside a value list keep their ':' and '\' escaped, so a name cannot shift the values
// after it; other backslashes read back as they stand.
std::string escapeField(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == ':' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out;
}

// Undoes escapeField(): an unescaped ':' ends a field, so the text 3:Haus\:A gives the two fields
// 3 and Haus:A. The result starts with one empty field, so an empty value still yields one entry
// and fields[0] exists for callers that take it unchecked, as readInto() does.
std::vector<std::string> splitFields(const std::string& value)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        // A backslash counts as an escape only in front of ':' or another backslash. In C\D, or as
        // the last character of the value, it is an ordinary character; the length test comes
        // first so that value[i + 1] is not read past the end.
        if (ch == '\\' && i + 1 < value.size() && (value[i + 1] == ':' || value[i + 1] == '\\')) {
            // The index moves on to the escaped character and takes it as text, so the loop does
            // not see it again as a separator.
            fields.back() += value[++i];
        } else if (ch == ':') {
            fields.emplace_back();
        } else {
            fields.back() += ch;
        }
    }
    return fields;
}

// Collects values in call order and joins them with ':' into one leaf. Nothing names the single
// values, so their position is the format: each chain of calls has to match the statement order of
// its reader. The node is untouched until addTo() is called.
class FieldWriter {
public:
    FieldWriter& text(const CString& value)
    {
        add(escapeField(value.str()));
        return *this;
    }
    FieldWriter& integer(int value)
    {
        add(std::to_string(value));
        return *this;
    }
    FieldWriter& real(double value)
    {
        // "%f" keeps six decimals, so 0.1234567 is stored as 0.123457 and anything that rounds
        // below 0.000001 comes back as 0.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", value);
        add(buffer);
        return *this;
    }
    void addTo(CNode& node, const char* name) const { node.AddLeaf(name, CString(m_value)); }

private:
    void add(const std::string& field)
    {
        // The separator depends on the count and not on m_value being empty: an empty first text
        // followed by 5 has to give ":5". Testing the string would give "5" and move every later
        // value one place forward.
        if (m_count++ > 0)
            m_value += ':';
        m_value += field;
    }
    std::string m_value;
    int m_count = 0;
};

// Reads the values of one leaf in order; a missing or unreadable value reads as 0 or empty.
class FieldReader {
public:
    // The values are split and copied here, so the reader does not refer to the node afterwards.
    // Without the leaf m_present stays false, which callers test in order to leave their target's
    // values alone; a leaf that exists but is empty counts as present and holds one empty field.
    FieldReader(const CNode& node, const char* name)
    {
        if (const CLeaf* leaf = node.GetLeaf(name)) {
            m_present = true;
            m_fields = splitFields(leaf->value());
        }
    }
    bool present() const { return m_present; }
    int count() const { return static_cast<int>(m_fields.size()); }
    // At the end of the list this returns an empty text and stays where it is, so the numeric
    // readers give 0 from there on. A list that is present but short therefore overwrites the
    // remaining targets with 0 and does not leave their earlier values: "5:6" read into Dim gives
    // 5, 6, 0.
    CString text() { return m_next < m_fields.size() ? CString(m_fields[m_next++]) : CString(); }
    int integer()
    {
        const CString t = text();
        // Takes the leading decimal number and ignores what follows: "12abc" gives 12, "010" gives
        // 10 and a text that starts with no number gives 0.
        return static_cast<int>(std::strtol(t.GetString(), nullptr, 10));
    }
    // Flows, contents and pressures of a scheme stay far below a billion; a stored value beyond
    // that is no such number and would not write back as it was read.
    double real()
    {
        const CString t = text();
        // strtod also accepts words such as "nan" and "inf", which is why the result is tested for
        // being finite. A rejected value becomes 0 and is not cut to the bound.
        const double v = std::strtod(t.GetString(), nullptr);
        return std::isfinite(v) && std::fabs(v) <= kMaxStoredReal ? v : 0.0;
    }

private:
    bool m_present = false;
    std::vector<std::string> m_fields;
    std::size_t m_next = 0;
};

// ---- single leaves

int intLeaf(const CNode& node, const char* name, int fallback)
{
    return node.GetIntLeafValue(nullptr, name, fallback);
}

// A stored value that is infinite or not a number is treated like a missing leaf and gives the
// fallback. Through readDouble() that fallback is the target's present value, so a damaged leaf
// leaves the default in place.
double doubleLeaf(const CNode& node, const char* name, double fallback)
{
    const double v = node.GetDoubleLeafValue(nullptr, name, fallback);
    return std::isfinite(v) ? v : fallback;
}

CString textLeaf(const CNode& node, const char* name, const CString& fallback = CString())
{
    const CLeaf* leaf = node.GetLeaf(name);
    return leaf ? leaf->GetValue() : fallback;
}

void readInt(const CNode& node, const char* name, std::int32_t& target)
{
    // The target's present value is the fallback, so a missing leaf changes nothing. This is what
    // lets the writers leave out default values, and it means the target has to be freshly
    // constructed or cleared before reading.
    target = intLeaf(node, name, target);
}

void readDouble(const CNode& node, const char* name, double& target)
{
    target = doubleLeaf(node, name, target);
}

void readText(const CNode& node, const char* name, CString& target)
{
    target = textLeaf(node, name, target);
}

// `omitted` must be the value that the member holds before it is read. If a default changes in the
// class but not in the call here, a skipped leaf reads back as the new default and the stored
// scheme changes its meaning.
void writeIntIf(CNode& node, const char* name, int value, int omitted)
{
    if (value != omitted)
        node.AddLeaf(name, value);
}

// An empty text leaves no leaf, so on reading it is the same as a text that was not stored:
// readText() then keeps what the target already has.
void writeTextIf(CNode& node, const char* name, const CString& value)
{
    if (!value.IsEmpty())
        node.AddLeaf(name, value);
}

// A node tree held as text: added under `parent` renamed to `name`, when the text parses.
void addTextTree(CNode& parent, const CString& text, const char* name)
{
    // An empty text, or one that does not parse, adds no node and gives no message; the document
    // is then saved without it. The parsed tree passes to the parent. A null `name` would leave
    // the tree its own name.
    if (text.IsEmpty())
        return;
    std::unique_ptr<CNode> tree(CNode::ReadFromString(text));
    if (!tree)
        return;
    if (name)
        tree->SetName(name);
    parent.AddChild(std::move(tree));
}

// The way back from addTextTree(): members such as xData hold a tree as text in memory, while in
// the document it stands as real child nodes.
CString treeText(const CNode& node)
{
    CString text;
    node.WriteToString(text);
    return text;
}

// ---- sections

void writeSection(CNode& parent, const char* name, const SG::tSection& section)
{
    // A section not worth storing leaves no node at all, and readSection() then leaves its target
    // as it is. Within the node each leaf is again written only when its value says something: a
    // Length of 0 or a MatInd of -1 is left out and has to be the reader's starting value.
    if (!section.isWorthStoring())
        return;
    CNode* node = parent.AddChild(name);
    if (section.Length > 0)
        node->AddLeaf("Length", section.Length);
    if (section.AddBend90Count > 0)
        node->AddLeaf("AddBend90Count", section.AddBend90Count);
    if (section.MatInd >= 0)
        node->AddLeaf("MatInd", section.MatInd);
    if (section.UseDefaultMat == 0)
        node->AddLeaf("UseDefaultMat", 0);
    // One positive value is enough to write all three, because the list is read by position: {0,
    // 50, 0} is stored as "0:50:0".
    if (std::any_of(std::begin(section.Dim), std::end(section.Dim), [](int d) { return d > 0; }))
        FieldWriter()
            .integer(section.Dim[0])
            .integer(section.Dim[1])
            .integer(section.Dim[2])
            .addTo(*node, "Dim");
    // The first value decides for the whole list: if it is 0 or less, none of the values is
    // stored.
    if (section.Sewerage[0] > 0) {
        FieldWriter w;
        for (int v : section.Sewerage)
            w.integer(v);
        w.addTo(*node, "Sewerage");
    }
}

void readSection(const CNode& parent, const char* name, SG::tSection& section)
{
    const CNode* node = parent.GetChild(name);
    if (!node)
        return;
    readDouble(*node, "Length", section.Length);
    readInt(*node, "AddBend90Count", section.AddBend90Count);
    readInt(*node, "MatInd", section.MatInd);
    readInt(*node, "UseDefaultMat", section.UseDefaultMat);
    FieldReader dim(*node, "Dim");
    // A missing list leaves the array as it was, while a present one sets every element, with 0
    // for each value the list lacks.
    if (dim.present())
        for (int& d : section.Dim)
            d = dim.integer();
    FieldReader sewerage(*node, "Sewerage");
    if (sewerage.present())
        for (int& v : section.Sewerage)
            v = sewerage.integer();
}

// ---- data blocks of symbols

void writeRadiatorData(CNode& node, const tRadiatorData& d)
{
    // The order here is the file format and has to stay the same as in readRadiatorData(), as do
    // the text capacities 16, 64 and 5. A new value belongs at the end of both: files written
    // before then read it as 0, whereas one put in the middle would shift everything behind it.
    FieldWriter()
        .text(radiatorText(d.roomNumber, 16))
        .text(radiatorText(d.roomName, 64))
        .integer(d.roomTemperature)
        .integer(d.heatOutput)
        .text(radiatorText(d.manufacturer, 64))
        .text(radiatorText(d.type, 64))
        .text(radiatorText(d.model, 64))
        .integer(d.height)
        .integer(d.depth)
        .integer(d.length)
        .integer(d.sections)
        .real(d.massFlow)
        .real(d.waterContent)
        .text(radiatorText(d.connectionCode, 5))
        .text(radiatorText(d.extraText, 16))
        .addTo(node, "RadiatorData");
}

void readRadiatorData(FieldReader& r, tRadiatorData& d)
{
    // Each read moves the reader on by one value, so these statements cannot be reordered. They
    // also have to stay separate statements: as arguments of one call their order of evaluation
    // would not be fixed.
    setRadiatorText(d.roomNumber, 16, r.text());
    setRadiatorText(d.roomName, 64, r.text());
    d.roomTemperature = r.integer();
    d.heatOutput = r.integer();
    setRadiatorText(d.manufacturer, 64, r.text());
    setRadiatorText(d.type, 64, r.text());
    setRadiatorText(d.model, 64, r.text());
    d.height = r.integer();
    d.depth = r.integer();
    d.length = r.integer();
    d.sections = r.integer();
    d.massFlow = r.real();
    d.waterContent = r.real();
    setRadiatorText(d.connectionCode, 5, r.text());
    setRadiatorText(d.extraText, 16, r.text());
}

void writeManifoldData(CNode& node, const tFbhVerteilerData& d)
{
    // The reserved values and text44 are written along with the rest, so that a manifold keeps
    // them through saving and loading. They also hold their places in the list; leaving one out
    // would shift all that follow.
    FieldWriter()
        .real(d.heatOutput)
        .real(d.massFlow)
        .real(d.reserved16)
        .real(d.pressureLoss)
        .real(d.reserved32)
        .integer(d.valid)
        .text(fixedFieldText(d.text44, sizeof d.text44))
        .text(fixedFieldText(d.number, sizeof d.number))
        .text(d.GetName())
        .real(d.reserved184)
        .real(d.reserved192)
        .real(d.waterVolume)
        .integer(d.circuits)
        .integer(d.reserved212)
        .integer(d.connections)
        .addTo(node, "FHManifoldData");
}

void readManifoldData(FieldReader& r, tFbhVerteilerData& d)
{
    d.heatOutput = r.real();
    d.massFlow = r.real();
    d.reserved16 = r.real();
    d.pressureLoss = r.real();
    d.reserved32 = r.real();
    d.valid = r.integer();
    setFixedFieldText(d.text44, sizeof d.text44, r.text());
    setFixedFieldText(d.number, sizeof d.number, r.text());
    d.SetName(r.text());
    d.reserved184 = r.real();
    d.reserved192 = r.real();
    d.waterVolume = r.real();
    d.circuits = r.integer();
    d.reserved212 = r.integer();
    d.connections = r.integer();
}

void writeHouseConnData(CNode& node, const SG::tHouseConnData& d)
{
    // Same rule as for the radiator: thirteen values by position, matched one for one by
    // readHouseConnData(). Reals and integers are mixed, so a swapped pair would still read
    // without complaint and only give wrong numbers.
    FieldWriter()
        .real(d.minPressure)
        .real(d.reducerSetting)
        .integer(d.mode)
        .real(d.pipeLoss)
        .real(d.meterLoss)
        .real(d.reducerFilterLoss)
        .real(d.ceilingDistance)
        .integer(d.filterReducerUnit)
        .integer(d.filter)
        .integer(d.reducer)
        .integer(d.booster)
        .integer(d.last)
        .real(d.boosterSetting)
        .addTo(node, "HouseConnection");
}

void readHouseConnData(FieldReader& r, SG::tHouseConnData& d)
{
    d.minPressure = r.real();
    d.reducerSetting = r.real();
    d.mode = r.integer();
    d.pipeLoss = r.real();
    d.meterLoss = r.real();
    d.reducerFilterLoss = r.real();
    d.ceilingDistance = r.real();
    d.filterReducerUnit = r.integer();
    d.filter = r.integer();
    d.reducer = r.integer();
    d.booster = r.integer();
    d.last = r.integer();
    d.boosterSetting = r.real();
}

// ---- sides

// The side's node is written only with a symbol in it: an empty one would read back as no side
// and the scheme would change on its next save.
void writeSide(CNode& parent, const char* name, const SG::tStrangSide& side)
{
    CNode* node = nullptr;
    // The slot becomes the name of the symbol's node and parseSlot() accepts digits only, so a
    // negative slot could not be read back. Symbols with such a slot or with no block name are
    // left out.
    for (const SG::tSymbol& symbol : side.symbols)
        if (symbol.slot >= 0 && symbol.hasBlockName()) {
            if (!node)
                node = parent.AddChild(name);
            writeSymbolNode(*node, symbol);
        }
}

// Accepts one to nine digits and nothing else, no sign or blank. Nine digits reach 999999999 at
// most, which fits an int, so atoi cannot overflow. On failure `slot` is left untouched. Leading
// zeros are allowed, so "7" and "07" name the same slot, which readSide() settles as a duplicate.
bool parseSlot(const CString& name, int& slot)
{
    const std::string& text = name.str();
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    slot = std::atoi(text.c_str());
    return true;
}

void readSide(const CNode& node, SG::tStrangSide& side)
{
    side.clear();
    // Room for every symbol at once: grown a few at a time, a long side would be moved over
    // again and again.
    side.symbols.SetSize(0, std::max(node.GetChildCount(), 8));
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CNode& child = *node.GetChild(i);
        int slot = 0;
        // The name is tested before anything is added, so a child that is no symbol leaves no
        // empty entry in the side.
        if (!parseSlot(child.GetName(), slot)) {
            CLogger::Write("SchemeGenerator", "Symbol ohne gültigen Platz übergangen: \"%s\"",
                           child.GetName().GetString());
            continue;
        }
        // The symbol is added empty and filled in place, which saves copying it with its data
        // block and parts. readSymbolNode() takes the slot from the node's name again.
        const int index = side.symbols.Add(SG::tSymbol());
        readSymbolNode(child, side.symbols[index]);
    }
    // Every edit relies on a side in ascending, unique slot order; a file need not keep it.
    std::stable_sort(side.symbols.begin(), side.symbols.end(),
                     [](const SG::tSymbol& a, const SG::tSymbol& b) { return a.slot < b.slot; });
    // A slot taken twice keeps its first symbol; the others are left out in one pass, however
    // many there are.
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(side.symbols.GetSize()));
    // Sorting has put equal slots next to each other, so a comparison with the direct neighbour is
    // enough, even if that neighbour was itself dropped: of slots 3, 3, 3, 5 the indices 0 and 3
    // are kept. The sort is stable, so the one kept is the first in the file.
    for (int i = 0; i < side.symbols.GetSize(); ++i) {
        if (i > 0 && side.symbols[i].slot == side.symbols[i - 1].slot) {
            CLogger::Write("SchemeGenerator", "Doppelt belegter Platz %d: \"%s\" übergangen",
                           side.symbols[i].slot, side.symbols[i].BlockName.GetString());
            continue;
        }
        kept.push_back(i);
    }
    // The side is rebuilt only when a duplicate was found; the usual side is not copied.
    if (static_cast<int>(kept.size()) < side.symbols.GetSize()) {
        CArrayEx<SG::tSymbol> unique;
        unique.SetSize(0, static_cast<int>(kept.size()));
        for (int i : kept)
            unique.Add(side.symbols[i]);
        side.symbols.Copy(unique);
    }
    // Puts the growth step back to 8. The step set above was as large as the whole node, which
    // suits loading but not the single insertions of later editing.
    side.symbols.SetSize(side.symbols.GetSize(), 8);
}

// True only when the text is a valid handle and the working database has an object for it. With no
// working database the answer is false, so a symbol read at that time loses its link.
bool hdlExists(const CString& text)
{
    host::db::Database* db = host::db::workingDatabase();
    const auto handle = host::db::Handle::fromString(text.str());
    return db && handle && !db->getObjectId(*handle).isNull();
}

} // namespace

// Writes one symbol as a child named after its slot, with the leaves its type calls for. Parts of
// the symbol go through writeSide(), which calls this function again, so nested symbols are
// written to any depth in the same form.
void writeSymbolNode(CNode& parent, const SG::tSymbol& symbol)
{
    CNode* node = parent.AddChild(CString(std::to_string(symbol.slot)));
    node->AddLeaf("BlockName", symbol.BlockName);
    writeSection(*node, "Section0", symbol.Section0);
    writeSection(*node, "Section1", symbol.Section1);
    writeTextIf(*node, "ConnSetName", symbol.ConnSetName);
    // The typed blocks are read through a copy so that writing changes nothing.
    SG::tSymbol copy(symbol);
    // Presence and length of the block are asked of the original symbol, before the copy's typed
    // getter is used. A block is taken as a structure only if its length is exactly the size of
    // that structure; otherwise the leaf is left out.
    const bool hasBlock = symbol.getDataBlock() != nullptr;
    switch (symbol.type) {
    case SG::eRadiator:
        if (hasBlock && symbol.getDataLength() == sizeof(tRadiatorData))
            writeRadiatorData(*node, *copy.getRadiatorData());
        break;
    case SG::eFHManifold:
        if (hasBlock && symbol.getDataLength() == sizeof(tFbhVerteilerData))
            writeManifoldData(*node, *copy.getFHManifoldData());
        break;
    case SG::eHouseConnection:
        if (hasBlock && symbol.getDataLength() == sizeof(SG::tHouseConnData))
            writeHouseConnData(*node, *copy.getHouseConnData());
        break;
    case SG::eHotWaterTank:
        // The 8 bytes are the two 32-bit integers read just below.
        if (hasBlock && symbol.getDataLength() == 8) {
            const std::int32_t* tank = copy.getHotWaterTankData();
            FieldWriter().integer(tank[0]).integer(tank[1]).addTo(*node, "HotWaterTank");
        }
        break;
    case SG::eWaterHeater:
        writeTextIf(*node, "WaterHeater", copy.getWaterHeaterText());
        break;
    case SG::eFlatStation:
        // The flat station uses the same text member as the water heater, but its text is a node
        // tree. It is therefore stored as a child node and not as a leaf, and readSymbolNode()
        // turns it back into text.
        addTextTree(*node, copy.getWaterHeaterText(), "DrawStation");
        break;
    case SG::eGasMeter:
    case SG::eMultiGasMeter:
        if (hasBlock && symbol.getDataLength() == sizeof(SG::tGasMeterData)) {
            const SG::tGasMeterData& g = *copy.getGasMeterData();
            FieldWriter()
                .integer(g.meterKind)
                .integer(g.shutOff)
                .integer(g.form)
                .integer(g.outletValve)
                .integer(g.regulator)
                .integer(g.regulatorGs)
                .addTo(*node, "GasMeterData");
        }
        break;
    default:
        break;
    }
    writeIntIf(*node, "ConnMode", symbol.ConnMode, -1);
    // Both values are written as soon as one differs from -1, since the list is read by position:
    // {-1, 2} is stored as "-1:2".
    if (symbol.LoopMode[0] != -1 || symbol.LoopMode[1] != -1)
        FieldWriter()
            .integer(symbol.LoopMode[0])
            .integer(symbol.LoopMode[1])
            .addTo(*node, "LoopMode");
    if (symbol.Pin > 0)
        node->AddLeaf("Pin", symbol.Pin);
    if (symbol.ConsumUnitId > 0)
        node->AddLeaf("ConsumUnitId", symbol.ConsumUnitId);
    // "0" is treated as no link, just like an empty text.
    if (!symbol.Hdl2d.IsEmpty() && symbol.Hdl2d != "0")
        node->AddLeaf("Hdl2d", symbol.Hdl2d);
    // 1 is the value left out for a symbol. The strand's leaf of the same name in
    // writeStrangData() leaves out 3, so the two calls are not interchangeable.
    writeIntIf(*node, "ValveType", symbol.ValveType, 1);
    addTextTree(*node, symbol.xData, "xData");
    if (symbol.hasSubElements())
        writeSide(*node, "SubElements", *symbol.getSubElements());
    // The leaf is written only for a symbol with properties of its own. Its presence is what makes
    // the reader ask for such properties, so writing it for all symbols would give them to symbols
    // that had none.
    if (const SG::tSymbolProps* props = symbol.findOwnProps())
        node->AddLeaf("Height", props->Height);
}

// Fills a freshly made symbol from its node. The name comes first, then the data block that the
// symbol's type calls for, then the leaves common to all types and at last the parts, which are
// read through readSide() and so lead back here for each of them.
void readSymbolNode(const CNode& node, SG::tSymbol& symbol)
{
    int slot = 0;
    // readSide() has already refused names that are no slot; for any other caller such a name
    // gives slot 0.
    symbol.slot = parseSlot(node.GetName(), slot) ? slot : 0;
    const CLeaf* name = node.GetLeaf("BlockName");
    // "B" is accepted as a second name of the leaf, but only when "BlockName" is missing. Writing
    // uses "BlockName" alone.
    if (!name)
        name = node.GetLeaf("B");
    // The document stores no type, and the switch below goes by symbol.type. The block name
    // therefore has to be set before any typed data is read; moving this line down would make the
    // data blocks be skipped.
    symbol.setBlockName(name ? name->GetValue() : CString());
    readSection(node, "Section0", symbol.Section0);
    readSection(node, "Section1", symbol.Section1);
    readText(node, "ConnSetName", symbol.ConnSetName);

    switch (symbol.type) {
    case SG::eRadiator:
        // The typed block is asked for only when its leaf exists, so a symbol without stored data
        // is left as setBlockName() made it. The same holds for the other list leaves below.
        if (FieldReader r(node, "RadiatorData"); r.present())
            readRadiatorData(r, *symbol.getRadiatorData());
        break;
    case SG::eFHManifold:
        if (FieldReader r(node, "FHManifoldData"); r.present()) {
            tFbhVerteilerData* data = symbol.getFHManifoldData();
            readManifoldData(r, *data);
        }
        break;
    case SG::eHouseConnection:
        if (FieldReader r(node, "HouseConnection"); r.present())
            readHouseConnData(r, *symbol.getHouseConnData());
        break;
    case SG::eHotWaterTank:
        if (FieldReader r(node, "HotWaterTank"); r.present()) {
            std::int32_t* tank = symbol.getHotWaterTankData();
            tank[0] = r.integer();
            tank[1] = r.integer();
        }
        break;
    case SG::eWaterHeater:
        readText(node, "WaterHeater", symbol.getWaterHeaterText());
        break;
    case SG::eFlatStation:
        if (const CNode* station = node.GetChild("DrawStation"))
            symbol.getWaterHeaterText() = treeText(*station);
        break;
    case SG::eGasMeter:
    case SG::eMultiGasMeter: {
        if (FieldReader r(node, "GasMeterData"); r.present()) {
            SG::tGasMeterData& g = *symbol.getGasMeterData();
            g.meterKind = r.integer();
            g.shutOff = r.integer();
            g.form = r.integer();
            g.outletValve = r.integer();
            g.regulator = r.integer();
            g.regulatorGs = r.integer();
        }
        // The meter with regulator and flow monitor became a plain meter with both flags.
        if (symbol.BlockName == "X_GZZ_AEHDRGGS") {
            // The rename comes after the leaf has been read, so the two flags set here stand over
            // whatever the list said. The data is fetched again after the rename instead of using
            // a reference taken before it.
            symbol.setBlockName("GasMeter");
            symbol.getGasMeterData()->regulator = 1;
            symbol.getGasMeterData()->regulatorGs = 1;
        }
        break;
    }
    default:
        break;
    }

    readInt(node, "ConnMode", symbol.ConnMode);
    if (FieldReader r(node, "LoopMode"); r.present()) {
        symbol.LoopMode[0] = r.integer();
        symbol.LoopMode[1] = r.integer();
    }
    readInt(node, "Pin", symbol.Pin);
    readInt(node, "ConsumUnitId", symbol.ConsumUnitId);
    readText(node, "Hdl2d", symbol.Hdl2d);
    // A link to a plan entity that is gone is dropped.
    if (!symbol.Hdl2d.IsEmpty() && !hdlExists(symbol.Hdl2d))
        symbol.Hdl2d.Empty();
    readInt(node, "ValveType", symbol.ValveType);
    if (const CNode* x = node.GetChild("xData"))
        symbol.xData = treeText(*x);
    if (const CNode* parts = node.GetChild("SubElements")) {
        // The parts are first read as a side of their own, which gives them sorted and unique
        // slots, and are then appended one by one. A "SubElements" node without any usable symbol
        // thus adds nothing to the symbol.
        SG::tStrangSide side;
        readSide(*parts, side);
        for (const SG::tSymbol& part : side.symbols) {
            const int index = symbol.appendSubElement(part);
            CArrayEx<SG::tSymbol>& appended = symbol.getSubElements()->symbols;
            // Room for all the parts once the first is in, as for a side.
            if (index == 0)
                appended.SetSize(1, side.symbols.GetSize());
            // The slot from the file is put back after appending, so gaps survive: parts at slots
            // 0 and 2 do not become 0 and 1.
            appended[index].slot = part.slot;
        }
        if (SG::tStrangSide* appended = symbol.getSubElements())
            appended->symbols.SetSize(appended->symbols.GetSize(), 8);
    }
    // Only these types and the block "G_DS" take a height of their own. For any other symbol the
    // leaf is ignored, and because it then gets no own properties the leaf is also gone at the
    // next save.
    if (node.GetLeaf("Height") &&
        (symbol.isOneOfTypes({SG::eConnType, SG::eFHManifold, SG::ePotableWaterConsumer}) ||
         symbol.BlockName == "G_DS"))
        symbol.getOwnProps().Height = intLeaf(node, "Height", 0);
}

namespace {

// Name and sections are common to all trades; the rest depends on `trade`. readStrangData() has
// the same switch, so a new option needs its line in both, under the same trade and leaf name.
void writeStrangData(CNode& parent, const SG::tStrangData& data, int trade)
{
    CNode* node = parent.AddChild("StrangData");
    writeTextIf(*node, "Name", data.Name);
    writeSection(*node, "Section", data.Section);
    writeSection(*node, "Material", data.Material);
    writeSection(*node, "ManifoldSection", data.ManifoldSection);
    switch (trade) {
    case CSgFiler::kSanitary:
        // Written even when it is 0, because the reader takes the presence of this leaf as the
        // sign that the older "MediumKeys" leaf need not be looked at.
        node->AddLeaf("MaxPipeType", data.MaxPipeType);
        writeTextIf(*node, "VentBlockName", data.VentBlockName);
        if (data.Valves[0] != 1 || data.Valves[1] != 1 || data.Valves[2] != 1)
            FieldWriter()
                .integer(data.Valves[0])
                .integer(data.Valves[1])
                .integer(data.Valves[2])
                .addTo(*node, "Valves");
        writeIntIf(*node, "OutletNr", data.OutletNr, -1);
        break;
    case CSgFiler::kHeating:
        if (data.VLTemp != 0)
            node->AddLeaf("VLTemp", data.VLTemp);
        if (data.RLTemp != 0)
            node->AddLeaf("RLTemp", data.RLTemp);
        writeIntIf(*node, "SingleMixed", data.SingleMixed, 0);
        // The value left out is 3 here, while a symbol's ValveType leaves out 1.
        writeIntIf(*node, "ValveType", data.ValveType, 3);
        writeIntIf(*node, "ControlValveType", data.ControlValveType, 1);
        writeIntIf(*node, "PumpMedium", data.PumpMedium, 1);
        writeIntIf(*node, "Filter", data.Filter, 0);
        break;
    case CSgFiler::kGas:
        writeIntIf(*node, "CutoffValveType", data.CutoffValveType, 0);
        break;
    default:
        break;
    }
}

void readStrangData(const CNode& node, SG::tStrangData& data, int trade)
{
    readText(node, "Name", data.Name);
    readSection(node, "Section", data.Section);
    readSection(node, "Material", data.Material);
    readSection(node, "ManifoldSection", data.ManifoldSection);
    switch (trade) {
    case CSgFiler::kSanitary:
        if (node.GetLeaf("MaxPipeType")) {
            readInt(node, "MaxPipeType", data.MaxPipeType);
        } else if (const CLeaf* keys = node.GetLeaf("MediumKeys")) {
            // Older schemes name the media as text, and the first match in this order wins, the
            // highest value first: a text with both "TWK" and "TWW" gives 16, and one that also
            // has "TWZ" gives 32. A text with none of the three gives 0.
            const CString text = keys->GetValue();
            data.MaxPipeType = text.Find("TWZ") >= 0   ? 32
                               : text.Find("TWW") >= 0 ? 16
                               : text.Find("TWK") >= 0 ? 8
                                                       : 0;
        }
        readText(node, "VentBlockName", data.VentBlockName);
        if (FieldReader r(node, "Valves"); r.present())
            for (int& v : data.Valves)
                v = r.integer();
        readInt(node, "OutletNr", data.OutletNr);
        break;
    case CSgFiler::kHeating:
        readDouble(node, "VLTemp", data.VLTemp);
        readDouble(node, "RLTemp", data.RLTemp);
        readInt(node, "SingleMixed", data.SingleMixed);
        readInt(node, "ValveType", data.ValveType);
        readInt(node, "ControlValveType", data.ControlValveType);
        readInt(node, "PumpMedium", data.PumpMedium);
        readInt(node, "Filter", data.Filter);
        break;
    case CSgFiler::kGas:
        readInt(node, "CutoffValveType", data.CutoffValveType);
        break;
    default:
        break;
    }
}

// Most settings are written only when they differ from their default, which readSettings() then
// leaves in place. SymbolDist and StrangLabel are written without such a test. As with the
// strands, the last part depends on the trade.
void writeSettings(CNode& parent, const SG::tSettings& s, int trade)
{
    CNode* node = parent.AddChild("Settings");
    writeIntIf(*node, "ActualStrangInd", s.ActualStrangInd, -1);
    writeIntIf(*node, "StrangConnMode", s.StrangConnMode, 0);
    writeIntIf(*node, "MatIndStarr", s.MatIndStarr, -1);
    writeIntIf(*node, "MatIndFlex", s.MatIndFlex, -1);
    writeTextIf(*node, "MaterialList", s.MaterialList);
    writeTextIf(*node, "DeactivatedList", s.DeactivatedList);
    node->AddLeaf("SymbolDist", s.SymbolDist);
    // The exact comparison works because 2.0 and 1400.0 have exact binary forms: an untouched
    // default compares equal, and any other value is stored.
    if (s.LabelTextHeight != 2.0)
        node->AddLeaf("LabelTextHeight", s.LabelTextHeight);
    if (s.LabelFloorHeight != 1400.0)
        node->AddLeaf("LabelFloorHeight", s.LabelFloorHeight);
    writeIntIf(*node, "DrawSheetFormat", s.DrawSheetFormat, 1);
    writeIntIf(*node, "DrawSymbolLabels", s.DrawSymbolLabels, 1);
    writeIntIf(*node, "ConnectToSupplyChain", s.ConnectToSupplyChain, 0);
    writeTextIf(*node, "ModuleConfig", s.ModuleConfig);
    // The manufacturer is stored only together with a catalogue id; without the id it is dropped
    // even if it is set.
    if (!s.CatId.IsEmpty()) {
        node->AddLeaf("CatId", s.CatId);
        node->AddLeaf("CatManufacturer", s.CatManufacturer);
    }
    if (s.PageInd >= 0)
        node->AddLeaf("PageInd", s.PageInd);
    writeSection(*node, "StrangMaterial", s.StrangMaterial);
    writeSection(*node, "KellerMaterial", s.KellerMaterial);
    // Written even when empty: readText() takes an existing leaf's value as it is, so an emptied
    // label stays empty and does not fall back to what the settings held before reading.
    node->AddLeaf("StrangLabel", s.StrangLabel);
    // The node is also written for an empty list once the last id is above 0, so the counter
    // outlives the deletion of all entries.
    if (!s.GlobalArmatures.IsEmpty() || s.LastArmaturesId > 0) {
        CNode* armatures = node->AddChild("GlobalArmatures");
        for (const CString& text : s.GlobalArmatures)
            addTextTree(*armatures, text, "Armature");
        armatures->AddLeaf("LastArmaturesId", s.LastArmaturesId);
    }
    switch (trade) {
    case CSgFiler::kSewerage:
        writeIntIf(*node, "SewerBranch", s.SewerBranch, 2);
        writeIntIf(*node, "SewerConnPos", s.SewerConnPos, 0);
        break;
    case CSgFiler::kHeating:
        writeIntIf(*node, "HorTraceDist", s.HorTraceDist, 40);
        writeTextIf(*node, "STRV", s.STRV);
        writeTextIf(*node, "STRVSettings", s.STRVSettings);
        break;
    case CSgFiler::kSanitary: {
        writeIntIf(*node, "TraceDistTW", s.TraceDistTW, 120);
        writeIntIf(*node, "LoopConnection", s.LoopConnection, 0);
        writeTextIf(*node, "Einbauart", s.Einbauart);
        writeIntIf(*node, "StrangCircValveType", s.StrangCircValveType, 0);
        writeIntIf(*node, "StoreyCircValveType", s.StoreyCircValveType, 1);
        // Each tree is put inside a holder named "STRV" or "TSTRV" and keeps its own root name,
        // whereas addTextTree() would rename it. The holder is added only after the text has
        // parsed, so no empty one is left. For heating the name "STRV" is a plain leaf; the trade
        // decides which form applies.
        for (const auto& [name, text] :
             {std::pair{"STRV", &s.SanitarySTRV}, std::pair{"TSTRV", &s.SanitaryTSTRV}}) {
            std::unique_ptr<CNode> tree(text->IsEmpty() ? nullptr : CNode::ReadFromString(*text));
            if (tree)
                node->AddChild(name)->AddChild(std::move(tree));
        }
        break;
    }
    default:
        break;
    }
}

void readSettings(const CNode& node, SG::tSettings& s, int trade)
{
    readInt(node, "ActualStrangInd", s.ActualStrangInd);
    readInt(node, "StrangConnMode", s.StrangConnMode);
    readInt(node, "MatIndStarr", s.MatIndStarr);
    readInt(node, "MatIndFlex", s.MatIndFlex);
    readText(node, "MaterialList", s.MaterialList);
    // Without a material list the two indices have nothing to point into, so both are set to -1
    // whatever the file says. This has to come after all three have been read.
    if (s.MaterialList.IsEmpty())
        s.MatIndStarr = s.MatIndFlex = -1;
    readText(node, "DeactivatedList", s.DeactivatedList);
    readDouble(node, "SymbolDist", s.SymbolDist);
    readDouble(node, "LabelTextHeight", s.LabelTextHeight);
    readDouble(node, "LabelFloorHeight", s.LabelFloorHeight);
    readInt(node, "DrawSheetFormat", s.DrawSheetFormat);
    readInt(node, "DrawSymbolLabels", s.DrawSymbolLabels);
    readInt(node, "ConnectToSupplyChain", s.ConnectToSupplyChain);
    readText(node, "ModuleConfig", s.ModuleConfig);
    readText(node, "CatId", s.CatId);
    readText(node, "CatManufacturer", s.CatManufacturer);
    readInt(node, "PageInd", s.PageInd);
    readSection(node, "StrangMaterial", s.StrangMaterial);
    readSection(node, "KellerMaterial", s.KellerMaterial);
    readText(node, "StrangLabel", s.StrangLabel);
    if (const CNode* armatures = node.GetChild("GlobalArmatures")) {
        // The entries are appended in file order and children with other names are passed over.
        // The list is not emptied first, so the settings have to be fresh.
        for (int i = 0; i < armatures->GetChildCount(); ++i)
            if (armatures->GetChild(i)->GetName() == "Armature")
                s.GlobalArmatures.Add(treeText(*armatures->GetChild(i)));
        readInt(*armatures, "LastArmaturesId", s.LastArmaturesId);
    }
    switch (trade) {
    case CSgFiler::kSewerage:
        readInt(node, "SewerBranch", s.SewerBranch);
        readInt(node, "SewerConnPos", s.SewerConnPos);
        break;
    case CSgFiler::kHeating:
        readInt(node, "HorTraceDist", s.HorTraceDist);
        readText(node, "STRV", s.STRV);
        // Texts that separate their values with tabs are brought to semicolons on reading; the
        // next save stores them in that form.
        s.STRV.Replace('\t', ';');
        readText(node, "STRVSettings", s.STRVSettings);
        // An older name of the same switch, looked at only when the present one is missing. The
        // writer leaves DrawSymbolLabels out when it is 1 and does not write LabelRadiators at
        // all, so its own files keep the default here.
        if (!node.GetLeaf("DrawSymbolLabels"))
            readInt(node, "LabelRadiators", s.DrawSymbolLabels);
        break;
    case CSgFiler::kSanitary:
        readInt(node, "TraceDistTW", s.TraceDistTW);
        readInt(node, "LoopConnection", s.LoopConnection);
        readText(node, "Einbauart", s.Einbauart);
        readInt(node, "StrangCircValveType", s.StrangCircValveType);
        readInt(node, "StoreyCircValveType", s.StoreyCircValveType);
        for (const auto& [name, text] :
             {std::pair{"STRV", &s.SanitarySTRV}, std::pair{"TSTRV", &s.SanitaryTSTRV}}) {
            // Only the first child of the holder is taken, which is the one tree that
            // writeSettings() puts there. A missing or empty holder leaves the text unchanged.
            const CNode* holder = node.GetChild(name);
            if (holder && holder->GetChildCount() > 0)
                *text = treeText(*holder->GetChild(0));
        }
        break;
    default:
        break;
    }
}

} // namespace

// Builds the whole document as a new tree that the caller has to delete; both save functions take
// it into a unique_ptr at once. Until release() the root is held the same way, so an exception on
// the way frees it. Storeys, cells and strands carry no numbers: their order among nodes of the
// same name is their index.
CNode* CSgFiler::buildTree() const
{
    auto root = std::make_unique<CNode>("Root");
    root->AddLeaf("NetType", NetType);
    // The program's own Version is written, not m_fileVersion. What was read from an older file
    // has already been converted, and a lower number here would have it converted a second time on
    // the next load.
    root->AddLeaf("Version", Version);
    root->AddLeaf("EditionName", EditionName);
    const int strands = m_strangData.GetSize();
    for (const SG::tStorey& storey : m_storeys) {
        CNode* node = root->AddChild("Storey");
        writeTextIf(*node, "LayerKey", storey.LayerKey);
        writeTextIf(*node, "Name", storey.Name);
        writeIntIf(*node, "Height", storey.Height, 0);
        writeIntIf(*node, "Bodenaufbau", storey.Bodenaufbau, 0);
        writeIntIf(*node, "Abhangdecke", storey.Abhangdecke, 0);
        writeIntIf(*node, "Deckendicke", storey.Deckendicke, 200);
        // Cells beyond the strand count belong to no strand and are not kept.
        for (int j = 0; j < std::min(strands, storey.strands.GetSize()); ++j) {
            const SG::tStrang& cell = storey.strands[j];
            // The node is added even for a cell with nothing in it, because readInto() assigns
            // cells by counting the "Strang" nodes. Leaving out an empty second cell would move
            // the third one into its place.
            CNode* strang = node->AddChild("Strang");
            if (cell.PipesPos[0] != 0 || cell.PipesPos[1] != 0)
                FieldWriter()
                    .integer(cell.PipesPos[0])
                    .integer(cell.PipesPos[1])
                    .addTo(*strang, "PipesPos");
            writeSection(*strang, "Section", cell.Section);
            writeIntIf(*strang, "DrawR90", cell.DrawR90, 0);
            writeSide(*strang, "L", cell.sides[0]);
            writeSide(*strang, "R", cell.sides[1]);
        }
    }
    for (const SG::tStrangData& data : m_strangData)
        writeStrangData(*root, data, NetType);
    // Units are kept for the sanitary trade only. They are leaves of the same name under one node,
    // each in the form id:name, so a unit 7 named Bad:2 is stored as 7:Bad\:2.
    if (NetType == kSanitary && !m_usageUnits.IsEmpty()) {
        CNode* units = root->AddChild("UsageUnits");
        for (const SG::tUsageUnit& unit : m_usageUnits)
            FieldWriter().integer(unit.Id).text(unit.name).addTo(*units, "UsageUnit");
    }
    writeSettings(*root, settings, NetType);
    return root.release();
}

int CSgFiler::saveToFile(const CString& path) const
{
    std::unique_ptr<CNode> tree(buildTree());
    return tree->WriteToFile(path) ? 1 : 0;
}

int CSgFiler::saveToString(CString& text, bool compact) const
{
    std::unique_ptr<CNode> tree(buildTree());
    tree->WriteToString(text, false, false, compact);
    return 1;
}

// Returns null when no tree can be read and puts the reason into the shared error text: the path
// first and, if the reader gave one, its own message on the next line.
std::unique_ptr<CNode> readTreeOfFile(const CString& path)
{
    tvx::Status status = tvx::success();
    std::unique_ptr<CNode> tree(CNode::ReadFromFile(path, false, ':', &status));
    if (!tree) {
        schemeErrorText() = translate("Die Datei kann nicht gelesen werden:") + " " + path;
        if (!status.ok())
            schemeErrorText() += CString("\n") + status.error().message;
    }
    return tree;
}

int CSgFiler::loadFromFile(const CString& path, int expectedTrade)
{
    // Error text and notes are shared by all schemes. They are emptied before the file is opened,
    // because a failure at that point returns without reaching readSchemeFile() and would
    // otherwise leave the notes of an earlier load standing.
    schemeErrorText().Empty();
    schemeReadNotes().Empty();
    std::unique_ptr<CNode> tree = readTreeOfFile(path);
    return tree ? readSchemeFile(tree.get(), expectedTrade) : 0;
}

int CSgFiler::readFromString(const CString& text, int expectedTrade)
{
    schemeErrorText().Empty();
    schemeReadNotes().Empty();
    // An empty text fails without an error message, so a caller can tell that nothing was stored
    // from the case of a damaged scheme below.
    if (text.IsEmpty())
        return 0;
    std::unique_ptr<CNode> tree(CNode::ReadFromString(text));
    if (!tree) {
        schemeErrorText() = translate("Das Strangschema ist beschädigt und kann nicht gelesen "
                                      "werden.");
        return 0;
    }
    return readSchemeFile(tree.get(), expectedTrade);
}

int CSgFiler::readSchemeFile(const CNode* tree, int expectedTrade)
{
    schemeErrorText().Empty();
    schemeReadNotes().Empty();
    if (!tree)
        return 0;
    // Read into a copy: a refused or broken tree leaves the caller's document as it was.
    CSgFiler read;
    // On refusal the error text is already set by readInto() and only the temporary document is
    // discarded.
    if (!read.readInto(*tree, expectedTrade))
        return 0;
    *this = read;
    // The file version and the edition are carried over one by one, so that they come from the
    // file whatever the assignment above covers.
    m_fileVersion = read.m_fileVersion;
    EditionName = read.EditionName;
    return 1;
}

// Checks come first and content second: root name, trade, version, then the number of storeys and
// strands. Strands are read before storeys because each storey is sized by their count. Settings
// follow, then the conversion of old schemes and last the ranges. A return of 0 can leave this
// object half filled, which is why readSchemeFile() runs it on a temporary one.
int CSgFiler::readInto(const CNode& root, int expectedTrade)
{
    clear();
    if (root.GetName() != "Root") {
        schemeErrorText() = translate("Diese Datei enthält ein unpassendes Strangschema.");
        return 0;
    }
    const int trade = intLeaf(root, "NetType", 0);
    if (trade != expectedTrade) {
        schemeErrorText() = translate("Diese Datei enthält ein unpassendes Strangschema.");
        return 0;
    }
    NetType = trade;
    // A scheme without a version leaf counts as version 0, the oldest, and gets the full
    // conversion of its trade. A newer one is refused before any content is read, since saving it
    // again would lose whatever this program does not know.
    m_fileVersion = intLeaf(root, "Version", 0);
    if (m_fileVersion > Version) {
        schemeErrorText() =
            translate("Dieses Schema wurde mit einer höheren Programmversion erstellt.");
        return 0;
    }
    EditionName = textLeaf(root, "EditionName");

    // Every storey holds a cell per strand; a damaged or hostile file could ask for more storeys
    // or strands than the scheme generator lets a scheme have, and a drawing hundreds of
    // kilometres high.
    std::vector<const CNode*> storeyNodes;
    // Only the pointers are gathered at this point, so both counts are checked before a single
    // storey or strand is created. The nodes stay owned by the root.
    std::vector<const CNode*> strandNodes;
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const CNode* child = root.GetChild(i);
        if (child->GetName() == "Storey")
            storeyNodes.push_back(child);
        else if (child->GetName() == "StrangData")
            strandNodes.push_back(child);
    }
    // Sets the error text and returns 0 so that it can stand directly in a return statement. The
    // count is cast because "%llu" needs an unsigned long long, while the width of size_t depends
    // on the platform.
    const auto tooMany = [](const char* format, std::size_t count, int most) {
        CString text;
        text.Format(translate(format).GetString(), static_cast<unsigned long long>(count), most);
        schemeErrorText() = text;
        return 0;
    };
    if (storeyNodes.size() > static_cast<std::size_t>(kMostStoreys))
        return tooMany("Das Strangschema hat %llu Geschosse; ein Strangschema hat höchstens %d "
                       "Geschosse. Es wird nicht gelesen.",
                       storeyNodes.size(), kMostStoreys);
    if (strandNodes.size() > static_cast<std::size_t>(kMostStrands))
        return tooMany("Das Strangschema hat %llu Stränge; ein Strangschema hat höchstens %d "
                       "Stränge. Es wird nicht gelesen.",
                       strandNodes.size(), kMostStrands);

    // The nodes are taken in one pass over the root's children: looking up each next one from
    // the first would cost the square of their number.
    int strands = 0;
    for (const CNode* node : strandNodes)
        readStrangData(*node, getStrangData(strands++), NetType);

    int storeys = 0;
    for (const CNode* node : storeyNodes) {
        SG::tStorey& storey = getStorey(storeys++);
        // The cells have to exist before the loop below fills them. A storey with fewer "Strang"
        // nodes than there are strands keeps untouched cells at its end.
        storey.setStrangCount(strands);
        readText(*node, "LayerKey", storey.LayerKey);
        readText(*node, "Name", storey.Name);
        readInt(*node, "Height", storey.Height);
        readInt(*node, "Bodenaufbau", storey.Bodenaufbau);
        readInt(*node, "Abhangdecke", storey.Abhangdecke);
        readInt(*node, "Deckendicke", storey.Deckendicke);
        int j = 0;
        // `c` runs over all children and `j` over cells, so nodes of other names do not use up a
        // place. Once every strand has its cell, further "Strang" nodes are ignored.
        for (int c = 0; c < node->GetChildCount() && j < strands; ++c) {
            const CNode* cellNode = node->GetChild(c);
            if (cellNode->GetName() != "Strang")
                continue;
            SG::tStrang& cell = storey.strands[j++];
            if (FieldReader r(*cellNode, "PipesPos"); r.present()) {
                cell.PipesPos[0] = r.integer();
                cell.PipesPos[1] = r.integer();
            }
            // If this separate leaf is present it wins over the second value of "PipesPos". If
            // not, the value just read is its own fallback and stays.
            readInt(*cellNode, "PipesPosRelativeCover", cell.PipesPos[1]);
            readSection(*cellNode, "Section", cell.Section);
            readInt(*cellNode, "DrawR90", cell.DrawR90);
            if (const CNode* left = cellNode->GetChild("L"))
                readSide(*left, cell.sides[0]);
            if (const CNode* right = cellNode->GetChild("R"))
                readSide(*right, cell.sides[1]);
        }
    }

    if (NetType == kSanitary) {
        const CNode* units = root.GetChild("UsageUnits");
        // Schemes up to version 2 may hold their units directly under the root, so the root itself
        // is searched when the "UsageUnits" node is missing. A newer scheme without that node
        // keeps the list as clear() left it.
        if (!units && m_fileVersion <= 2)
            units = &root;
        if (units) {
            m_usageUnits.SetSize(0);
            // True only when the root stands in for the missing node. There a unit can be a
            // "ConsumUnit" child with an id and no name; the leaf loop that follows then runs for
            // both forms.
            if (units->GetName() != "UsageUnits")
                for (int c = 0; c < units->GetChildCount(); ++c)
                    if (const CNode* unit = units->GetChild(c);
                        unit->GetName() == "ConsumUnit" && unit->GetLeaf("Id")) {
                        SG::tUsageUnit u;
                        u.Id = intLeaf(*unit, "Id", 0);
                        m_usageUnits.Add(u);
                    }
            for (int i = 0; i < units->GetLeafCount(); ++i) {
                const CLeaf* leaf = units->GetLeaf(i);
                if (leaf->GetName() != "UsageUnit")
                    continue;
                // FieldReader finds a leaf by its name, but here many leaves share one, so the
                // value is split by hand. "7:Bad" gives id 7 and the name Bad, and "7" alone gives
                // an empty name.
                std::vector<std::string> fields = splitFields(leaf->value());
                SG::tUsageUnit u;
                u.Id = static_cast<int>(std::strtol(fields[0].c_str(), nullptr, 10));
                u.name = fields.size() > 1 ? CString(fields[1]) : CString();
                m_usageUnits.Add(u);
            }
        }
    }

    if (const CNode* node = root.GetChild("Settings"))
        readSettings(*node, settings, NetType);
    // The conversion runs before the ranges are applied, so symbols it inserts and values it
    // changes are held to them as well. Version 2 enters the function too, but no branch in it
    // applies to that version.
    if (m_fileVersion < 3)
        upgradeOldScheme();
    holdToDialogRanges();
    return 1;
}

namespace {

// The values a file holds beyond what the scheme generator's dialogs accept, each set to the
// nearest bound and named: a scheme read from a file is one the dialogs could have made.
class DialogRanges {
public:
    // Both bounds are allowed values. 4 in a range of 0 to 3 becomes 3 and leaves one note; a
    // value inside the range leaves none.
    void hold(std::int32_t& value, int lo, int hi, const CString& name)
    {
        if (value >= lo && value <= hi)
            return;
        const int held = value < lo ? lo : hi;
        note(name, CString(std::to_string(value)), CString(std::to_string(held)),
             CString(std::to_string(lo)), CString(std::to_string(hi)));
        value = held;
    }
    // The same for reals: a SymbolDist of 0.01 becomes 0.05 and one of 7.5 becomes 5.
    void hold(double& value, double lo, double hi, const CString& name)
    {
        if (value >= lo && value <= hi)
            return;
        const double held = value < lo ? lo : hi;
        note(name, number(value), number(held), number(lo), number(hi));
        value = held;
    }
    // A value that no bound stands for (an index that names nothing) set to `held`.
    void replace(std::int32_t& value, int held, int lo, int hi, const CString& name)
    {
        // No test is made here: the caller has already found the value unusable. `lo` and `hi`
        // serve only the wording of the note.
        note(name, CString(std::to_string(value)), CString(std::to_string(held)),
             CString(std::to_string(lo)), CString(std::to_string(hi)));
        value = held;
    }
    // The notes, the first few of them one a line and the count of the rest.
    CString text() const
    {
        // An empty result means that nothing had to be changed, which is also how the shared notes
        // read after a load without corrections.
        if (m_count == 0)
            return CString();
        CString out = translate("Werte außerhalb dessen, was die Dialoge des Schemagenerators "
                                "zulassen, wurden angepasst:");
        for (const CString& line : m_lines)
            out += "\n" + line;
        // m_count counts every change and m_lines holds the first five, so eight changes give five
        // lines and "und 3 weitere".
        if (m_count > static_cast<int>(m_lines.size())) {
            CString more;
            more.Format(translate("und %d weitere").GetString(),
                        m_count - static_cast<int>(m_lines.size()));
            out += "\n" + more;
        }
        return out;
    }

private:
    static CString number(double v)
    {
        CString text;
        // "%g" shows six significant digits without trailing zeros, such as 0.05 or 5. It serves
        // the message only; the held value itself is not rounded.
        text.Format("%g", v);
        return text;
    }
    void note(const CString& name, const CString& value, const CString& held, const CString& lo,
              const CString& hi)
    {
        // The count goes up even when the line is no longer kept; text() needs the full number to
        // say how many more there are.
        if (m_count++ >= kShown)
            return;
        CString line;
        // The text wants value, low, high, held, while the parameters come as value, held, low,
        // high, so the arguments are rearranged here. A translation has to keep the placeholders
        // in this order.
        line.Format(translate("%s %s liegt nicht zwischen %s und %s; es gilt %s.").GetString(),
                    name.GetString(), value.GetString(), lo.GetString(), hi.GetString(),
                    held.GetString());
        m_lines.push_back(line);
    }

    static constexpr int kShown = 5;
    std::vector<CString> m_lines;
    int m_count = 0;
};

// Makes names that count from 1: index 0 with "Geschoss %d: %s" and "Height" gives "Geschoss 1:
// Height". The format has to take the number first and the text second; callers that want only the
// prefix pass an empty text.
CString indexed(const char* format, int index, const char* leaf)
{
    CString name;
    name.Format(format, index + 1, leaf);
    return name;
}

// Goes down through the parts of each symbol as well. Notes on a part carry the same storey and
// strand as the symbol it belongs to, with the part's own block name.
void holdSymbols(DialogRanges& ranges, SG::tStrangSide& side, const CString& where)
{
    for (SG::tSymbol& symbol : side.symbols) {
        // The consumer's valve of the armatures dialog: one of its four entries.
        ranges.hold(symbol.ValveType, 0, 3, where + " " + symbol.BlockName + ": ValveType");
        if (SG::tStrangSide* parts = symbol.getSubElements())
            holdSymbols(ranges, *parts, where);
    }
}

} // namespace

// Corrects the document in place and refuses nothing; each change is told to the user through the
// shared notes. Storeys, strands and settings all have to be read by now, since some bounds depend
// on their number or on each other.
void CSgFiler::holdToDialogRanges()
{
    DialogRanges ranges;
    // The options dialogs: the distance between consumers, the pipes' spacing, and the choices
    // of their radio groups and check boxes.
    SG::tSettings& s = settings;
    ranges.hold(s.SymbolDist, 0.05, 5.0, "SymbolDist");
    ranges.hold(s.StrangConnMode, 0, 2, "StrangConnMode");
    ranges.hold(s.DrawSymbolLabels, 0, 1, "DrawSymbolLabels");
    ranges.hold(s.ConnectToSupplyChain, 0, 1, "ConnectToSupplyChain");
    ranges.hold(s.DrawSheetFormat, 0, 1, "DrawSheetFormat");
    // -1 stands for no strand. With three strands the range is -1 to 2; with none it shrinks to -1
    // alone, so an index into an empty scheme becomes -1.
    ranges.hold(s.ActualStrangInd, -1, getStrangCount() - 1, "ActualStrangInd");
    switch (NetType) {
    case kHeating:
        ranges.hold(s.HorTraceDist, 10, 1000, "HorTraceDist");
        break;
    case kSanitary:
        // The drinking water's spacing of its pipes, which no dialog shows: held as the heating
        // one is.
        ranges.hold(s.TraceDistTW, 10, 1000, "TraceDistTW");
        ranges.hold(s.LoopConnection, 0, 1, "LoopConnection");
        ranges.hold(s.StrangCircValveType, 0, 1, "StrangCircValveType");
        ranges.hold(s.StoreyCircValveType, 0, 1, "StoreyCircValveType");
        break;
    case kSewerage:
        ranges.hold(s.SewerBranch, 0, 3, "SewerBranch");
        ranges.hold(s.SewerConnPos, 0, 1, "SewerConnPos");
        break;
    default:
        break;
    }
    // The storey options: the heights (as far as a building's storey goes, 1000 m, which the
    // building import holds them to too), the floor and the ceiling within the height, and each
    // cell's routing, ceiling position and fire barrier.
    constexpr int kMostStoreyMillimetres = 1000000;
    for (int i = 0; i < getStoreyCount(); ++i) {
        SG::tStorey& storey = getStorey(i);
        // The height has to be held first because the range of the floor and ceiling values below
        // is derived from it.
        ranges.hold(storey.Height, -kMostStoreyMillimetres, kMostStoreyMillimetres,
                    indexed("Geschoss %d: %s", i, "Height"));
        ranges.hold(storey.Deckendicke, -kMostStoreyMillimetres, kMostStoreyMillimetres,
                    indexed("Geschoss %d: %s", i, "Deckendicke"));
        // The range runs between 0 and the height, whichever sign the height has: 2800 allows 0 to
        // 2800 and -2800 allows -2800 to 0. A height of 0 sets no limit, so only the general bound
        // applies.
        const int lo = storey.Height != 0 ? std::min(0, storey.Height) : -kMostStoreyMillimetres;
        const int hi = storey.Height != 0 ? std::max(0, storey.Height) : kMostStoreyMillimetres;
        ranges.hold(storey.Bodenaufbau, lo, hi, indexed("Geschoss %d: %s", i, "Bodenaufbau"));
        ranges.hold(storey.Abhangdecke, lo, hi, indexed("Geschoss %d: %s", i, "Abhangdecke"));
        for (int j = 0; j < storey.strands.GetSize(); ++j) {
            SG::tStrang& cell = storey.strands[j];
            // Names the cell for the notes: the second storey's first strand becomes "Geschoss 2,
            // Strang 1".
            CString where = indexed("Geschoss %d%s", i, "");
            where += indexed(", Strang %d%s", j, "");
            // The two values have different ranges: the first has three choices, the second only
            // two.
            ranges.hold(cell.PipesPos[0], 0, 2, where + ": PipesPos");
            ranges.hold(cell.PipesPos[1], 0, 1, where + ": PipesPos");
            ranges.hold(cell.DrawR90, 0, 1, where + ": DrawR90");
            for (SG::tStrangSide& side : cell.sides)
                holdSymbols(ranges, side, where);
        }
    }
    // The strand options of each trade.
    for (int j = 0; j < getStrangCount(); ++j) {
        SG::tStrangData& data = getStrangData(j);
        const CString where = indexed("Strang %d: %s", j, "");
        switch (NetType) {
        case kSanitary:
            for (std::int32_t& valves : data.Valves)
                ranges.hold(valves, 0, 1, where + "Valves");
            // An outlet of the basement manifold is a strand's number; the options dialog
            // stores its own outlet (-1) for any other. The drawing makes as many outlet groups
            // as the number says.
            if (data.OutletNr < -1 || data.OutletNr >= getStrangCount())
                ranges.replace(data.OutletNr, -1, -1, getStrangCount() - 1, where + "OutletNr");
            break;
        case kHeating:
            // The return temperature lies between 0 and the flow temperature: a flow of 70 allows
            // 0 to 70, one of -5 allows -5 to 0, and a flow of 0 leaves only 0.
            ranges.hold(data.RLTemp, std::min(0.0, data.VLTemp), std::max(0.0, data.VLTemp),
                        where + "RLTemp");
            ranges.hold(data.SingleMixed, 0, 1, where + "SingleMixed");
            ranges.hold(data.Filter, 0, 1, where + "Filter");
            ranges.hold(data.ValveType, 0, 3, where + "ValveType");
            ranges.hold(data.ControlValveType, 0, 2, where + "ControlValveType");
            ranges.hold(data.PumpMedium, 0, 2, where + "PumpMedium");
            break;
        case kGas:
            ranges.hold(data.CutoffValveType, 0, 2, where + "CutoffValveType");
            break;
        default:
            break;
        }
    }
    // Assigned and not appended, so the notes are those of this load alone.
    schemeReadNotes() = ranges.text();
}

namespace {

// Makes room at `slot` and names the new symbol. insertSlot() returns the index in the array,
// which is not the slot number as soon as a side has gaps, so the symbol is reached through that
// index.
void fillSlot(SG::tStrangSide& side, int slot, const char* blockName)
{
    const int index = side.insertSlot(slot);
    side.symbols[index].setBlockName(blockName);
}

} // namespace

// Brings the content of older schemes to the present form, by trade and file version. It must run
// once per load: a second run would insert further symbols and divide the lengths by 1000 again,
// and m_fileVersion is not changed here to prevent that.
void CSgFiler::upgradeOldScheme()
{
    if (NetType == kSanitary && m_fileVersion == 0) {
        bool heater = false;
        if (!m_storeys.IsEmpty()) {
            for (SG::tStrang& cell : m_storeys[0].strands)
                for (SG::tStrangSide& side : cell.sides)
                    for (int i = 0; i < side.symbols.GetSize(); ++i)
                        if (side.symbols[i].type == SG::eWaterHeater) {
                            heater = true;
                            // Each water heater in the first storey gets a house connection in the
                            // slot right behind it. The loop goes by index and asks for the size
                            // anew each time because the array grows while it runs; the extra step
                            // below passes over the symbol just inserted.
                            fillSlot(side, side.symbols[i].slot + 1, "HouseConnection");
                            ++i;
                        }
        }
        // Older schemes had no house connection of their own; it stands at the start.
        if (!heater && !m_storeys.IsEmpty() && !m_strangData.IsEmpty())
            fillSlot(getStrang(0, 0).sides[0], 0, "HouseConnection");
        // Lengths were kept in millimetres.
        for (SG::tStorey& storey : m_storeys)
            for (SG::tStrang& cell : storey.strands)
                for (SG::tStrangSide& side : cell.sides)
                    for (SG::tSymbol& symbol : side.symbols)
                        symbol.Section0.Length *= 0.001;
        // The strand's own section gets the same change of unit as the symbols: 2500 becomes 2.5.
        // Only Section is scaled, not Material or ManifoldSection.
        for (SG::tStrangData& data : m_strangData)
            data.Section.Length *= 0.001;
    } else if (NetType == kHeating && (m_fileVersion == 0 || m_fileVersion == 1)) {
        SG::tSymbolPos tank;
        // Only a tank in the first storey counts. The main manifold is inserted at the slot where
        // the tank was found, on the same side.
        if (findSymbolOfType(SG::eHotWaterTank, tank) && tank.storey == 0)
            fillSlot(getStrangSide(tank), tank.slot, "H_MainManifold");
        for (SG::tStorey& storey : m_storeys)
            for (SG::tStrang& cell : storey.strands)
                for (int s = 0; s < 2; ++s) {
                    SG::tStrangSide& side = cell.sides[s];
                    // A T-piece is added only where two or more symbols of the side have the
                    // connection mode looked for, 0 on the left and 2 on the right, and only if
                    // the side has none yet.
                    if (side.hasSymbol(SG::eTPeace) || side.countConnMode(s == 0 ? 0 : 2) <= 1)
                        continue;
                    // The T-piece goes to slot 0, the start of the side, with connection mode 3 on
                    // the left and 5 on the right.
                    const int index = side.insertSlot(0);
                    side.symbols[index].setBlockName("TPeace");
                    side.symbols[index].setConnMode(s == 0 ? 3 : 5);
                }
    }
}
