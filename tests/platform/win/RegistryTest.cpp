// Tests of the registry file and of the Win32 registry functions over it.
#include "platform/win/Registry.h"
#include "platform/win/WinReg.h"

#include "tests/platform/win/TempDir.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using win::Hive;
using win::RegType;
using win::RegValue;
namespace fs = std::filesystem;

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file on
// return. The folder must exist already: opening a stream creates none, and a failure here goes
// unnoticed.
void writeFile(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// Gives each test a registry path in a temporary folder of its own. The subfolder "sub" is not
// created here, so the registry has to make it on its first write, and tests that write the file
// by hand must create it first. m_file is built from m_dir and so has to be declared after it.
class RegistryFile : public ::testing::Test {
protected:
    win::test::TempDir m_dir;
    fs::path m_file = m_dir.path() / "sub" / "registry";
};

TEST_F(RegistryFile, ValuesSurviveIntoASecondReader)
{
    // The length is given because the data begins with a zero byte; without it the string would be
    // empty.
    const std::string binary("\x00\x01\xff\x7f", 4);
    // Quotes, backslashes, a line break, a tab and letters outside ASCII: characters that could
    // end a value or split its line in the file if they were written unescaped.
    const std::string awkward = "Pfad \"C:\\Programme\\Kelvorn\"\nZeile 2\tTab; Größe";
    {
        win::Registry reg(m_file);
        ASSERT_TRUE(reg.loadStatus());
        ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "Software\\Kelvorn\\Env"));
        ASSERT_TRUE(reg.createKey(Hive::LocalMachine, "Software\\Wow6432Node\\Kelvorn\\Env"));
        EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\Kelvorn\\Env", "Text",
                                 RegValue::text(awkward)));
        // The largest number a dword holds, which a signed 32-bit conversion on the way would
        // spoil. The qword after it needs more than 32 bits.
        EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\Kelvorn\\Env", "Count",
                                 RegValue::dword(4294967295u)));
        EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\Kelvorn\\Env", "Big",
                                 RegValue::qword(1ull << 40)));
        EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\Kelvorn\\Env", "Pos",
                                 RegValue::binary(binary)));
        // The empty name is valid and stands for the key's default value. Its type, ExpandString,
        // has to come back too, and the text must be stored without expanding it.
        EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\Kelvorn\\Env", "",
                                 RegValue::text("%APPDATA%", RegType::ExpandString)));
        EXPECT_TRUE(reg.setValue(Hive::LocalMachine, "Software\\Wow6432Node\\Kelvorn\\Env",
                                 "BROWSER_EXECUTABLE", RegValue::text("firefox")));
    }
    win::Registry again(m_file);
    ASSERT_TRUE(again.loadStatus());
    const char* env = "software\\KELVORN\\env"; // keys are found regardless of case
    // Value names ignore case just as keys do: "text" finds what was set as "Text".
    EXPECT_EQ(again.value(Hive::CurrentUser, env, "text"), RegValue::text(awkward));
    EXPECT_EQ(again.value(Hive::CurrentUser, env, "Count")->number(), 4294967295u);
    EXPECT_EQ(again.value(Hive::CurrentUser, env, "Big")->number(), 1ull << 40);
    EXPECT_EQ(again.value(Hive::CurrentUser, env, "Pos"), RegValue::binary(binary));
    EXPECT_EQ(again.value(Hive::CurrentUser, env, ""),
              RegValue::text("%APPDATA%", RegType::ExpandString));
    EXPECT_EQ(again.value(Hive::LocalMachine, "Software\\Wow6432Node\\Kelvorn\\Env",
                          "BROWSER_EXECUTABLE"),
              RegValue::text("firefox"));
    // The hives are separate.
    EXPECT_FALSE(again.value(Hive::LocalMachine, env, "Text"));
    // Listing returns the name in the spelling it was created with, although lookups accept
    // another.
    EXPECT_EQ(again.subKeyNames(Hive::CurrentUser, "Software"),
              std::vector<std::string>{"Kelvorn"});
}

TEST_F(RegistryFile, ReadsAHandWrittenFile)
{
    fs::create_directories(m_file.parent_path());
    // Lines end in CR LF here and one is blank, as an editor may leave them. The C++ literal
    // doubles each backslash once more: four in the source are two in the file and one in the
    // value.
    writeFile(m_file, "TARVEX registry 1\r\n"
                      "\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Kelvorn\\Env]\r\n"
                      "\"PlantoolsCfg\"=sz:\"C:\\\\Daten\\\\Planbench.cfg\"\r\n"
                      "\"Zeilen\"=sz:\"a\\nb\\x01\"\r\n"
                      "\"Mode\"=dword:2\r\n"
                      "\"Pos\"=hex:0A0b\r\n"
                      "[HKEY_LOCAL_MACHINE\\Software\\Leer]\r\n");
    win::Registry reg(m_file);
    ASSERT_TRUE(reg.loadStatus());
    const char* env = "Software\\Kelvorn\\Env";
    EXPECT_EQ(reg.value(Hive::CurrentUser, env, "PlantoolsCfg"),
              RegValue::text("C:\\Daten\\Planbench.cfg"));
    // The file holds the escapes \n and \x01 as plain characters; the value read is four bytes: a,
    // a line break, b and the byte 1.
    EXPECT_EQ(reg.value(Hive::CurrentUser, env, "Zeilen"), RegValue::text("a\nb\x01"));
    EXPECT_EQ(reg.value(Hive::CurrentUser, env, "Mode"), RegValue::dword(2));
    // Hex digits may be upper or lower case: 0A0b gives the bytes 0x0a and 0x0b.
    EXPECT_EQ(reg.value(Hive::CurrentUser, env, "Pos"), RegValue::binary("\x0a\x0b"));
    // A key without values still exists.
    EXPECT_TRUE(reg.hasKey(Hive::LocalMachine, "Software\\Leer"));
}

TEST_F(RegistryFile, AChangeByAnotherWriterIsSeenAndKept)
{
    // Both stores are opened before the file exists, so neither can know the other's later changes
    // without looking at the file again.
    win::Registry first(m_file);
    win::Registry second(m_file);
    ASSERT_TRUE(first.createKey(Hive::CurrentUser, "A"));
    ASSERT_TRUE(first.setValue(Hive::CurrentUser, "A", "x", RegValue::dword(1)));
    EXPECT_EQ(second.value(Hive::CurrentUser, "A", "x"), RegValue::dword(1));
    // The second store has to add y to what the first one wrote. If it wrote out an outdated state
    // of its own, x would be lost, which the last check would show.
    ASSERT_TRUE(second.setValue(Hive::CurrentUser, "A", "y", RegValue::dword(2)));
    EXPECT_EQ(first.value(Hive::CurrentUser, "A", "y"), RegValue::dword(2));
    EXPECT_EQ(win::Registry(m_file).value(Hive::CurrentUser, "A", "x"), RegValue::dword(1));
}

TEST_F(RegistryFile, SettingAValueItHasAlreadyLeavesTheFileAlone)
{
    win::Registry reg(m_file);
    ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "A"));
    ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "A", "x", RegValue::dword(1)));
    // Each write puts a new file in the old one's place: the same file means no write.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(m_file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    ASSERT_NE(before, 0u);
    // Setting an equal value and creating an existing key both succeed, though neither writes
    // anything.
    EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "A", "x", RegValue::dword(1)));
    EXPECT_TRUE(reg.createKey(Hive::CurrentUser, "A"));
    EXPECT_EQ(inode(), before);
    // The same number as a value of another type is a change.
    EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "A", "x", RegValue::qword(1)));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(win::Registry(m_file).value(Hive::CurrentUser, "A", "x"), RegValue::qword(1));
}

TEST_F(RegistryFile, EnumeratesSubkeysSortedAndValuesInOrderOfSetting)
{
    win::Registry reg(m_file);
    // Creating "Root\beta" creates "Root" as well. "Rooted" merely begins with the same letters
    // and must not be listed below "Root", and "Deep" is one level too far down to appear there.
    for (const char* key : {"Root\\beta", "Root\\Alpha\\Deep", "Root\\gamma", "Rooted"})
        ASSERT_TRUE(reg.createKey(Hive::CurrentUser, key));
    for (const char* name : {"z", "a", "M"})
        ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Root", name, RegValue::dword(0)));
    // Replaces the number but keeps the old spelling and place: the names stay z, a, M, and "a"
    // now reads 5.
    ASSERT_TRUE(
        reg.setValue(Hive::CurrentUser, "Root", "A", RegValue::dword(5))); // same value as "a"

    EXPECT_EQ(reg.subKeyNames(Hive::CurrentUser, "Root"),
              (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, "Root"), (std::vector<std::string>{"z", "a", "M"}));
    EXPECT_EQ(reg.value(Hive::CurrentUser, "Root", "a"), RegValue::dword(5));
    // An empty path means the hive itself, so this lists its top-level keys.
    EXPECT_EQ(reg.subKeyNames(Hive::CurrentUser, ""), (std::vector<std::string>{"Root", "Rooted"}));
    // A missing key gives no list at all, as opposed to the empty list of a key without subkeys.
    EXPECT_FALSE(reg.subKeyNames(Hive::CurrentUser, "Missing"));
}

TEST_F(RegistryFile, DeletesValuesAndKeysWithoutSubkeys)
{
    win::Registry reg(m_file);
    ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "A\\B"));
    ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "A", "v", RegValue::text("1")));

    // "A" still has the subkey "B", so deleting it is refused and leaves it in place. Keys have to
    // be deleted from the deepest level upwards, as happens below.
    EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, "A").error().code, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(reg.deleteValue(Hive::CurrentUser, "A", "V"));
    EXPECT_EQ(reg.deleteValue(Hive::CurrentUser, "A", "v").error().code, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(reg.deleteKey(Hive::CurrentUser, "a\\b"));
    EXPECT_TRUE(reg.deleteKey(Hive::CurrentUser, "A"));
    EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, "A").error().code, ERROR_FILE_NOT_FOUND);
    // Setting a value does not create its key; createKey has to come first.
    EXPECT_EQ(reg.setValue(Hive::CurrentUser, "A", "v", RegValue::dword(1)).error().code,
              ERROR_FILE_NOT_FOUND);

    win::Registry again(m_file);
    EXPECT_FALSE(again.hasKey(Hive::CurrentUser, "A"));
}

TEST_F(RegistryFile, DamagedFileIsReportedAndSetAsideNotEmptied)
{
    // `text` is the whole content of a file that must be refused. Apart from the empty file and
    // the foreign header, the cases start with a valid header, so that the fault lies in what
    // follows it.
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string header = "TARVEX registry 1\n";
    // Several cases sit just past a limit: 4294967296 is one more than a dword holds, and "abc" is
    // one digit short of two bytes. The repeated values differ only in case and so count as the
    // same name, even when the second stands in a later section that spells the key "a" instead of
    // "A".
    const Case cases[] = {
        {"empty file", ""},
        {"foreign header", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n"},
        {"unknown hive", header + "[HKEY_NOWHERE\\A]\n"},
        {"key without bracket", header + "[HKEY_CURRENT_USER\\A\n"},
        {"value before key", header + "\"v\"=dword:1\n"},
        {"dword too large", header + "[HKEY_CURRENT_USER\\A]\n\"v\"=dword:4294967296\n"},
        {"unknown type", header + "[HKEY_CURRENT_USER\\A]\n\"v\"=float:1.5\n"},
        {"odd hex", header + "[HKEY_CURRENT_USER\\A]\n\"v\"=hex:abc\n"},
        {"unterminated text", header + "[HKEY_CURRENT_USER\\A]\n\"v\"=sz:\"open\n"},
        {"truncated write", header + "[HKEY_CURRENT_USER\\A]\n\"v\"=s"},
        {"value twice", header + "[HKEY_CURRENT_USER\\A]\n\"v\"=dword:1\n\"V\"=dword:2\n"},
        {"value twice, apart", header +
                                   "[HKEY_CURRENT_USER\\A]\n\"v\"=dword:1\n[HKEY_CURRENT_USER\\B]\n"
                                   "[HKEY_CURRENT_USER\\a]\n\"V\"=dword:2\n"},
        {"key deeper than 512 levels",
         [&] {
             std::string deep = header + "[HKEY_CURRENT_USER";
             // One level more than the 512 a key may have.
             for (int i = 0; i < 513; ++i)
                 deep += "\\k";
             return deep + "]\n";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case. In a shared one the second damaged copy would get another
        // name, because existing copies are not replaced.
        win::test::TempDir dir;
        const fs::path file = dir.path() / "registry";
        writeFile(file, c.text);

        // The constructor reads the file and prints its complaint straight away, so the capture
        // has to start before it.
        testing::internal::CaptureStderr();
        win::Registry reg(file);
        const std::string printed = testing::internal::GetCapturedStderr();

        ASSERT_FALSE(reg.loadStatus());
        EXPECT_EQ(reg.loadStatus().error().code, ERROR_REGISTRY_CORRUPT);
        EXPECT_NE(printed.find("damaged"), std::string::npos);
        EXPECT_EQ(readFile(fs::path(file.string() + ".damaged")), c.text);
        // Many of the cases contain a well-formed line for key "A" before the damage. Nothing read
        // up to that point is kept.
        EXPECT_FALSE(reg.hasKey(Hive::CurrentUser, "A"));

        // The store works again from empty, and the damaged copy stays as it was.
        ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "B"));
        EXPECT_TRUE(win::Registry(file).hasKey(Hive::CurrentUser, "B"));
        EXPECT_EQ(readFile(fs::path(file.string() + ".damaged")), c.text);
    }
}

// A key of very many values and the deepest key Windows allows read as any other; they took
// quadratic time, each value's name sought among all before it and each level's path built anew.
TEST_F(RegistryFile, AKeyOfManyValuesAndAKey512LevelsDeepAreRead)
{
    std::string text = "TARVEX registry 1\n[HKEY_CURRENT_USER\\Many]\n";
    constexpr int kValues = 100000;
    // The numbers repeat from 0 to 6, so value 99999 holds 99999 % 7 = 4. It is looked up as
    // "V99999" below, so finding a name regardless of case is covered at this size too.
    for (int i = 0; i < kValues; ++i)
        text += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i % 7) + "\n";
    // "Deep" is the first level and k1 to k511 add 511 more, which makes exactly 512.
    std::string deep = "Deep";
    for (int i = 1; i < 512; ++i)
        deep += "\\k" + std::to_string(i);
    text += "[HKEY_CURRENT_USER\\" + deep + "]\n\"last\"=sz:\"end\"\n";
    fs::create_directories(m_file.parent_path());
    writeFile(m_file, text);

    win::Registry reg(m_file);
    ASSERT_TRUE(reg.loadStatus());
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, "Many")->size(), std::size_t{kValues});
    EXPECT_EQ(reg.value(Hive::CurrentUser, "Many", "V99999")->number(), 99999u % 7);
    EXPECT_EQ(reg.value(Hive::CurrentUser, deep, "last")->bytes, "end");
    EXPECT_EQ(*reg.subKeyNames(Hive::CurrentUser, "Deep\\k1"), std::vector<std::string>{"k2"});

    // The store makes no key a reader would refuse.
    EXPECT_TRUE(reg.createKey(Hive::CurrentUser, "Other" + deep.substr(4)));
    EXPECT_FALSE(reg.createKey(Hive::CurrentUser, deep + "\\k512"));
    // A new reader confirms that the refused key did not get into the file, where it would make
    // the whole registry count as damaged.
    EXPECT_TRUE(win::Registry(m_file).loadStatus());
}

TEST_F(RegistryFile, ASecondDamagedFileDoesNotReplaceTheFirstCopy)
{
    fs::create_directories(m_file.parent_path());
    writeFile(m_file, "first broken");
    testing::internal::CaptureStderr();
    // Creating the object is enough to move the damaged file aside. The braces matter: with
    // parentheses this statement would declare a variable named m_file instead of opening the
    // file.
    win::Registry{m_file};
    writeFile(m_file, "second broken");
    win::Registry{m_file};
    // Only ends the capture; the text itself is not needed here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(m_file.string() + ".damaged"), "first broken");
    EXPECT_EQ(readFile(m_file.string() + ".damaged.2"), "second broken");
}

TEST_F(RegistryFile, AFailedWriteChangesNeitherFileNorStore)
{
    win::Registry reg(m_file);
    ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "A"));
    ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "A", "v", RegValue::dword(1)));
    // Kept to compare with the file byte for byte after the failed write.
    const std::string before = readFile(m_file);
    // Nothing but the registry itself is ever left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_file.parent_path()), fs::directory_iterator()),
              1);
    // A link planted where an earlier release put its temporary file is never written through.
    const fs::path victim = m_dir.path() / "victim";
    writeFile(victim, "keep");
    // The name contains this process's number, so the link lies exactly where a temporary file
    // with such a name would go. A write through it would overwrite "keep" in the victim file.
    fs::create_symlink(victim, m_file.string() + ".tmp." + std::to_string(::getpid()));

    // A full disk (here a file size limit, which binds root as well) stops the write.
    const std::string big(5000, 'x');
    // The text alone has 5000 bytes and the limit is 1000, so the write cannot complete. The limit
    // is meant for this one call; the same value is set again below without it.
    const tvx::Status status = tvxtest::withFileSizeLimit(
        1000, [&] { return reg.setValue(Hive::CurrentUser, "A", "v", RegValue::text(big)); });
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, ERROR_WRITE_FAULT);
    EXPECT_NE(status.error().message.find(m_file.string()), std::string::npos);
    // The value in memory must match the file: had the store kept the new text after the failed
    // write, it would report something a later reader could not find.
    EXPECT_EQ(reg.value(Hive::CurrentUser, "A", "v"), RegValue::dword(1));
    EXPECT_EQ(readFile(m_file), before);

    // The same change now succeeds, so the limit alone caused the failure, and the failed attempt
    // left nothing behind that blocks a later one.
    EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "A", "v", RegValue::text(big)));
    EXPECT_EQ(win::Registry(m_file).value(Hive::CurrentUser, "A", "v"), RegValue::text(big));
    EXPECT_EQ(readFile(victim), "keep");
    // The two entries are the registry and the planted link, so neither the failed write nor the
    // successful one left a file of its own.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_file.parent_path()), fs::directory_iterator()),
              2);
}

// A pipe in the registry's place is not read (which would wait for a writer), not moved aside as
// damaged and not replaced: the registry says so and keeps nothing.
TEST_F(RegistryFile, APipeInTheRegistrysPlaceIsLeftAlone)
{
    fs::create_directories(m_file.parent_path());
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    win::Registry reg(m_file);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reg.loadStatus());
    EXPECT_NE(said.find("is no plain file"), std::string::npos) << said;
    // Changes are refused as well. Accepting one would mean replacing the pipe or holding a key
    // that is never saved.
    EXPECT_FALSE(reg.createKey(Hive::CurrentUser, "A"));
    EXPECT_TRUE(fs::is_fifo(m_file));
    // The pipe is the only entry, so no copy marked as damaged was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_file.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(RegistryFile, DefaultFileFollowsTheEnvironment)
{
    // Null means the variable is unset. The cases go down in precedence: the explicit file, then
    // the XDG folder, then the home folder. Empty variables are passed over like unset ones.
    struct Case {
        const char* name;
        const char* registryFile;
        const char* xdgConfig;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"explicit file", "/x/reg", "/cfg", "/home/u", "/x/reg"},
        {"XDG config folder", nullptr, "/cfg", "/home/u", "/cfg/tarvex/registry"},
        {"home fallback", nullptr, nullptr, "/home/u", "/home/u/.config/tarvex/registry"},
        {"empty XDG ignored", "", "", "/home/u", "/home/u/.config/tarvex/registry"},
    };
    // Copies the value, because the pointer from getenv may not survive the changes made in the
    // loop.
    auto saved = [](const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto oldFile = saved("TVX_REGISTRY_FILE"), oldXdg = saved("XDG_CONFIG_HOME"),
               oldHome = saved("HOME");
    auto put = [](const char* n, const char* v) { v ? ::setenv(n, v, 1) : ::unsetenv(n); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("TVX_REGISTRY_FILE", c.registryFile);
        put("XDG_CONFIG_HOME", c.xdgConfig);
        put("HOME", c.home);
        // An EXPECT and not an ASSERT: a fatal failure would leave the test at once and skip the
        // lines below that restore the environment for later tests.
        EXPECT_EQ(win::Registry::defaultFile(), fs::path(c.expected));
    }
    put("TVX_REGISTRY_FILE", oldFile ? oldFile->c_str() : nullptr);
    put("XDG_CONFIG_HOME", oldXdg ? oldXdg->c_str() : nullptr);
    put("HOME", oldHome ? oldHome->c_str() : nullptr);
}

// The Win32 functions on the process registry, pointed at a temporary file.
class Win32Registry : public RegistryFile {
protected:
    void SetUp() override { ::setenv("TVX_REGISTRY_FILE", m_file.c_str(), 1); }
    void TearDown() override { ::unsetenv("TVX_REGISTRY_FILE"); }
};

TEST_F(Win32Registry, CreateSetQueryAndReadBackAsAnotherProcessWould)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\Kelvorn\\Dialogs", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const DWORD index = 3;
    EXPECT_EQ(RegSetValueExW(key, "DlgZeichnen_LastCommandIndex", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&index), sizeof index),
              ERROR_SUCCESS);
    // sizeof counts bytes including the terminator, as REG_SZ data is passed. The terminator does
    // not become part of the stored text: the other reader below finds a value equal to
    // RegValue::text(path).
    const char path[] = "C:\\Vorlagen\\Wörterbuch.xlsx";
    EXPECT_EQ(RegSetValueExW(key, "WordbookFileName", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(path), sizeof path),
              ERROR_SUCCESS);
    // A dword needs four bytes, so two are refused.
    EXPECT_EQ(RegSetValueExW(key, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&index), 2),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is recognised as invalid, so closing it twice gives an error and does no
    // damage.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // What another process finds in the file.
    win::Registry other(m_file);
    EXPECT_EQ(other.value(Hive::CurrentUser, "Software\\Kelvorn\\Dialogs",
                          "DlgZeichnen_LastCommandIndex"),
              RegValue::dword(3));
    EXPECT_EQ(other.value(Hive::CurrentUser, "Software\\Kelvorn\\Dialogs", "WordbookFileName"),
              RegValue::text(path));

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, "software\\kelvorn\\dialogs", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Without a buffer the call reports only type and size, which lets a caller allocate the right
    // amount before asking again.
    EXPECT_EQ(RegQueryValueExW(key, "WordbookFileName", nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, sizeof path); // with the terminator
    char small[4];
    // The size is both input and output, and the call before left the full length in it. Without
    // this reset the function would take the 4-byte buffer to be that large and write past its
    // end.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, "WordbookFileName", nullptr, &type,
                               reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    // Even when the buffer is too small, the size needed is reported.
    EXPECT_EQ(size, sizeof path);
    char text[64];
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, "WordbookFileName", nullptr, &type,
                               reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, path);
    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(RegQueryValueExW(key, "DlgZeichnen_LastCommandIndex", nullptr, &type,
                               reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 3u);
    EXPECT_EQ(RegQueryValueExW(key, "Missing", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, "WordbookFileName"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, "WordbookFileName", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // `key` still held the closed handle from before, so the failed open must have cleared it.
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\Kelvorn\\Dialogs", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // Creating a key that exists opens it, and the disposition is how a caller tells the two
    // outcomes apart.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
}

TEST_F(Win32Registry, EnumeratesUntilNoMoreItemsAndDeletesLeafKeysOnly)
{
    HKEY root = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\Kelvorn", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &root, nullptr),
              ERROR_SUCCESS);
    // "Common\Deep" creates both levels in one call. It gives "Common" a subkey, which the
    // deletions at the end rely on.
    for (const char* sub : {"Planbench", "Badplanung", "Common\\Deep"}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    const DWORD one = 1;
    // Four bytes: the three letters and the terminator.
    RegSetValueExW(root, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>("DEU"), 4);
    RegSetValueExW(root, "Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);

    std::vector<std::string> keys;
    char name[32];
    DWORD size = sizeof name;
    // `size` takes in the room available and returns the length without the terminator, so it has
    // to be reset on each pass. Otherwise "Common" would leave 6 in it, and "Planbench", which
    // needs 10, would fail with ERROR_MORE_DATA. The loop stops at any result but success, so it
    // would then end early with two keys instead of three.
    for (DWORD i = 0;
         RegEnumKeyExW(root, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i) {
        EXPECT_EQ(size, std::strlen(name));
        keys.emplace_back(name);
        size = sizeof name;
    }
    // Sorted by name, not in the order of creation, which began with "Planbench".
    EXPECT_EQ(keys, (std::vector<std::string>{"Badplanung", "Common", "Planbench"}));
    size = 4; // "Badplanung" needs 11 characters with its terminator
    EXPECT_EQ(RegEnumKeyExW(root, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    std::vector<std::pair<std::string, DWORD>> values;
    size = sizeof name;
    DWORD type = 0;
    // Values come in the order they were set. The null data pointers ask for name and type only.
    for (DWORD i = 0;
         RegEnumValueW(root, i, name, &size, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
         ++i) {
        values.emplace_back(name, type);
        size = sizeof name;
    }
    EXPECT_EQ(values, (std::vector<std::pair<std::string, DWORD>>{{"Language", REG_SZ},
                                                                  {"Mode", REG_DWORD}}));

    // Refused while "Deep" exists. Once that is deleted through a path relative to `root`, the
    // same call succeeds, and a third attempt finds no key.
    EXPECT_EQ(RegDeleteKeyW(root, "Common"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(root, "Common\\Deep"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(root, "Common"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(root, "Common"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(root);
    // A closed handle must give its own error and not look like the end of the list, which a loop
    // such as the one above could not tell from a key without subkeys.
    EXPECT_EQ(RegEnumKeyExW(root, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}

} // namespace
