// cadhost commands reading files the user gives them: a material file, a manifold file, a route
// file, a print layout and a heating project that are broken end the run with a message naming
// the file, a non-zero exit status, the drawing not saved back and the file as it was.
#include "tests/e2e/CadhostRun.h"

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// An empty drawing whose active medium is the heating flow, with a radiator block referenced
// once for the parts list.
void writeRadiatorDrawing(const fs::path& path)
{
    host::db::Database db;
    // The medium is set on this database before it is written, so the selection reaches cadhost
    // only through the saved drawing.
    ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL", &db).ok());
    // The id is declared outside the braces because the reference below needs it. The table and
    // the record opened for writing are released at the closing brace, before the reference is
    // appended and the file written.
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("HEIZKOERPER"));
        host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                                    host::geom::Point3d(10, 0, 0)));
    }
    (void)db.appendToModelSpace(
        std::make_unique<host::db::BlockReference>(host::geom::Point3d(0, 0, 0), block));
    // ASSERT_TRUE leaves the enclosing function without a value, so this helper has to stay void.
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The parts list row lies several folders deep, which have to exist before the stream opens.
    // For a file directly in the test folder this changes nothing.
    fs::create_directories(path.parent_path());
    // Binary mode keeps the "\r\n" of the route file and the "\n" of the others byte for byte,
    // which the comparison after the run relies on. The temporary stream closes at the end of the
    // statement, so the file is complete before cadhost starts.
    std::ofstream(path, std::ios::binary) << text;
}

struct Broken {
    const char* name;
    fs::path file;      // the broken file, relative to the test folder
    std::string text;   // its contents
    std::string script; // "@FILE@" stands for the file's path
    std::string reason; // what the message must hold, "@FILE@" again for the path
    std::vector<std::string> extra = {};
};

std::string replaced(std::string text, const std::string& file)
{
    // The search goes on behind the inserted path, so a path that itself held the placeholder
    // could not loop for ever. With "a@FILE@b" and "/t/x" the match is at 1 and the next search
    // starts at 5, on the "b".
    for (std::size_t at = text.find("@FILE@"); at != std::string::npos;
         at = text.find("@FILE@", at + file.size()))
        text.replace(at, 6, file);
    return text;
}

} // namespace

TEST(BrokenFiles, EachCommandFailsWithTheReasonAndChangesNothing)
{
    // Counted from 1, the 16th field of the second line is the 100000, far above the 34 that the
    // expected message names as the limit.
    const std::string manifold =
        "VERTEILER:\nKompaktverteiler:1:2:0:6:150:150:100:10.00:450.00:20.00:1.00:400:0.00:0:"
        "100000\nSTUTZEN:\nVorlauf:50:6:10.00:0\nBAUTEILE:\nRohr:50:6:0:0:0\nENDE_BAUTEILE:\n"
        "ENDE_STUTZEN:\n";
    std::string project =
        readText(fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro");
    // Only the fourth value changes, from 1 to 2000000000, which still fits a 32-bit int. The 16
    // is the length of the text searched for; if the fixture no longer held it, replace would
    // throw and the test would fail.
    project.replace(project.find("GD=0:0:101:1:600"), 16, "GD=0:0:101:2000000000:600");
    // A reason may be just the start of a message, since it is searched for as a part of the
    // output. The SymbolPartsList script does not name its file, so there the path within the test
    // folder matters.
    const Broken cases[] = {
        {"ROHR without header", "kaputt.rmd", "BEZEICHNUNG:Stahl:\nROHRE:\n50:0:60.3:\nENDE\n",
         "(tvxsetvar \"ROHRMATERIALDATEN\" \"@FILE@\")\nROHR\n",
         "Fehler beim Lesen der Rohrmaterialdatei '@FILE@'!"},
        {"ROHR with a diameter of 1e300", "gross.rmd",
         "Tarvex - Rohrmaterialdatei\nBEZEICHNUNG:Stahl:\nROHRE:\n50:0:1e300:\nENDE\n",
         "(tvxsetvar \"ROHRMATERIALDATEN\" \"@FILE@\")\nROHR\n",
         "@FILE@, Zeile 4: \"1e300\" ist keine Zahl zwischen -1000000 und 1000000"},
        {"EINBAUTEIL without header", "leer.rmd", "",
         "(tvxsetvar \"ROHRMATERIALDATEN\" \"@FILE@\")\nEINBAUTEIL\n230\n2\n1000,0\n0\n",
         "Fehler beim Lesen der Rohrmaterialdatei '@FILE@'!"},
        {"VERTEILER Laden", "heizung.ver", manifold,
         "VERTEILER\n#dialog DlgVerteilerAufbau | Laden\n#file @FILE@\n"
         "#dialog DlgVerteilerAufbau | OK\n",
         "@FILE@, Zeile 2: Feld 16 (\"100000\") liegt nicht zwischen 0 und 34."},
        {"route page Laden", "weit.trd",
         "Tarvex Desktop Trassendefinition\r\nTR:\r\n2147483647:H:VL\r\nENDE_TR:\r\n",
         "#file @FILE@\n#desktop DlgTrasse | Laden\n",
         "@FILE@, Zeile 3: Der Abstand liegt nicht zwischen -100000 und 100000."},
        {"SymbolPartsList", "data/TARVEX/plantools/PrintLayouts/SymbolPartsList.prx",
         "[Kopf]\nListe\n[Zeile]\n{QUANTITY:300000000} {TEXT}\n",
         "#select W -50,-50 1000,50\nSymbolPartsList\n",
         "Fehler in der Drucklayout-Datei @FILE@, Zeile 4: die Feldbreite \"300000000\""},
        {"PROJEKTSCHEMA",
         "projekt.pro",
         project,
         "PROJEKTSCHEMA\n@FILE@\n0,0\n",
         "Kein Schema gezeichnet: @FILE@",
         {"--module", TVX_SCHEME_EXAMPLE}},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and drawing for each row keep one command's leftovers out of the next.
        TempFolder folder;
        const fs::path start = folder / "start.dxf";
        writeRadiatorDrawing(start);
        const std::string drawing = readText(start);
        const fs::path file = folder.path() / c.file;
        writeFile(file, c.text);
        std::vector<std::string> args = c.extra;
        // No "-o" is given, so the input drawing is the one a save would overwrite. The extra
        // arguments come first, as with "--module" for PROJEKTSCHEMA.
        args.insert(args.end(), {"-i", start.string()});
        const CadhostResult result = runCadhost(folder, replaced(c.script, file.string()), args);
        // Exactly 1 is asked for, not just any failure, so that a run ended by a signal does not
        // pass as a refusal.
        EXPECT_EQ(result.status, 1) << result.transcript << result.errors;
        // Both outputs are joined, so a message counts whichever of the two it is written to.
        const std::string said = result.transcript + result.errors;
        EXPECT_NE(said.find(replaced(c.reason, file.string())), std::string::npos) << said;
        EXPECT_NE(said.find("The drawing was not saved back"), std::string::npos) << said;
        // Compared with the text read before the run, so even a rewrite with slightly different
        // contents would show.
        EXPECT_EQ(readText(start), drawing);
        EXPECT_EQ(readText(file), c.text);
    }
}
