// Starting outside programs: arguments reach the program as they are; missing or non-executable
// files start nothing.
#include "platform/win/ProcessLaunch.h"

#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Waits for a program that runs on after startProgram has returned. It reads the file anew up to
// 500 times, 10 ms apart, so for about 5 seconds, and returns the text once it contains "end",
// which the script writes last. On a timeout it returns an empty string, and the caller's
// comparison fails. An argument containing "end" could make it return too early.
std::string readWhenWritten(const std::filesystem::path& file)
{
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("end") != std::string::npos)
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

TEST(ProcessLaunch, ArgumentsReachTheProgramUnparsed)
{
    win::test::TempDir folder;
    const auto program = folder.path() / "Conv.exe";
    const auto output = folder.path() / "args.txt";
    {
        // The inner block closes the script before it is started. Until then its text may still
        // sit in the stream's buffer, and Linux refuses to execute a file that is open for
        // writing.
        std::ofstream script(program);
        // Each argument is printed in brackets, so the output shows where one ends and the next
        // begins. The first redirection creates the file; the second appends the end mark.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << output.string()
               << "'\necho end >> '" << output.string() << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // Were a shell to parse these, the second argument would be split at its spaces and semicolon
    // and the third replaced by a command's output.
    ASSERT_TRUE(win::startProgram(program.string(), {"/DxfConv", "a b; rm -rf x", "$(id)"}));
    EXPECT_EQ(readWhenWritten(output), "[/DxfConv][a b; rm -rf x][$(id)]end\n");
}

TEST(ProcessLaunch, MissingOrNonExecutableFilesStartNothing)
{
    win::test::TempDir folder;
    const auto plain = folder.path() / "plain.exe";
    // Run by mistake, this script would create the file "ran", whose absence is checked at the
    // end.
    std::ofstream(plain) << "#!/bin/sh\ntouch '" << (folder.path() / "ran").string() << "'\n";
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write);
    EXPECT_FALSE(win::startProgram(plain.string(), {}));
    EXPECT_FALSE(win::startProgram((folder.path() / "missing.exe").string(), {}));
    // A folder can carry the execute permission as well, so that bit alone must not be enough to
    // start something.
    EXPECT_FALSE(win::startProgram(folder.path().string(), {}));
    EXPECT_FALSE(win::startProgram("", {}));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ran"));
}
