// Tests of the manifold files, the parts list, the socket moves and the capacity limits.
#include "plantools/pipes2d/VerteilerFiles.h"
#include "plantools/pipes2d/CDlgVerteilerAufbau.h"
#include "plantools/pipes2d/VerteilerPartsList.h"
#include "plantools/pipes2d/VerteilerSocketDialogs.h"
#include "plantools/pipes2d/internal/CodePageText.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinShell.h"
#include "tests/plantools/pipes2d/VerteilerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VerteilerFiles : public VerteilerFixture {
protected:
    VerteilerFiles() : VerteilerFixture("pipes2d_verteiler_files") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VerteilerFixture::SetUp());
        m_a->typeDataPath = CString((shippedMaterials() / "2D-Rohr" / "Verteiler.par").string());
        host::app::uiDriver().reset();
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        VerteilerFixture::TearDown();
    }

    // Socket `index`: a DN 50 valve at level 0 and a pump at level 1.
    void valveAndPump(int index, const char* name, double load, int isReturn)
    {
        socket(index, name, 50, load, isReturn);
        slot(index, 0, 1095, 50, 230);
        slot(index, 1, 1104, 50, 300);
    }
    fs::path file(const std::string& name, const std::string& text)
    {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    CString pathOf(const fs::path& path) { return CString(path.string()); }
};

TEST_F(VerteilerFiles, RoundTripGivesTheSameBytesAndFillsGapsWithPipes)
{
    m_a->kind = 2;
    m_a->kindName = "Kompaktverteiler mit Zwischenisolierung";
    m_a->compactWidth = m_a->compactHeight = 120;
    m_a->load = 75.5;
    m_a->spread = 15.0;
    m_a->velocity = 1.25;
    m_a->consoleCount = 3;
    m_a->levelHeights[0] = 267.0;
    m_a->levelHeights[1] = 347.5;
    valveAndPump(0, "Heizkreis 1 Vorlauf", 40.0, 0);
    socket(1, "Heizkreis 1 Rücklauf", 50, 35.25, 1);
    slot(1, 0, 1095, 50, 230);
    // Slots 0 and 3 filled: levels 1 and 2 become pipes of slot 3's size.
    socket(2, "Heizkreis 2 Vorlauf", 80, 30.0, 0);
    slot(2, 0, 1095, 80, 310);
    slot(2, 3, 1104, 65, 280, 10);
    // Unnamed with a level-0 component only: not written.
    slot(3, 0, 1095, 50, 230);
    for (int i = 0; i < 5; ++i)
        m_a->distances[i] = 100 + 10 * i;

    const fs::path first = m_dir / "first.ver";
    ASSERT_TRUE(writeVerFile(*m_a, pathOf(first)));
    const std::string bytes = readBytes(first);
    EXPECT_EQ(bytes.rfind("VERTEILER:\nKompaktverteiler mit Zwischenisolierung:2:0:0:6:120:120:0:"
                          "75.50:0.00:15.00:1.25:400:",
                          0),
              0u)
        << bytes;
    // Three used sockets: five distances; the umlaut one byte of the Windows code page.
    EXPECT_NE(bytes.find("STUTZENABST\xC4NDE:100:110:120:130:140:\nSPINDELH\xD6HEN:267.00:347.50:"
                         "0.00:0.00:0.00:0.00:0.00:0.00:0.00:0.00:\nSTUTZEN:\n"),
              std::string::npos)
        << bytes;
    EXPECT_NE(
        bytes.find("Heizkreis 2 Vorlauf:80:6:30.00:0\nBAUTEILE:\nAbsperrventil F1:80:6:310:0:0\n"
                   "Rohr:65:10:0:0:0\nRohr:65:10:0:0:0\nPumpe:65:10:280:0:0\nENDE_BAUTEILE:\n"),
        std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("Heizkreis 1 R\xFC"
                         "cklauf:50:6:35.25:1\n"),
              std::string::npos);
    EXPECT_EQ(bytes.find("Unbenannt"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 30), "ENDE_STUTZEN:\nENDE_VERTEILER:\n");

    tVerteilerAufbau back;
    back.init();
    back.typeDataPath = m_a->typeDataPath;
    ASSERT_TRUE(readVerFile(back, pathOf(first)));
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.compactWidth, 120);
    EXPECT_DOUBLE_EQ(back.velocity, 1.25);
    EXPECT_EQ(back.consoleCount, 3);
    EXPECT_EQ(back.sockets[1].name, "Heizkreis 1 Rücklauf");
    EXPECT_DOUBLE_EQ(back.sockets[1].load, 35.25);
    EXPECT_EQ(back.sockets[2].slots[3].kind, 1104);
    EXPECT_EQ(back.sockets[2].slots[1].kind, kBauteilRohr);
    EXPECT_EQ(back.sockets[2].slots[3].edited, 0);
    EXPECT_EQ(back.distances[4], 140);
    const fs::path second = m_dir / "second.ver";
    ASSERT_TRUE(writeVerFile(back, pathOf(second)));
    EXPECT_EQ(readBytes(second), bytes);
}

TEST_F(VerteilerFiles, RefusedFilesKeepTheCurrentManifold)
{
    const std::string head = "VERTEILER:\nKompaktverteiler:1:2:0:6:150:150:100:10.00:450.00:20.00:"
                             "1.00:400:0.00:0:2\nSTUTZEN:\n";
    const std::string socketBlock = "Vorlauf:50:6:10.00:0\nBAUTEILE:\nRohr:50:6:0:0:0\n"
                                    "ENDE_BAUTEILE:\n";
    std::string many = head, slots = head + "Vorlauf:50:6:10.00:0\nBAUTEILE:\n";
    for (int i = 0; i < 33; ++i)
        many += socketBlock;
    for (int i = 0; i < 9; ++i)
        slots += "Rohr:50:6:0:0:0\n";
    const std::pair<const char*, std::string> cases[] = {
        {"33 sockets", many + "ENDE_STUTZEN:\n"},
        {"9 components", slots + "ENDE_BAUTEILE:\nENDE_STUTZEN:\n"},
        {"':' in a socket name", head + "Heizung:Nord:50:6:10.00:0\nBAUTEILE:\nENDE_BAUTEILE:\n"
                                        "ENDE_STUTZEN:\n"},
        {"':' in a component name", head + "Vorlauf:50:6:10.00:0\nBAUTEILE:\nRo:hr:50:6:0:0:0\n"
                                           "ENDE_BAUTEILE:\nENDE_STUTZEN:\n"},
        {"cut in a socket", head + "Vorlauf:50:6:10.00:0\nBAUTEILE:\nRohr:50:6:0:0:0\n"},
        {"cut after the manifold line", "VERTEILER:\nKompaktverteiler:1:2:0:6:150:150:1"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"empty", ""},
    };
    valveAndPump(0, "Bestand", 12.0, 0);
    m_a->compactWidth = 100;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::string refusal;
        EXPECT_FALSE(readVerFile(*m_a, pathOf(file("bad.ver", text)), &refusal));
        EXPECT_FALSE(refusal.empty());
        EXPECT_EQ(m_a->sockets[0].name, "Bestand");
        EXPECT_EQ(m_a->sockets[0].slots[1].kind, 1104);
        EXPECT_EQ(m_a->compactWidth, 100);
    }
    // A file that cannot be opened is passed over without a reason.
    std::string refusal;
    EXPECT_FALSE(readVerFile(*m_a, pathOf(m_dir / "missing.ver"), &refusal));
    EXPECT_TRUE(refusal.empty());
    EXPECT_EQ(m_a->sockets[0].name, "Bestand");
}

// Values beyond what a manifold can hold are refused with their line before anything is taken:
// they would make the drawing loop for ever, or overflow its whole millimetres.
TEST_F(VerteilerFiles, ValuesOutOfRangeAreRefusedWithTheirLine)
{
    const auto manifold = [](const std::string& consoles, const std::string& consoleHeight,
                             const std::string& row) {
        return "VERTEILER:\nKompaktverteiler:1:" + row +
               ":0:6:150:150:100:10.00:450.00:20.00:1.00:" + consoleHeight + ":0.00:0:" + consoles +
               "\n";
    };
    const std::string ok = manifold("2", "400", "2");
    const std::string sockets = "STUTZEN:\nVorlauf:50:6:10.00:0\nBAUTEILE:\nRohr:50:6:0:0:0\n"
                                "ENDE_BAUTEILE:\nENDE_STUTZEN:\n";
    const std::pair<std::string, std::string> cases[] = {
        {manifold("100000", "400", "2") + sockets, "Zeile 2: Feld 16 (\"100000\")"},
        {manifold("2147483647", "400", "2") + sockets, "Zeile 2: Feld 16 (\"2147483647\")"},
        {manifold("-1", "400", "2") + sockets, "Zeile 2: Feld 16 (\"-1\")"},
        {manifold("2", "99999999999", "2") + sockets, "Zeile 2: Feld 13 (\"99999999999\")"},
        {manifold("2", "400", "1e10") + sockets, "Zeile 2: Feld 3"}, // read as 1: within
        {manifold("2", "400", "60") + sockets, "Zeile 2: Feld 3 (\"60\")"},
        {ok + "SPINDELH\xD6HEN:100.00:1e300:\n" + sockets, "Zeile 3: Feld 3 (\"1e300\")"},
        {ok + "STUTZENABST\xC4NDE:150:2000000000:\n" + sockets, "Zeile 3: Feld 3 (\"2000000000\")"},
        {ok + "STUTZEN:\nVorlauf:50:6:10.00:0\nBAUTEILE:\nRohr:50:6:2147483647:0:0\n"
              "ENDE_BAUTEILE:\nENDE_STUTZEN:\n",
         "Zeile 6: Feld 4 (\"2147483647\")"},
        {ok + "STUTZEN:\nVorlauf:99999:6:1e300:0\nBAUTEILE:\nENDE_BAUTEILE:\nENDE_STUTZEN:\n",
         "Zeile 4: Feld 2 (\"99999\")"},
    };
    valveAndPump(0, "Bestand", 12.0, 0);
    m_a->consoleCount = 3;
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(problem);
        std::string refusal;
        const bool read = readVerFile(*m_a, pathOf(file("bad.ver", text)), &refusal);
        if (problem == "Zeile 2: Feld 3") {
            // atoi reads "1e10" as 1, which a type row may be.
            EXPECT_TRUE(read) << refusal;
            EXPECT_EQ(m_a->typeRow, 1);
            valveAndPump(0, "Bestand", 12.0, 0);
            m_a->consoleCount = 3;
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(refusal.rfind(problem, 0), 0u) << refusal;
        EXPECT_EQ(m_a->sockets[0].name, "Bestand");
        EXPECT_EQ(m_a->consoleCount, 3);
    }
    std::string refusal;
    EXPECT_TRUE(readVerFile(*m_a, pathOf(file("good.ver", ok + sockets)), &refusal)) << refusal;
    EXPECT_EQ(m_a->consoleCount, 2);
}

TEST_F(VerteilerFiles, ReaderTakesWhatIsPresentAndKnowsItsSectionsInAnyCase)
{
    // The manifold line in lower case is not read; the section ends are; a component line
    // with only a name keeps the reset sizes.
    const fs::path path =
        file("lenient.ver", "verteiler:\nRundrohr:0:3:150:16\n"
                            "STUTZENABST\xC4NDE:120:250:\nSTUTZEN:\n"
                            "Vorlauf:65\nBAUTEILE:\nPumpe\n"
                            "ende_bauteile:\nRuecklauf:65:6:5.00:1\nende_stutzen:\n");
    ASSERT_TRUE(readVerFile(*m_a, pathOf(path)));
    EXPECT_EQ(m_a->kind, 1);
    EXPECT_EQ(m_a->bodyDn, 0);
    EXPECT_EQ(m_a->pn, 6);
    EXPECT_EQ(m_a->distances[0], 120);
    EXPECT_EQ(m_a->distances[1], 250);
    EXPECT_EQ(m_a->distances[2], 0);
    EXPECT_EQ(m_a->sockets[0].dn, 65);
    EXPECT_EQ(m_a->sockets[0].pn, 0);
    EXPECT_EQ(m_a->sockets[0].slots[0].kind, 1104);
    EXPECT_EQ(m_a->sockets[0].slots[0].dn, 0);
    // A socket without its component list ends the sockets but keeps its own line.
    EXPECT_EQ(m_a->sockets[1].name, "Ruecklauf");
    EXPECT_EQ(m_a->sockets[1].isReturn, 1);
    EXPECT_EQ(countUsedStutzen(*m_a), 2);
}

// An empty slot among the components read becomes a pipe piece, also in a socket of all eight
// levels: kept empty, the next save left it out and moved the components above it down a level.
TEST_F(VerteilerFiles, EmptySlotsOfAFullSocketBecomePipesAndTheSecondSaveIsTheSame)
{
    const std::string head = "VERTEILER:\nKompaktverteiler:1:2:0:6:150:150:100:10.00:450.00:"
                             "20.00:1.00:400:0.00:0:2\nSTUTZEN:\nVorlauf:50:6:10.00:0\nBAUTEILE:\n";
    const std::string valve = "Absperrventil F1:50:6:230:0:0\n";
    const std::pair<const char*, std::string> cases[] = {
        {"an empty line", ""},
        {"named as an empty slot", "Unbenannt:50:6:0:0:0"},
        {"the empty kind", "<leer>:50:6:0:0:0"},
        {"a name of no kind", "Irgendwas:50:6:0:0:0"},
    };
    for (const auto& [name, line] : cases) {
        for (const int count : {8, 5}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(count) + " slots");
            // The odd slot at level 2, a valve at every other level read.
            std::string text = head;
            for (int level = 0; level < count; ++level)
                text += level == 2 ? line + "\n" : valve;
            text += "ENDE_BAUTEILE:\nENDE_STUTZEN:\n";
            std::istringstream in(text);
            ASSERT_TRUE(readVerStream(*m_a, in));
            const tStutzenBauteil& odd = m_a->sockets[0].slots[2];
            EXPECT_EQ(odd.kind, kBauteilRohr);
            EXPECT_EQ(odd.dn, 0);
            for (int level = 0; level < count; ++level)
                EXPECT_NE(m_a->sockets[0].slots[level].kind, kBauteilLeer) << level;
            EXPECT_EQ(m_a->sockets[0].slots[count - 1].kind, 1095);

            std::string first, second;
            ASSERT_TRUE(writeVerText(*m_a, first));
            std::istringstream again(first);
            ASSERT_TRUE(readVerStream(*m_a, again));
            ASSERT_TRUE(writeVerText(*m_a, second));
            EXPECT_EQ(second, first);
            EXPECT_EQ(m_a->sockets[0].slots[count - 1].kind, 1095);
        }
    }
}

TEST_F(VerteilerFiles, AFreeSocketBeforeUsedOnesGivesEveryWrittenSocketItsDistance)
{
    // The first socket of the file has no name and no parts, so it is free and not written; the
    // two after it are. Each written socket keeps its distance, and the second save is the first.
    const std::string text = "VERTEILER:\nKompaktverteiler:1:2:0:6:150:150:100:10.00:450.00:"
                             "20.00:1.00:400:0.00:0:2\n"
                             "STUTZENABST\xC4NDE:100:110:120:130:140:\n"
                             "STUTZEN:\n\nBAUTEILE:\nENDE_BAUTEILE:\n"
                             "Vorlauf:50:6:10.00:0\nBAUTEILE:\nRohr:50:6:0:0:0\nENDE_BAUTEILE:\n"
                             "R\xFC"
                             "cklauf:50:6:10.00:1\nBAUTEILE:\nRohr:50:6:0:0:0\nENDE_BAUTEILE:\n"
                             "ENDE_STUTZEN:\n";
    std::istringstream in(text);
    ASSERT_TRUE(readVerStream(*m_a, in));
    std::string first, second;
    ASSERT_TRUE(writeVerText(*m_a, first));
    EXPECT_NE(first.find("STUTZENABST\xC4NDE:100:110:120:130:\n"), std::string::npos) << first;
    std::istringstream again(first);
    ASSERT_TRUE(readVerStream(*m_a, again));
    ASSERT_TRUE(writeVerText(*m_a, second));
    EXPECT_EQ(second, first);
}

TEST_F(VerteilerFiles, WriterRefusesNamesThatWouldComeBackCut)
{
    valveAndPump(0, "Heizung: Nord", 10.0, 0);
    const fs::path path = m_dir / "colon.ver";
    EXPECT_FALSE(writeVerFile(*m_a, pathOf(path)));
    EXPECT_FALSE(fs::exists(path));
    m_a->sockets[0].name = "Heizung Nord";
    EXPECT_FALSE(writeVerFile(*m_a, pathOf(m_dir / "no" / "such" / "folder.ver")));
    EXPECT_TRUE(writeVerFile(*m_a, pathOf(path)));
}

// Position 1 (the socket pipe from the body to the valve at 150), 2 (the flange piece between
// the valve's top at 384 and the pump's foot at 462) and 3 (the plain end from the pump's top
// at 766 to the spindle height 267 + 347 + 352 = 966); DN 50 flanges are 38 long, welds 2.
std::string socketBlock(const char* name, int firstPosition)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "\n            Stutzenaufbau %s\n            "
                  "-------------------------------------------------------------"
                  "\n     %3d  1 Verteilerstutzen 150 mm, bestehend aus:"
                  "\n            110 mm nahtloses Stahlrohr DN50"
                  "\n            1 Vorschweißflansch DN50, PN6\n"
                  "\n     %3d  1 Flanschenpaßstück 78 mm, bestehend aus:"
                  "\n            1 Vorschweißflansch DN50, PN6"
                  "\n            1 Vorschweißflansch DN50, PN6\n",
                  name, firstPosition, firstPosition + 1);
    return text;
}

std::string plainEnd(int position)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "\n     %3d  1 glattes Rohrende 200 mm, bestehend aus:"
                  "\n            1 Vorschweißflansch DN50, PN6"
                  "\n            160 mm nahtloses Stahlrohr DN50\n",
                  position);
    return text;
}

TEST_F(VerteilerFiles, PartsListBreaksThePageBeforeABlockThatWouldReach64Lines)
{
    m_a->compactWidth = m_a->compactHeight = 120;
    for (int i = 0; i < 4; ++i)
        valveAndPump(i, i % 2 ? "Rücklauf" : "Vorlauf", 20.0, i % 2);
    computeVerteilerLayout(*m_a);
    ASSERT_DOUBLE_EQ(m_a->spindleHeight, 966.0);
    for (int i = 0; i < 5; ++i)
        m_a->distances[i] = i == 0 ? 120 : 290;
    std::ostringstream out;
    writeVerteilerPartsList(*m_a, out);

    const std::string rule(69, '-');
    const std::string header = "                   Tarvex Desktop Verteiler-Generierung\n\n     " +
                               rule + "\n     Pos. N Bezeichnung\n";
    // Header 5 lines, manifold 3, each socket 2 + 4 + 4 + 4: the fourth socket's plain end would
    // make 64, so the page is filled to line 62 and closed with the footer.
    std::string expected = header + "\n          1 Kompaktverteiler 120/120"
                                    "\n            Länge: 990 mm\n";
    expected += socketBlock("Vorlauf", 1) + plainEnd(3);
    expected += socketBlock("Rücklauf", 4) + plainEnd(6);
    expected += socketBlock("Vorlauf", 7) + plainEnd(9);
    expected += socketBlock("Rücklauf", 10);
    expected += "\n\n\n    " + rule + "\n" + std::string(63, ' ') + "Seite: 1\n" + header;
    expected += plainEnd(12);
    EXPECT_EQ(out.str(), plantools::pipes2d::internal::toCodePage(expected));
    EXPECT_EQ(m_a->page, 2);
    EXPECT_EQ(m_a->lineCounter, 9);
}

TEST_F(VerteilerFiles, SocketMovesFollowTheirNumbers)
{
    const auto names = [&] {
        std::string text;
        for (const tVerteilerStutzen& s : m_a->sockets)
            text += (s.name == unbenannt() ? std::string("-") : s.name.str()) + " ";
        return text;
    };
    const auto fill = [&](int count) {
        for (int i = 0; i < kVerteilerStutzen; ++i)
            clearStutzen(m_a->sockets[i]);
        for (int i = 0; i < count; ++i)
            socket(i, std::to_string(i + 1).c_str(), 50);
    };
    const std::string dashes = [] {
        std::string text;
        for (int i = 0; i < 26; ++i)
            text += "- ";
        return text;
    }();

    // Deleting socket 3 with its return moves 5 to 32 two places left.
    fill(6);
    m_a->distances[2] = 290;
    deleteVerteilerStutzen(*m_a, 3, true);
    EXPECT_EQ(names(), "1 2 5 6 - - " + dashes);
    EXPECT_EQ(m_a->distances[2], 0);
    // Deleting a return socket with the box set leaves no socket twice at the end.
    fill(32);
    deleteVerteilerStutzen(*m_a, 2, true);
    EXPECT_EQ(m_a->sockets[29].name, "32");
    EXPECT_EQ(m_a->sockets[30].name, unbenannt());
    EXPECT_EQ(m_a->sockets[31].name, unbenannt());
    // Without the box one place.
    fill(3);
    deleteVerteilerStutzen(*m_a, 1, false);
    EXPECT_EQ(names(), "2 3 - - - - " + dashes);

    // Inserting at 1 moves everything one place right and leaves socket 1 empty, which ends
    // the used sockets there.
    fill(3);
    ASSERT_TRUE(insertVerteilerStutzen(*m_a, 1, false));
    EXPECT_EQ(names(), "- 1 2 3 - - " + dashes);
    EXPECT_EQ(countUsedStutzen(*m_a), 0);
    fill(4);
    ASSERT_TRUE(insertVerteilerStutzen(*m_a, 3, true));
    EXPECT_EQ(names(), "1 2 - - 3 4 " + dashes);

    // A used socket that would be pushed out (or dropped) refuses the insertion.
    const std::tuple<int, int, bool, int> refused[] = {
        {32, 1, false, 32}, {31, 5, true, 31}, {32, 31, true, 31}, {4, 2, true, 2}};
    for (const auto& [count, at, withReturn, lostSocket] : refused) {
        SCOPED_TRACE(at);
        fill(count);
        const std::string before = names();
        int lost = 0;
        EXPECT_FALSE(insertVerteilerStutzen(*m_a, at, withReturn, &lost));
        EXPECT_EQ(lost, lostSocket);
        EXPECT_EQ(names(), before);
    }

    // A copy of a flow socket takes its return socket along.
    fill(2);
    m_a->sockets[1].isReturn = 1;
    copyVerteilerStutzen(*m_a, 1, 5, true);
    EXPECT_EQ(m_a->sockets[4].name, "1");
    EXPECT_EQ(m_a->sockets[5].name, "2");
    EXPECT_EQ(m_a->sockets[5].isReturn, 1);
    EXPECT_EQ(m_a->sockets[5].valid, 1);
}

TEST_F(VerteilerFiles, DesignStopsAtDn500BodiesAndDn400Sockets)
{
    // A load beyond every body below DN 500 takes the DN 500 row; its largest socket DN 250 is
    // too small for a DN 300 socket, so the user is told.
    m_a->kind = 0;
    const int row = selectRundrohrType(*m_a, 8000.0, 1.0, 20.0, 300);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(m_a->bodyDn, 500);
    EXPECT_NEAR(m_a->capacity, 1.0 * 3.14159265 * 250 * 250 / 1e6 * 3600 * 1.163 * 20, 0.01);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Auslegung nicht höher möglich!");

    // A socket: d = 2 sqrt(P / (20 x 1.163) / 3600 / 1 x 10^6 / pi) mm, the first pipe row at
    // least as wide; 12000 kW needs 427 mm, more than the largest socket DN 400. The material
    // gets pipes up to DN 500.
    std::string material = readBytes(shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd");
    const std::string last = "\n300:0:323.9:7.1:55.5:50:100:\n";
    ASSERT_NE(material.find(last), std::string::npos);
    material.insert(material.find(last) + last.size(),
                    "350:0:355.6:8:60:50:100:\n400:0:406.4:8.8:70:50:100:\n"
                    "500:0:508:11:90:50:100:\n");
    m_a->context.m_path = CString(writeMaterial("DIN 2448.rmd", material).string());
    ASSERT_EQ(m_a->context.openMaterialFile(), 1);
    const std::tuple<double, int, bool> sockets[] = {
        {5.0, 15, false}, {40.0, 25, false}, {80.0, 40, false}, {12000.0, 400, true}};
    for (const auto& [load, dn, told] : sockets) {
        SCOPED_TRACE(load);
        m_messages.clear();
        int chosen = 0;
        EXPECT_GE(selectStutzenDN(*m_a, load, chosen), 0);
        EXPECT_EQ(chosen, dn);
        EXPECT_EQ(m_messages.size(), told ? 1u : 0u);
    }
}

TEST_F(VerteilerFiles, CompactTypeStaysUntilTheLoadExceedsIt)
{
    ASSERT_TRUE(loadVerteilerTypes(*m_a));
    socket(0, "Vorlauf", 50, 90.0, 0);
    m_a->capacity = 100.0;
    m_a->largestDn = 80;
    m_a->compactWidth = 120;
    m_a->typeRow = 1;
    ASSERT_TRUE(checkVerteilerCapacity(*m_a));
    EXPECT_EQ(m_a->compactWidth, 120);
    EXPECT_DOUBLE_EQ(m_a->capacity, 100.0);

    auto& lines = host::editor::editor().commandLine().transcript();
    const std::size_t before = lines.size();
    m_a->sockets[0].load = 110.0;
    ASSERT_TRUE(checkVerteilerCapacity(*m_a));
    EXPECT_EQ(m_a->typeRow, 0);
    EXPECT_DOUBLE_EQ(m_a->capacity, 120.0);
    host::editor::acutPrintf("\n");
    std::string printed;
    for (std::size_t i = before; i < lines.size(); ++i)
        printed += lines[i] + "\n";
    EXPECT_NE(printed.find("Der aktuelle Verteiler leistet maximal          100.0 kW."),
              std::string::npos)
        << printed;
    EXPECT_NE(
        printed.find("Die aktuelle Stutzenleistung liegt jedoch bei   110.0 kW -> Neuauslegung"),
        std::string::npos)
        << printed;

    // No row carries the load: the type read before stays.
    EXPECT_EQ(selectKompaktType(*m_a, 1, 99999.0, 0), -1);
    EXPECT_DOUBLE_EQ(m_a->capacity, 120.0);
    EXPECT_EQ(m_a->compactWidth, 100);
}

TEST(VerteilerText, TheBytesTheCodePageLeavesUndefinedAreNoCharacters)
{
    using plantools::pipes2d::internal::fromCodePage;
    using plantools::pipes2d::internal::toCodePage;
    EXPECT_EQ(toCodePage("Vorschwei\xC3\x9F \xE2\x82\xAC"), "Vorschwei\xDF \x80");
    EXPECT_EQ(toCodePage("\xC2\x81\xC2\x9D"), "??");
    EXPECT_EQ(fromCodePage("\xDF\x8D"), "\xC3\x9F\xEF\xBF\xBD");
}

} // namespace
