// Keyword prompt texts: shown prompt, host keyword list, menu entries, keyword encoding.
#include "platform/cadkitarx/TvxKeyWordManager.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

namespace {

// Parses prompt texts with TvxKeyWordManager and checks what its getters make of them. A text is
// the prompt, the mark |CMD| and then entries in angle brackets, whose fields are internal name,
// local name, menu text, picture and virtual key. init splits the text and has to come before the
// getters; keyword lookups and the context menu then answer with the internal name. The encoding
// functions are static and need no parsed text.
struct KeyWordRow {
    const char* text;
    const char* prompt;
    const char* keyWordList;
    int count;
};

} // namespace

TEST(TvxKeyWordManager, SplitsPromptTextsIntoPromptAndKeyWordList)
{
    // The list is built from the local names, so <Point|Punkt> yields "Punkt". The count covers
    // menu-only entries too, which is why m1 and m2 give 2 with an empty list, but a SEPARATOR is
    // not counted. Angle brackets ahead of |CMD| belong to the prompt and stay in it.
    const KeyWordRow rows[] = {
        {"\n<Anbinden>/Nicht anbinden: |CMD|<Anbinden|Anbinden><Nicht|Nicht>",
         "\n<Anbinden>/Nicht anbinden: ", "Anbinden Nicht", 2},
        {"\nZweites Profil wählen oder [Punkt]: |CMD|<Point|Punkt>",
         "\nZweites Profil wählen oder [Punkt]: ", "Punkt", 1},
        {"\n%s:|CMD|<Größe|Größe|Größe><Zurück|Zurück|Zurück><Ende|Ende|Ende><eBene|eBene|Ebene>",
         "\n%s:", "Größe Zurück Ende eBene", 4},
        {"\nEnde/ANschluss/<%s>: |CMD|<E|Ende|Ende><ANschluss|ANschluss|Anschluss>",
         "\nEnde/ANschluss/<%s>: ", "Ende ANschluss", 2},
        {"\nWinkel eingeben oder Zeigen/%%/Objekt/<%.2f>: "
         "|CMD|<%%|%%><Objekt|Objekt><Zeigen|Zeigen>",
         "\nWinkel eingeben oder Zeigen/%%/Objekt/<%.2f>: ", "%% Objekt Zeigen", 3},
        // Menu-only entries have no local name and stay out of the typed keywords.
        {"|CMD|<m1||Maßstab 1:1><m2||Maßstab 1:2>", "", "", 2},
        {"|CMD|<START|START|Starten...><SEPARATOR><BOW-ON|BOW-ON|- auf Wand entlang>", "",
         "START BOW-ON", 2},
        {"\nEnde/Gerader/<nach Punkt>: |CMD|", "\nEnde/Gerader/<nach Punkt>: ", "", 0},
        {"\nKein Schlüsselwort: ", "\nKein Schlüsselwort: ", "", 0},
        {"Text|CMD|<Ja|Ja><Nein|Ne", "Text", "Ja", 1}, // an unclosed entry is dropped
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        TvxKeyWordManager manager(true);
        EXPECT_EQ(manager.init(row.text, true, nullptr), row.count);
        EXPECT_EQ(manager.getPrompt(), row.prompt);
        EXPECT_EQ(manager.getKeyWordList(), row.keyWordList);
        EXPECT_EQ(manager.getKeyWordCount(), row.count);
    }
}

TEST(TvxKeyWordManager, ReadsEveryFieldOfAnEntry)
{
    TvxKeyWordManager manager(true);
    manager.init("Verbindungs-Variante 1 von 3: |CMD|<PREV|PREV|Vorherige Variante (links)||37>"
                 "<NEXT|NEXT|Nächste Variante (rechts)||39><ENDE|Ende><3-Bogen||Tooltip|12>",
                 true, nullptr);
    const auto& e = manager.entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].menuText, "Vorherige Variante (links)");
    // The picture field between the two bars is empty, which reads as -1; the 37 after it is the
    // virtual key.
    EXPECT_EQ(e[0].picture, -1);
    EXPECT_EQ(e[0].virtualKey, 37);
    EXPECT_EQ(e[2].internal, "ENDE");
    EXPECT_EQ(e[2].local, "Ende");
    EXPECT_EQ(e[2].menuText, "Ende"); // no menu text: the local name
    EXPECT_EQ(e[3].local, "");
    EXPECT_EQ(e[3].picture, 12);
    EXPECT_EQ(manager.getKeyWordForVirtualKey(39), "NEXT");
    EXPECT_EQ(manager.getKeyWordForVirtualKey(40), "");
    EXPECT_EQ(manager.getInternalKeyWordAt(1), "NEXT");
    // Of four entries the last index is 3; 4 and -1 lie just outside and give an empty name.
    EXPECT_EQ(manager.getInternalKeyWordAt(4), "");
    EXPECT_EQ(manager.getInternalKeyWordAt(-1), "");
    // Case does not matter in the lookup, and the answer has the internal spelling.
    EXPECT_EQ(manager.getInternalKeyWord("ende"), "ENDE");
    // This entry has no local name and is found by its internal one.
    EXPECT_EQ(manager.getInternalKeyWord("3-Bogen"), "3-Bogen");
    EXPECT_EQ(manager.getInternalKeyWord("Weiter"), "");
}

TEST(TvxKeyWordManager, InitReplacesThePreviousText)
{
    TvxKeyWordManager manager(true);
    manager.init("A|CMD|<Ja|Ja><Nein|Nein>");
    // The second init must drop the prompt and both entries of the first: the count is 1, not 3.
    manager.init("B|CMD|<Ende|Ende>");
    EXPECT_EQ(manager.getPrompt(), "B");
    EXPECT_EQ(manager.getKeyWordList(), "Ende");
    EXPECT_EQ(manager.getKeyWordCount(), 1);
    EXPECT_TRUE(manager.isActive());
    manager.deActivateMe();
    EXPECT_FALSE(manager.isActive());
}

TEST(TvxKeyWordManager, EncodedKeyWordsHoldOnlyKeyWordCharactersAndDecodeBack)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Letters, digits and the underscore pass unchanged; any other byte here becomes "~" and its
    // two hex digits. "$" is 0x24 and gives ~24, while "Ü" is two bytes in UTF-8 and gives ~C3~9C.
    // The "~" itself is encoded too, since decoding would otherwise take it for the start of a
    // code.
    const Case cases[] = {
        {"VL", "VL"},
        {"$OHNE$", "~24OHNE~24"},
        {"FIT_R90 K", "FIT_R90~20K"},
        {"a<b|c>", "a~3Cb~7Cc~3E"},
        {"Ü", "~C3~9C"},
        {"~", "~7E"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TvxKeyWordManager::EncodeKeyWord(c.text), c.encoded);
        EXPECT_EQ(TvxKeyWordManager::DecodeKeyWord(c.encoded), c.text);
    }
    // A number and "-" in front of an encoded name survive decoding, as menus build them.
    EXPECT_EQ(TvxKeyWordManager::DecodeKeyWord("3-~24OHNE~24"), "3-$OHNE$");
    // No two hex digits follow this "~", so it stands for itself.
    EXPECT_EQ(TvxKeyWordManager::DecodeKeyWord("50~"), "50~");
}

TEST(TvxKeyWordManager, ContextMenuIsAnsweredFromTheCommandLineWithTheInternalName)
{
    auto& ed = host::editor::editor();
    ed.reset();
    TvxKeyWordManager manager(true);
    manager.init("|CMD|<m1||Maßstab 1:1><m2||Maßstab 1:2><SEPARATOR><ENDE|Ende>");
    // The typed line takes the place of a menu click: "m2" has no local name and matches by its
    // internal one, "Ende" is a local name and comes back as "ENDE", and an empty line chooses
    // nothing.
    ed.commandLine().paste("m2\n");
    EXPECT_EQ(manager.getCommandFromContextMenu(1), "m2");
    ed.commandLine().paste("Ende\n");
    EXPECT_EQ(manager.getCommandFromContextMenu(1), "ENDE");
    ed.commandLine().paste("\n");
    EXPECT_EQ(manager.getCommandFromContextMenu(1), "");
    ed.reset();
}
