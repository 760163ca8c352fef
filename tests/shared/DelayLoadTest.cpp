// Tests of the lazily bound imports and the two delay-load hooks.
#include "shared/DelayLoad.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using AnswerFn = int (*)();

// Collects the boxes the hooks show.
class DelayLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_printed.emplace_back(line); });
    }
    // The printer captures this fixture and must not outlive it.
    void TearDown() override { host::app::uiDriver().setPrinter(nullptr); }

    int boxes() const
    {
        int count = 0;
        // rfind with position 0 matches only at the start of a line, so a title quoted further on
        // is not counted.
        for (const std::string& line : m_printed)
            count += line.rfind("[DLL Error]", 0) == 0 ? 1 : 0;
        return count;
    }
    static bool loaded(const char* name)
    {
        // RTLD_NOLOAD yields a handle only for a library that is already loaded. A successful
        // probe still adds a reference, which dlclose gives back; otherwise the check itself would
        // keep the library loaded.
        void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
    // Gives back the reference a lazily bound import holds, so the next test starts unloaded.
    static void release(const char* name)
    {
        // By Win32 convention GetModuleHandleW adds no reference, so the single FreeLibrary drops
        // the one held by the import.
        if (HMODULE module = GetModuleHandleW(name))
            FreeLibrary(module);
    }
    static std::string ownPath()
    {
        // The error boxes name the running program, whose path this link gives on Linux.
        return fs::read_symlink("/proc/self/exe").lexically_normal().string();
    }

    std::vector<std::string> m_printed;
};

TEST_F(DelayLoad, LibraryIsLoadedOnTheFirstCallAndFoundBesideTheModule)
{
    shared::DelayLoadedLibrary library("delaytarget_140x64.dll");
    // Creating the library and the import objects only stores names; the assertion below depends
    // on that.
    shared::DelayImport<AnswerFn> answer(library, "delayTargetAnswer");
    ASSERT_FALSE(loaded("delaytarget_140x64.dll")) << "nothing is loaded before the first call";
    // get() binds the import and returns a function pointer; the second pair of parentheses calls
    // it.
    EXPECT_EQ(answer.get()(), 42);
    EXPECT_TRUE(loaded("delaytarget_140x64.dll"));
    EXPECT_EQ(boxes(), 0);
    release("delaytarget_140x64.dll");
}

TEST_F(DelayLoad, NotifyHookHandsBackALibraryLoadedAlreadyWithoutSearching)
{
    shared::DelayLoadInfo info;
    info.library = "delayelsewhere_140x64.dll";
    // Not beside the test program: a search cannot find it.
    EXPECT_EQ(shared::delayLoadNotifyHook(shared::kDliNotePreLoadLibrary, &info), nullptr);

    const fs::path elsewhere =
        fs::path(TVX_BINARY_DIR) / "testmodules" / "delayelsewhere_140x64.dll";
    // The full path gets the library loaded from a folder the search does not cover, after which
    // its bare name in info is enough for the hook.
    HMODULE module = LoadLibraryW(elsewhere.c_str());
    ASSERT_NE(module, nullptr);
    // For this notification the result is a module handle carried in a FARPROC, hence the casts
    // back.
    FARPROC found = shared::delayLoadNotifyHook(shared::kDliNotePreLoadLibrary, &info);
    EXPECT_EQ(reinterpret_cast<HMODULE>(found), module);
    // The hook took a reference of its own, as the import holds one.
    FreeLibrary(module);
    EXPECT_TRUE(loaded("delayelsewhere_140x64.dll"));
    // Two references existed, one from LoadLibraryW and one from the hook, so only this second
    // release unloads the library.
    FreeLibrary(reinterpret_cast<HMODULE>(found));
    EXPECT_FALSE(loaded("delayelsewhere_140x64.dll"));

    // Only the pre-load notification is answered; the others leave the work to the mechanism.
    for (unsigned other : {shared::kDliStartProcessing, shared::kDliNotePreGetProcAddress,
                           shared::kDliNoteEndProcessing}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(shared::delayLoadNotifyHook(other, &info), nullptr);
    }
}

TEST_F(DelayLoad, OneBoxPerFailedLibraryLoadAndEveryFailedImportReturnsZero)
{
    // Both imports share this object, and with it the one failed load: the first call shows the
    // box, the second finds the failure already known.
    shared::DelayLoadedLibrary missing("nosuchlib_140x64.dll");
    shared::DelayImport<AnswerFn> first(missing, "first");
    shared::DelayImport<AnswerFn> second(missing, "second");
    // A failed import still yields a callable function that returns 0, so callers need no null
    // check.
    EXPECT_EQ(first.get()(), 0);
    EXPECT_EQ(second.get()(), 0);
    EXPECT_EQ(boxes(), 1) << "the look-ups after the failed load show nothing";
    ASSERT_FALSE(m_printed.empty());
    EXPECT_EQ(m_printed.front(),
              "[DLL Error] (0) Error in " + ownPath() +
                  "!\nRequired program part nosuchlib_140x64.dll cannot be found.");

    // A separate load that fails is a new failure and gets its own box.
    shared::DelayLoadedLibrary other("otherlib_140x64.dll");
    // A new library object counts its failures separately, although this import is also only a
    // temporary.
    EXPECT_EQ(shared::DelayImport<AnswerFn>(other, "any").get()(), 0);
    EXPECT_EQ(boxes(), 2);
}

TEST_F(DelayLoad, AFunctionMissingFromALoadedLibraryShowsTheIncompatibilityBoxOnce)
{
    shared::DelayLoadedLibrary library("delaytarget_140x64.dll");
    shared::DelayImport<AnswerFn> answer(library, "delayTargetAnswer");
    // Binding a function that exists first proves the library itself loads, so the failures below
    // concern single functions.
    EXPECT_EQ(answer.get()(), 42);
    // The number passed here is what the box reports, which is why the expected text ends in No.
    // 17. The failures for 18 and for the import below add no further box.
    EXPECT_TRUE(shared::isZeroFunction(library.resolve("noSuchFunction", 17)));
    EXPECT_TRUE(shared::isZeroFunction(library.resolve("anotherMissing", 18)));
    EXPECT_EQ(shared::DelayImport<AnswerFn>(library, "noSuchFunction").get()(), 0)
        << "a missing function is called through a zero function of its own type";
    EXPECT_EQ(boxes(), 1);
    ASSERT_FALSE(m_printed.empty());
    EXPECT_EQ(m_printed.front(),
              "[DLL Error] (0) Error in " + ownPath() +
                  "!\nRequired program part delaytarget_140x64.dll is not compatible with the "
                  "current program version.\nMissing function: No. 17");
    // The zero function stands in only for the missing names and leaves this binding alone.
    EXPECT_EQ(answer.get()(), 42) << "the functions that are there keep working";
    release("delaytarget_140x64.dll");
}

TEST_F(DelayLoad, FailureHookIgnoresNotificationsThatAreNoFailures)
{
    shared::DelayLoadInfo info;
    // No such library exists, so a hook that wrongly treated one of these codes as a failure would
    // have something to report and raise the box count.
    info.library = "nosuchlib_140x64.dll";
    for (unsigned other : {shared::kDliStartProcessing, shared::kDliNotePreLoadLibrary,
                           shared::kDliNotePreGetProcAddress, shared::kDliNoteEndProcessing}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(shared::delayLoadFailureHook(other, &info), nullptr);
    }
    EXPECT_EQ(boxes(), 0);
}

} // namespace
