// Running cadhost in a fresh temporary folder, and reading what it wrote.
#pragma once

#include "platform/host/db/Database.h"
#include "tests/platform/win/TempDir.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// A temporary folder, removed with everything in it at the end of the test; a test fails when
// it cannot be made.
class TempFolder : public win::test::TempDir {
public:
    TempFolder();
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }
};

struct CadhostResult {
    int status = -1;        // exit status
    std::string transcript; // standard output
    std::string errors;     // standard error
    double seconds = 0;     // wall time of the run
    long peakKilobytes = 0; // the largest resident size the run reached
    bool hasLine(const std::string& text) const
    {
        return transcript.find(text) != std::string::npos;
    }
};

// Runs cadhost with its user folders and registry inside the folder; extra arguments before the
// script. The script text is written to folder/script.scr.
CadhostResult runCadhost(const TempFolder& folder, const std::string& script,
                         const std::vector<std::string>& args);

// The same with the arguments as given: no script is added (a test passing a folder, or none).
CadhostResult runCadhostArgs(const TempFolder& folder, const std::vector<std::string>& args);

// The same with `input` as cadhost's standard input, through a pipe (as "... | cadhost") or
// redirected from a file ("cadhost < file"); no script is added to the arguments.
CadhostResult runCadhostWithInput(const TempFolder& folder, const std::string& input,
                                  const std::vector<std::string>& args, bool pipe);

// Runs cadhost as a new user on a fresh machine would, as the README shows it: HOME is `home`,
// an empty folder, no XDG_* or registry variable is set and no user folder is given; the stage
// is cadhost's own folder. The script is written to folder/script.scr.
CadhostResult runCadhostFresh(const TempFolder& folder, const std::filesystem::path& home,
                              const std::string& script, const std::vector<std::string>& args);

// A run started in the background: it goes on while the test does other things, and ends at
// wait() (or is stopped when the test ends without waiting).
class BackgroundRun {
public:
    BackgroundRun() = default;
    BackgroundRun(BackgroundRun&& other) noexcept;
    BackgroundRun& operator=(BackgroundRun&&) = delete;
    ~BackgroundRun();
    // Waits for the run to end: what it printed, its status and cost.
    CadhostResult wait();
    // The run's process (-1 when it did not start).
    int pid() const { return m_process; }

private:
    friend BackgroundRun startCadhostFreshAt(const std::filesystem::path&, const TempFolder&,
                                             const std::filesystem::path&, const std::string&,
                                             const std::vector<std::string>&);
    const TempFolder* m_folder = nullptr;
    int m_pid = -1; // while it has not been waited for
    int m_process = -1;
    std::chrono::steady_clock::time_point m_start;
};

// The environment of a new user: HOME is `home`, no XDG_*, HOME or TVX_* variable of the test's.
std::vector<std::string> freshEnvironment(const std::filesystem::path& home);

// runCadhostFresh started in the background, as a second window of the same user would run.
BackgroundRun startCadhostFresh(const TempFolder& folder, const std::filesystem::path& home,
                                const std::string& script, const std::vector<std::string>& args);
BackgroundRun startCadhostFreshAt(const std::filesystem::path& cadhost, const TempFolder& folder,
                                  const std::filesystem::path& home, const std::string& script,
                                  const std::vector<std::string>& args);

// The same with another cadhost: a copy of the stage whose installation data a test changed.
CadhostResult runCadhostFreshAt(const std::filesystem::path& cadhost, const TempFolder& folder,
                                const std::filesystem::path& home, const std::string& script,
                                const std::vector<std::string>& args);

// A run whose files may not grow beyond `bytes` (RLIMIT_FSIZE): a write past it fails as on a full
// disk ("File too large"), or, with `killed`, the system kills the run in the middle of that
// write (SIGXFSZ, whose default ends the process at once as SIGKILL would). Standard output and
// error go through pipes, which the limit does not bind.
struct FileSizeLimit {
    long bytes = 0;
    bool killed = false;
};

// runCadhostFresh under a file size limit; a killed run's status is 128 + the signal.
CadhostResult runCadhostFreshLimited(const TempFolder& folder, const std::filesystem::path& home,
                                     const std::string& script,
                                     const std::vector<std::string>& args, FileSizeLimit limit);

// runCadhostFresh with no more than `cpuSeconds` of processor time (RLIMIT_CPU): a run that would
// go on for ever is ended by the system (SIGXCPU), its status 128 + the signal, instead of
// holding the test until the suite's timeout. No bound on the time a run takes: a short one
// that a run never comes near, so that a loop without end fails the test in seconds.
CadhostResult runCadhostFreshCapped(const TempFolder& folder, const std::filesystem::path& home,
                                    const std::string& script, const std::vector<std::string>& args,
                                    long cpuSeconds);

// How much more memory a run of this build takes than the suite as shipped: AddressSanitizer's
// shadow memory, red zones and freed blocks held back come to about twice what a process holds.
// Bounds that the suite's own memory bounds set are multiplied by it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kInstrumentedMemory = 2.5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr double kInstrumentedMemory = 2.5;
#else
inline constexpr double kInstrumentedMemory = 1.0;
#endif
#else
inline constexpr double kInstrumentedMemory = 1.0;
#endif
// The same for time: AddressSanitizer's checks of every access make a run about three times as
// slow. Guards on runs that take seconds even when shipped are multiplied by it.
inline constexpr double kInstrumentedTime = kInstrumentedMemory > 1.0 ? 3.0 : 1.0;

// A guard on a run that may go astray on hostile or concurrent input: it ends within `seconds` and
// stays below `megabytes` of resident memory. Generous bounds: a run that went wrong takes minutes
// and gigabytes. It prints what the run took.
void expectWithinGuards(const CadhostResult& run, const std::string& what, double seconds,
                        long megabytes);

// The path of a script in tests/e2e/scripts.
std::filesystem::path scriptPath(const std::string& name);
std::string readText(const std::filesystem::path& path);

std::unique_ptr<host::db::Database> readDrawing(const std::filesystem::path& path);

// Checks the file with the independent reader; an empty string when it is clean or the checker
// is missing, else what it said.
std::string independentCheck(const std::filesystem::path& path);

// Checks the drawing with the independent reader and has it render the drawing to `picture`
// beside it, which must then hold a picture; with TVX_KEEP_PNG set the picture is copied into
// that folder to be looked at. Nothing is checked when the reader is missing.
void checkDrawingAndPicture(const std::filesystem::path& drawing, const std::string& picture);

// A printed PDF as the poppler tools read it: its text, its page count and the first page's size
// in millimetres. The test fails when the file or the tools are missing. With TVX_KEEP_PNG set
// the first page is rendered into that folder as `picture` (a PNG) to be looked at.
struct PrintedPdf {
    std::string text;
    int pages = 0;
    double widthMm = 0;
    double heightMm = 0;
};
PrintedPdf readPrintedPdf(const std::filesystem::path& pdf, const std::string& picture);

// The rows of the first sheet of an .xlsx, read with Python's own zip and XML modules: one line
// per row, cells apart by tabs, numbers marked with "#".
std::string xlsxSheetRows(const std::filesystem::path& file);

} // namespace e2e
