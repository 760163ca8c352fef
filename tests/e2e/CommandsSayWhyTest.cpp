// Commands that find nothing to work on in a new drawing: each says so, and why, on the command
// line instead of ending without a word, and the drawing stays as it was.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace e2e;

namespace {

// Runs all the commands of one table through a single cadhost session, then checks the transcript
// for each command's message and the saved file for an empty model space. The commands share one
// drawing, so an entity left by any of them fails the last check, which cannot tell which command
// drew it; the transcript printed with it helps to find out.
TEST(CommandsSayWhy, CommandsWithNothingToDoInANewDrawingSayWhy)
{
    struct Case {
        const char* command;
        const char* said;
    };
    // Adjacent literals are joined as they stand, so the space that ends a piece is part of the
    // expected message. A new row is both run and checked without further changes.
    const Case cases[] = {
        {"EntwAusgabe", "EntwAusgabe gibt nichts aus: das Netz zeichnet \"Zeichnen <\" und die "
                        "Stückliste druckt \"Dachablauf-Stückliste...\" im Netzgenerator "
                        "(EntwGenerator)."},
        {"InsertSymbol", "Kein Symbol gewählt: die Symbolseite des Desktops (DlgSymbols) wählt "
                         "das Symbol, das eingefügt wird."},
        {"InsPair", "Kein Symbol gewählt: die Symbolseite des Desktops (DlgSymbols) wählt das "
                    "Symbol, das eingefügt wird."},
        {"RedrawRadiators", "Kein Heizkörper ist zum Neuzeichnen vorgemerkt."},
        {"REMOVEMARKER", "Die Zeichnung hat keine Markierungen (Layer REPORT*): nichts entfernt."},
        {"FMATT2BLOCKATT", "Die Zeichnung hat keine Objekte: keine FM-Attribute umzuwandeln."},
        {"FmaAktualisieren", "Die Zeichnung hat keine FM-Beschriftungen: nichts aktualisiert."},
        {"FMBEREINIG", "FMBEREINIG bereinigt nichts: die Einstellung FMBEREINIGMODUS wählt keinen "
                       "Schritt (1 Attribute, 2 Z-Höhe, 4 Heizkörperblöcke in 2D, 8 Fittings)."},
        {"DeleteWalls", "Die Zeichnung hat keine Wände: nichts gelöscht."},
        {"BP_InsertComponent", "Kein Produkt gewählt: der Katalog (BP_ShowCatalog) wählt das "
                               "Produkt, das eingebaut wird."},
        {"BP_InsertIwFromFile", "Kein Auftrag zum Einfügen von Installationswänden aus einer Datei "
                                "liegt vor: nichts eingefügt."},
        {"BP_PositionComponent", "Die Zeichnung hat keine Profile zu nummerieren."},
    };
    TempFolder folder;
    TempFolder home;
    std::string script;
    // One command per line in table order, so the script starts "EntwAusgabe\nInsertSymbol\n". No
    // answers to prompts are supplied between the commands.
    for (const Case& c : cases)
        script += std::string(c.command) + "\n";
    const std::filesystem::path drawing = folder / "neu.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script, {"-o", drawing.string()});
    // Not fatal, so after a bad exit status the loop still reports which messages are absent.
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    for (const Case& c : cases)
        EXPECT_TRUE(result.hasLine(c.said)) << c.command << "\n" << result.transcript;
    // Nothing was drawn: the saved drawing holds no entity.
    auto saved = readDrawing(drawing);
    // Fatal, because the next line dereferences the result. The database is declared before the
    // pointer into it and so outlives it.
    ASSERT_TRUE(saved);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(saved->modelSpaceId());
    ASSERT_TRUE(space.ok());
    EXPECT_TRUE(space->entityIds().empty()) << result.transcript;
}

} // namespace
