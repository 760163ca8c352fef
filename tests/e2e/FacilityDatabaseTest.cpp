// The attribute database of a new user: radiators and valves get component groups and IDs, a
// database workbook is made on the matching page and the components exported into it; the
// workbook is changed outside (one value, one new row), loaded and compared again, and the
// database values written onto the components, which keep them through saving and reopening.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/excel/XlsxBook.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The group and FM values (key=content) of every block reference, by its ID value (INV or NR).
std::map<std::string, std::string> fmDbE2eValues(host::db::Database& db)
{
    std::map<std::string, std::string> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    if (!space.ok())
        return out;
    TARVEXVARS store(&db);
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok())
            continue;
        CString text;
        store.get("FmAttribs", text, 4, id);
        std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
        if (!tree)
            continue;
        std::string id_;
        std::string values;
        for (int i = 0; i < tree->GetLeafCount(); ++i) {
            const basekit::CLeaf* leaf = tree->GetLeaf(i);
            if (i == 0) {
                values = leaf->GetField(1).str();
                continue;
            }
            const std::string key = leaf->GetField(1).str();
            const std::string content = leaf->GetField(2).str();
            if (key == "INV" || key == "NR")
                id_ = content;
            values += " " + key + "=" + content;
        }
        out[id_] = values;
    }
    return out;
}

std::string fmDbE2eCell(const basekit::excel::XlsxBook& book, const char* sheet, int column,
                        int row)
{
    for (const auto& s : book.sheets)
        if (s->name == sheet) {
            const auto it = s->cells.find({row, column});
            return it == s->cells.end() ? "" : it->second.text;
        }
    return "(keine Tabelle)";
}

constexpr const char* kFmDbE2eFirst = R"(# Two component groups, each with an ID key: the radiators
# (INV, the block name as a fixed key, the room) and the valves (NR, the place).
FmAttrDataScheme
#dialog DlgFMAttributeDatenschema | Grid=F5 0 | Grid=0,0=INV | Grid=0,2=1 | -
#dialog DlgFMAttributeDatenschema | Grid=F5 1 | Grid=1,0=<Blockname> | -
#dialog DlgFMAttributeDatenschema | Grid=F5 2 | Grid=2,0=RAUM | -
#dialog DlgFMAttributeDatenschema | Speichern
#file Heizkoerper
#dialog DlgFMAttributeDatenschema | Zuweisen
2000,800
5500,800

#dialog DlgFMAttributeDatenschema | OK
INSERT
@VALVE@
1000,3000
10

0
INSERT
@VALVE@
4000,3000
10

0
FmAttrDataScheme
#dialog DlgFMAttributeDatenschema | Bauteilgruppe=< neu > | Grid=F5 0 | Grid=0,0=NR | Grid=0,2=1 | -
#dialog DlgFMAttributeDatenschema | Grid=F5 1 | Grid=1,0=ORT | -
#dialog DlgFMAttributeDatenschema | Speichern
#file Ventile
#dialog DlgFMAttributeDatenschema | Zuweisen
1000,3000
4000,3000

#dialog DlgFMAttributeDatenschema | OK
FmEditAttributes
2000,800
#dialog DlgFMAttributeBearbeiten | Grid=0,4=H-1 | Grid=2,4=R 1.01 | OK
5500,800
#dialog DlgFMAttributeBearbeiten | Grid=0,4=H-2 | Grid=2,4=R 1.02 | OK
1000,3000
#dialog DlgFMAttributeBearbeiten | Grid=0,4=V-1 | Grid=1,4=Keller | OK
4000,3000
#dialog DlgFMAttributeBearbeiten | Grid=0,4=V-2 | OK

# The database is made from the template, the drawing compared with it and exported.
# A page's menu and chooser take the answers given before the click.
#dialog Kontextmenü | new
#file @DB@
#desktop DlgFmDbMatch | Datenbankmenue
#desktop DlgFmDbMatch | Vergleich
#desktop DlgFmDbMatch | Status=Nur in Zeichnung vorhanden
#desktop show DlgFmDbMatch
#desktop DlgFmDbMatch | BauteileNachDatenbank
#desktop DlgFmDbMatch | Status=In Beiden vorhanden
#desktop show DlgFmDbMatch
)";

constexpr const char* kFmDbE2eSecond =
    R"(# The changed database loaded and compared, then its values written onto the components.
# A page's menu and chooser take the answers given before the click.
#dialog Kontextmenü | select
#file @DB@
#desktop DlgFmDbMatch | Datenbankmenue
#desktop DlgFmDbMatch | Status=Nur in der DB vorhanden
#desktop show DlgFmDbMatch
# The new row goes to the third radiator, which had no FM data yet.
#desktop DlgFmDbMatch | Liste=H-3 | Zuweisen
17500,800
#desktop show DlgFmDbMatch
#desktop DlgFmDbMatch | Status=Nur in Zeichnung vorhanden
#desktop show DlgFmDbMatch
#desktop DlgFmDbMatch | Status=In Beiden vorhanden
#desktop show DlgFmDbMatch
#desktop DlgFmDbMatch | Paare=DOPPELKLICK H-1
#desktop DlgFmDbMatch | DatenbankNachBauteile
# A workbook that cannot be read is reported and changes nothing on the page.
#dialog Kontextmenü | select
#file @BROKEN@
#desktop DlgFmDbMatch | Datenbankmenue
#desktop show DlgFmDbMatch
)";

std::string fmDbE2eScript(std::string text, const fs::path& database)
{
    const auto replace = [&](const std::string& mark, const std::string& value) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    };
    replace("@VALVE@", (fs::path(TVX_STAGE_DIR) / "Data" / "HkVentil.dxf").string());
    replace("@DB@", database.string());
    replace("@BROKEN@", (database.parent_path() / "kaputt.xlsx").string());
    return text;
}

} // namespace

TEST(FacilityDatabaseSession, DatabaseMadeExportedChangedComparedAndWrittenBack)
{
    e2e::TempFolder folder;
    win::test::TempDir home;
    const fs::path database = folder / "anlage.xlsx";
    const fs::path first = folder / "fm1.dxf";
    const e2e::CadhostResult run = e2e::runCadhostFresh(
        folder, home.path(), fmDbE2eScript(kFmDbE2eFirst, database),
        {"-i", e2e::examplePath("connect.dxf").string(), "-o", first.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(run.hasLine("nicht verfügbar")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Export abgeschlossen. Es wurden 4 Bauteil(e) hinzugefügt und 0 "
                            "aktuallisiert."))
        << run.transcript;
    // Before the export every component is only in the drawing; after it, all are in both.
    EXPECT_TRUE(run.hasLine("Liste: H-1 | H-2 | V-1 | V-2")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Paare: H-1 | H-2 | V-1 | V-2")) << run.transcript;
    EXPECT_EQ(e2e::independentCheck(first), "");

    // The workbook as written: one sheet per group in front of the template's pattern sheet,
    // the header from column A, one row per component.
    basekit::excel::XlsxBook book;
    ASSERT_TRUE(basekit::excel::readXlsxFile(database.string(), book).ok());
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[2]->name, "Vorlage");
    const std::vector<std::string> radiators = {
        fmDbE2eCell(book, "Heizkoerper", 0, 0), fmDbE2eCell(book, "Heizkoerper", 1, 0),
        fmDbE2eCell(book, "Heizkoerper", 2, 0), fmDbE2eCell(book, "Heizkoerper", 0, 1),
        fmDbE2eCell(book, "Heizkoerper", 1, 1), fmDbE2eCell(book, "Heizkoerper", 2, 1),
        fmDbE2eCell(book, "Heizkoerper", 0, 2), fmDbE2eCell(book, "Heizkoerper", 2, 2)};
    EXPECT_EQ(radiators, (std::vector<std::string>{"INV", "<Blockname>", "RAUM", "H-1", "HK_22",
                                                   "R 1.01", "H-2", "R 1.02"}));
    EXPECT_EQ(fmDbE2eCell(book, "Ventile", 1, 1), "Keller");
    EXPECT_EQ(fmDbE2eCell(book, "Ventile", 0, 2), "V-2");

    // Changed outside: one value, one new row.
    for (auto& sheet : book.sheets) {
        if (sheet->name != "Heizkoerper")
            continue;
        sheet->cells[{2, 2}].text = "R 2.07";
        sheet->cells[{3, 0}].text = "H-3";
        sheet->cells[{3, 2}].text = "R 3.01";
    }
    ASSERT_TRUE(basekit::excel::writeXlsxFile(database.string(), book).ok());

    // Not a workbook: a text file with the workbook's extension.
    std::ofstream(folder / "kaputt.xlsx") << "INV;RAUM\nH-9;R 9\n";

    const fs::path second = folder / "fm2.dxf";
    const e2e::CadhostResult again =
        e2e::runCadhostFresh(folder, home.path(), fmDbE2eScript(kFmDbE2eSecond, database),
                             {"-i", first.string(), "-o", second.string()});
    ASSERT_EQ(again.status, 0) << again.transcript << again.errors;
    EXPECT_TRUE(again.hasLine("Liste: H-3\n")) << again.transcript;
    // Assigned: the row left the database side, nothing is only in the drawing.
    EXPECT_TRUE(again.hasLine("Liste:\n")) << again.transcript;
    EXPECT_TRUE(again.hasLine("Paare: H-1 | H-2 | V-1 | V-2\n")) << again.transcript;
    EXPECT_FALSE(again.hasLine("schreibgeschützte")) << again.transcript;
    EXPECT_TRUE(again.hasLine("Die Datenbank \"kaputt.xlsx\" konnte nicht gelesen werden"))
        << again.transcript;
    // The last view after the refused workbook: the pairs of the comparison before it, with the
    // radiator assigned on the page, and the database it came from.
    const std::string last = again.transcript.substr(again.transcript.rfind("Dialog \""));
    EXPECT_NE(last.find("Paare: H-1 | H-2 | H-3 | V-1 | V-2\n"), std::string::npos) << last;
    EXPECT_NE(last.find("Datenbank (edit) = anlage.xlsx"), std::string::npos) << last;
    EXPECT_EQ(e2e::independentCheck(second), "");

    // Reopened: the database's value is on the component, the others kept theirs.
    auto db = e2e::readDrawing(second);
    ASSERT_TRUE(db);
    const std::map<std::string, std::string> values = fmDbE2eValues(*db);
    ASSERT_EQ(values.count("H-2"), 1u);
    EXPECT_EQ(values.at("H-2"), "Heizkoerper.fmt INV=H-2 <Blockname>=<Blockname> RAUM=R 2.07");
    EXPECT_EQ(values.at("H-1"), "Heizkoerper.fmt INV=H-1 <Blockname>=<Blockname> RAUM=R 1.01");
    EXPECT_EQ(values.at("V-1"), "Ventile.fmt NR=V-1 ORT=Keller");
    // The fixed key kept its reference; the database gave the others.
    EXPECT_EQ(values.at("H-3"), "Heizkoerper.fmt INV=H-3 <Blockname>=<Blockname> RAUM=R 3.01");
}
