// Tests of library loading, module handles and module file names.
#include "platform/win/WinModule.h"

#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// The first test compares this path for equality with what GetModuleFileNameW reports, so the
// build must supply it spelled exactly as the loader gives it back.
const std::string kModule = TVX_WIN_TEST_MODULE;

// Works on its own copy, so a caller's constant such as kModule keeps its slashes. The last test
// also uses the address of this function as an address known to lie inside the test program.
std::string withBackslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(Module, LoadsFindsEntryPointAndKnowsWhetherLoaded)
{
    // The count of references at the end only works from zero: with a reference already held
    // elsewhere, the second FreeLibrary would not unload the library.
    ASSERT_EQ(GetModuleHandleW(kModule.c_str()), nullptr)
        << "the test module is loaded before the test";

    // Loaded with backslashes but looked up below with the spelling of kModule: both must lead to
    // the same module.
    HMODULE module = LoadLibraryW(withBackslashes(kModule).c_str());
    ASSERT_NE(module, nullptr) << win::lastErrorText();
    EXPECT_EQ(GetModuleHandleW(kModule.c_str()), module);

    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "tvxTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // An address inside the library's code is enough to get back to its handle.
    EXPECT_EQ(win::moduleFromAddress(reinterpret_cast<const void*>(answer)), module);

    EXPECT_EQ(GetProcAddress(module, "noSuchEntry"), nullptr);
    // Read directly after the failed lookup, before another call can set a new error. The error
    // text must still name the entry that was asked for.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_NE(win::lastErrorText().find("noSuchEntry"), std::string::npos);

    char path[4096];
    // On success the result is the length without the terminator; one character more would make
    // the string built from it differ from kModule.
    const DWORD length = GetModuleFileNameW(module, path, sizeof path);
    EXPECT_EQ(std::string(path, length), kModule);
    char small[8];
    // With 8 bytes of room the call returns 8, the size of the buffer and not the length needed.
    // It still fills in 7 characters and a terminator, which is why the text is compared with the
    // first 7 characters of kModule.
    EXPECT_EQ(GetModuleFileNameW(module, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), kModule.substr(0, 7));

    // A second load counts a reference: one free keeps the library, the second unloads it.
    HMODULE again = LoadLibraryExW(kModule.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_EQ(again, module);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(GetModuleHandleW(kModule.c_str()), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(kModule.c_str()), nullptr);
}

TEST(Module, ALoadedLibraryIsFoundAgainByItsBareName)
{
    // A copy in a folder on no search path: only the loaded library can answer to its name.
    win::test::TempDir dir;
    const std::string bare = "tvx_win_bare_name_140x64.dll";
    const std::string file = (dir.path() / bare).string();
    std::filesystem::copy_file(kModule, file);
    // If the loader could find the copy by itself, the load by bare name further down would prove
    // nothing.
    ASSERT_EQ(LoadLibraryW(bare.c_str()), nullptr) << "the bare name is found without a load";
    EXPECT_EQ(GetModuleHandleW(bare.c_str()), nullptr);

    HMODULE module = LoadLibraryW(file.c_str());
    ASSERT_NE(module, nullptr) << win::lastErrorText();
    EXPECT_EQ(GetModuleHandleW(bare.c_str()), module);
    HMODULE again = LoadLibraryW(bare.c_str());
    EXPECT_EQ(again, module);
    // The load by name counted a reference, as a load by path does.
    EXPECT_TRUE(FreeLibrary(again));
    // One of the two references is gone, so the library must still be there, now looked up by its
    // full path instead of its bare name.
    EXPECT_EQ(GetModuleHandleW(file.c_str()), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(bare.c_str()), nullptr);
}

TEST(Module, FailuresSayWhichFileAndWhy)
{
    win::test::TempDir dir;
    // The file exists and has a library's extension but holds plain text, so the loader has to
    // tell bad content from a missing file.
    const std::string notALibrary = (dir.path() / "plantools_2k8x64.arx").string();
    std::ofstream(notALibrary) << "not a library";

    // `code` is the error expected after the load of `file` has failed.
    struct Case {
        const char* name;
        std::string file;
        DWORD code;
    };
    const Case cases[] = {
        {"missing file", (dir.path() / "Planbench" / "missing.arx").string(), ERROR_MOD_NOT_FOUND},
        {"missing file written with backslashes", withBackslashes((dir.path() / "x.dll").string()),
         ERROR_MOD_NOT_FOUND},
        {"bare name nowhere on the search path", "tvx_no_such_library_140x64.dll",
         ERROR_MOD_NOT_FOUND},
        {"not a library", notALibrary, ERROR_BAD_EXE_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadLibraryW(c.file.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.code);
        // The message must repeat the path just as the caller wrote it. In the backslash case a
        // message showing the converted path would fail here.
        EXPECT_NE(win::lastErrorText().find(c.file), std::string::npos) << win::lastErrorText();
    }
    // An empty name is refused as a bad argument, not reported as a module that was not found.
    EXPECT_EQ(LoadLibraryW(""), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Module, TheProgramItselfHasAHandleAndAFileName)
{
    // A null name asks for the running program itself, here and in GetModuleFileNameW below.
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(win::moduleFromAddress(reinterpret_cast<const void*>(&withBackslashes)), self);
    char path[4096];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, sizeof path), 0u);
    // This is the file name of the test executable, so renaming that build target means changing
    // it here too.
    EXPECT_EQ(std::filesystem::path(path).filename(), "win_tests");
    EXPECT_EQ(std::string(path), win::moduleFileName(self));
}

} // namespace
