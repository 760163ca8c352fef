// The batch composer's example: structure workbook, catalogues and module drawings.
#include "examples/KvrnExample.h"

#include "platform/basekit/excel/XlsxBook.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace examples {
namespace {

namespace excel = basekit::excel;
using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// The book holds its sheets through unique_ptr, so the returned reference stays valid when a later
// sheet makes the vector grow or the book is moved.
excel::XlsxSheet& addSheet(excel::XlsxBook& book, const char* name)
{
    book.sheets.push_back(std::make_unique<excel::XlsxSheet>());
    book.sheets.back()->name = name;
    return *book.sheets.back();
}

// Cells by their "A1" names.
void put(excel::XlsxSheet& sheet, const char* cell, std::string text)
{
    int column = 0;
    int row = 0;
    excel::xlsxParseCellName(cell, column, row);
    sheet.cells[{row, column}].text = std::move(text);
}

// Column and row count from 0, and the column comes first here although the cell map is keyed by
// row first. Column 0, row 3 is cell "A4".
void putNumber(excel::XlsxSheet& sheet, int column, int row, double value)
{
    excel::XlsxCell& cell = sheet.cells[{row, column}];
    cell.kind = excel::XlsxCell::Kind::Number;
    cell.number = value;
}

// The counterpart of put() for rows computed in a loop, with the same zero-based indices as
// putNumber.
void putAt(excel::XlsxSheet& sheet, int column, int row, std::string text)
{
    sheet.cells[{row, column}].text = std::move(text);
}

// A part number shown beside a module: the centre of its circle and the text of its "NR"
// attribute. The text is only pointed to, so it must outlive the addModule call; the callers pass
// literals.
struct Bubble {
    Point3d at;
    const char* number;
};

// Builds one module drawing in a database of its own. The constructor makes the bubble block,
// addModule adds module blocks that refer to it, and write saves the result. Ids are valid only
// within this object's database.
class ModuleDrawing {
public:
    ModuleDrawing()
    {
        // The bubble comes first because every module's references need its id. Its circle is
        // centred on the origin, so a reference's insertion point is the middle of the bubble.
        m_bubble = addBlock("bubble_grau");
        append(m_bubble,
               std::make_unique<host::db::Circle>(Point3d(), host::geom::Vector3d::kZAxis, 60.0));
        append(m_bubble, std::make_unique<host::db::AttributeDefinition>(Point3d(-30, -20, 0), "",
                                                                         "NR", "Nummer", 40.0));
    }

    // A module block: a frame of the size with the bubbles, inserted on its own layer.
    void addModule(const char* layer, const char* block, const Point3d& corner, double width,
                   double height, const std::vector<Bubble>& bubbles)
    {
        // The layer must exist before findLayer is asked for it below. addLine makes no layer
        // itself, so it relies on an earlier addModule for the same layer.
        tvxLayerUtil::addLayer(layer, CString(), -3, 3, 0, 0, &m_db);
        const ObjectId record = addBlock(block);
        const Point3d a = corner;
        const Point3d b(corner.x + width, corner.y, 0);
        const Point3d c(corner.x + width, corner.y + height, 0);
        const Point3d d(corner.x, corner.y + height, 0);
        // Four separate lines run round the frame from the lower left corner and close it: for a
        // 600 by 900 module at the origin, (0,0), (600,0), (600,900), (0,900) and back.
        for (const auto& [from, to] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}})
            append(record, std::make_unique<host::db::Line>(from, to));
        for (const Bubble& bubble : bubbles) {
            const ObjectId ref =
                append(record, std::make_unique<host::db::BlockReference>(bubble.at, m_bubble));
            // The reference is reopened by its id to receive its attribute. The text position is
            // given in the module's coordinates with the definition's offset of (-30, -20): a
            // bubble at (700, 800) has its number at (670, 780).
            ObjectPtr<host::db::BlockReference> reference(ref, OpenMode::ForWrite);
            (void)reference->appendAttribute(std::make_unique<host::db::Attribute>(
                Point3d(bubble.at.x - 30, bubble.at.y - 20, 0), bubble.number, "NR", 40.0));
        }
        // Inserted at the origin because the frame and bubbles were already drawn at their final
        // coordinates; another insertion point would shift the module against its neighbours.
        auto insert = std::make_unique<host::db::BlockReference>(Point3d(), record);
        insert->setDatabaseDefaults(m_db);
        insert->setLayer(m_db.findLayer(layer));
        append(m_db.modelSpaceId(), std::move(insert));
    }

    // A line of the layer that is no block: it goes into the drawing, not into the item.
    void addLine(const char* layer, const Point3d& from, const Point3d& to)
    {
        auto line = std::make_unique<host::db::Line>(from, to);
        line->setDatabaseDefaults(m_db);
        line->setLayer(m_db.findLayer(layer));
        append(m_db.modelSpaceId(), std::move(line));
    }

    tvx::Status write(const std::filesystem::path& file) const
    {
        return host::dxf::writeDxfFile(m_db, file);
    }

private:
    ObjectId addBlock(const char* name)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db.blockTableId(), OpenMode::ForWrite);
        return *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
    }
    // Hands the entity over to the block and returns its id. Model space is a block record too, so
    // the same call serves module contents and inserts.
    ObjectId append(ObjectId block, std::unique_ptr<host::db::Entity> entity)
    {
        entity->setDatabaseDefaults(m_db);
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        return *record->appendEntity(std::move(entity));
    }

    Database m_db;
    ObjectId m_bubble;
};

// The workbooks are committed: a fixed date of making (2024-01-01) gives the same bytes at every
// run, so that regenerating them changes nothing that did not change.
constexpr std::int64_t kMade = 1704067200;

excel::XlsxBook structureBook(int items)
{
    excel::XlsxBook book;
    book.created = kMade;
    excel::XlsxSheet& s = addSheet(book, "Struktur");
    put(s, "A1", "Kelvorn Produktstruktur");
    put(s, "D2", "Kessel.dwg");
    put(s, "E2", "Speicher.dwg");
    // This cell names the sheet added below. The V1 or V2 in column F of an item row is a key in
    // that sheet's column A, and column B beside it holds the layer name, such as ANSCHLUSS_V1.
    put(s, "F2", "Link:Anschlüsse");
    put(s, "D3", "WE");
    put(s, "E3", "SP");
    put(s, "F3", "AS");
    static const char* const kNames[] = {"Kompakt", "Komfort", "Solar", "Reserve"};
    for (int i = 0; i < items; ++i) {
        // Row index 3 is the sheet's row 4, directly below the headings in row 3.
        const int row = 3 + i;
        putNumber(s, 0, row, 100 + i);
        putAt(s, 1, row, kNames[i % 4]);
        // Items 3, 7, 11 and so on, named "Reserve", get 0 in column C; the others get 1.
        putNumber(s, 2, row, i % 4 == 3 ? 0 : 1);
        // The three choices follow the same parity and must stay in step: the V1 connection fits
        // between KESSEL_20 and SPEICHER_200, the V2 connection between KESSEL_30 and
        // SPEICHER_300.
        putAt(s, 3, row, i % 2 == 0 ? "KESSEL_20" : "KESSEL_30");
        putAt(s, 4, row, i % 2 == 0 ? "SPEICHER_200" : "SPEICHER_300");
        putAt(s, 5, row, i % 2 == 0 ? "V1" : "V2");
    }
    excel::XlsxSheet& link = addSheet(book, "Anschlüsse");
    put(link, "B2", "Speicher.dwg");
    put(link, "B3", "AS");
    put(link, "A4", "V1");
    put(link, "B4", "ANSCHLUSS_V1");
    put(link, "A5", "V2");
    put(link, "B5", "ANSCHLUSS_V2");

    excel::XlsxSheet& heat = addSheet(book, "Textblöcke Wärmeerzeuger");
    put(heat, "B2", "Wärmeerzeuger");
    put(heat, "D1", "Teil");
    put(heat, "A3", "1");
    put(heat, "B3", "KESSEL_20");
    put(heat, "C3", "Gas-Brennwertkessel 20 kW\nmit Brenner");
    put(heat, "D3", "A7");
    put(heat, "E3", "A12"); // no header above: not looked up
    put(heat, "A4", "2");
    put(heat, "B4", "KESSEL_30");
    put(heat, "C4", "Gas-Brennwertkessel 30 kW");
    put(heat, "D4", "A14");

    excel::XlsxSheet& system = addSheet(book, "Textblöcke Systembeschreibung");
    put(system, "B2", "System - Speicher");
    put(system, "D1", "Teil");
    put(system, "A3", "1");
    put(system, "B3", "SPEICHER_200");
    put(system, "C3", "Speicher 200 l");
    // The text "B3" is a part number of the catalogues, not a reference to a cell.
    put(system, "D3", "B3");
    put(system, "A4", "2");
    put(system, "B4", "SPEICHER_300");
    put(system, "C4", "Speicher 300 l");
    put(system, "D4", "B5");
    put(system, "A5", "3");
    put(system, "B5", "KESSEL_20");
    put(system, "C5", "Heizkreis mit Kessel 20 kW");
    return book;
}

// Part numbers stand in column B from row 3 on, on the sheet whose name gives their range. The row
// has nothing to do with the number: A7 stands in row 3, A14 in row 5.
excel::XlsxBook partsCatalogue()
{
    excel::XlsxBook book;
    book.created = kMade;
    excel::XlsxSheet& a = addSheet(book, "A1-A99");
    put(a, "B1", "Wärmeerzeuger");
    put(a, "B3", "A7");
    put(a, "C3", "Brenner");
    put(a, "D3", "modulierend");
    put(a, "B4", "A12");
    put(a, "C4", "Kesselkörper");
    put(a, "D4", "Edelstahl");
    put(a, "B5", "A14");
    put(a, "C5", "Kesselkörper groß");
    put(a, "D5", "Edelstahl");
    excel::XlsxSheet& b = addSheet(book, "B1-B99");
    put(b, "B1", "Speicher");
    put(b, "B3", "B3");
    put(b, "C3", "Speicherfühler");
    put(b, "D3", "NTC");
    put(b, "B4", "B5");
    put(b, "C4", "Speicher 300 l");
    put(b, "D4", "emailliert");
    put(b, "B5", "B9");
    put(b, "C5", "Anschlussgruppe");
    put(b, "D5", "DN 25");
    return book;
}

// Holds fewer parts than the parts catalogue: A12 and B9 appear there and in the drawings' bubbles
// but have no text here.
excel::XlsxBook textCatalogue()
{
    excel::XlsxBook book;
    book.created = kMade;
    addSheet(book, "Inhalt"); // the first sheet is not searched
    excel::XlsxSheet& a = addSheet(book, "A1-A99");
    put(a, "B3", "A7");
    put(a, "C3", "Brenner");
    put(a, "D3", "Modulierender Gas-Brenner\nmit Gebläse");
    put(a, "B4", "A14");
    put(a, "C4", "Kesselkörper groß");
    put(a, "D4", "Edelstahl, 30 kW");
    excel::XlsxSheet& b = addSheet(book, "B1-B99");
    put(b, "B3", "B3");
    put(b, "C3", "Speicherfühler");
    put(b, "D3", "NTC 10 kOhm");
    put(b, "B4", "B5");
    put(b, "C4", "Speicher 300 l");
    put(b, "D4", "emailliert");
    return book;
}

} // namespace

tvx::Status writeKvrnExample(const std::filesystem::path& folder, int items)
{
    const std::string base = folder.string() + "/";
    const std::pair<const char*, excel::XlsxBook> books[] = {
        {"Struktur.xlsx", structureBook(items)},
        {"Bauteillisten A - Z.xlsx", partsCatalogue()},
        {"Textblöcke A - Z.xlsx", textCatalogue()},
    };
    // Stops at the first failure and returns its status; files written before it stay in the
    // folder.
    for (const auto& [name, book] : books)
        if (tvx::Status st = excel::writeXlsxFile(base + name, book); !st)
            return st;

    ModuleDrawing boiler;
    // A7 is given to two bubbles on purpose of the data: one module can show the same part number
    // more than once.
    boiler.addModule("KESSEL_20", "Kessel20", Point3d(0, 0, 0), 600, 900,
                     {{Point3d(700, 800, 0), "A7"},
                      {Point3d(700, 600, 0), "A12"},
                      {Point3d(700, 400, 0), "A7"}});
    boiler.addLine("KESSEL_20", Point3d(-100, 0, 0), Point3d(700, 0, 0));
    // Both boilers start at the same corner and overlap in the drawing; their layers tell them
    // apart.
    boiler.addModule("KESSEL_30", "Kessel30", Point3d(0, 0, 0), 700, 1000,
                     {{Point3d(800, 900, 0), "A7"}, {Point3d(800, 700, 0), "A14"}});
    if (tvx::Status st = boiler.write(folder / "Kessel.dxf"); !st)
        return st;

    ModuleDrawing storage;
    // Repeats A7 from the boiler drawing, so one part number occurs across both files.
    storage.addModule("SPEICHER_200", "Speicher200", Point3d(1200, 0, 0), 600, 1400,
                      {{Point3d(1900, 1300, 0), "A7"}, {Point3d(1900, 1100, 0), "B3"}});
    storage.addModule("SPEICHER_300", "Speicher300", Point3d(1200, 0, 0), 700, 1700,
                      {{Point3d(2000, 1600, 0), "B3"}, {Point3d(2000, 1400, 0), "B5"}});
    // Fills the gap between the modules: KESSEL_20 ends at x 600, this frame runs from 600 to
    // 1200, and the storage starts at 1200. For V2 the boiler ends at 700 and the width is 500.
    storage.addModule("ANSCHLUSS_V1", "AnschlussV1", Point3d(600, 250, 0), 600, 100,
                      {{Point3d(900, 450, 0), "B9"}});
    storage.addModule("ANSCHLUSS_V2", "AnschlussV2", Point3d(700, 350, 0), 500, 100,
                      {{Point3d(950, 550, 0), "B9"}});
    return storage.write(folder / "Speicher.dxf");
}

} // namespace examples
