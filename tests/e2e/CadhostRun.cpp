// Running cadhost in a fresh temporary folder, and reading what it wrote.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/dxf/DxfFile.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// POSIX leaves it to the program to declare this variable. It is the default environment for the
// runs below.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // An expectation, not an assertion: the ASSERT macros of gtest return from the function and
    // cannot be used in a constructor. A folder that was not made is recorded as a failure, and
    // the test goes on.
    EXPECT_FALSE(path().empty());
}

std::string readText(const fs::path& path)
{
    // Read in binary mode, so comparisons are exact to the byte. A file that cannot be opened
    // gives an empty string and no test failure.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void expectWithinGuards(const CadhostResult& run, const std::string& what, double seconds,
                        long megabytes)
{
    // The cost is printed whether or not the guards hold. Both bounds are exclusive and the memory
    // guard is compared in kilobytes: a guard of 300 MB allows less than 307200 KB.
    std::printf("%s: %.1f s, %ld MB peak\n", what.c_str(), run.seconds, run.peakKilobytes / 1024);
    EXPECT_LT(run.seconds, seconds) << what << "\n" << run.transcript;
    EXPECT_LT(run.peakKilobytes, megabytes * 1024) << what << "\n" << run.transcript;
}

fs::path scriptPath(const std::string& name)
{
    return fs::path(TVX_SOURCE_DIR) / "tests/e2e/scripts" / name;
}

namespace {

// What the last run cost: its wall time and peak resident size.
struct RunCost {
    double seconds = 0;
    long peakKilobytes = 0;
};
// Written by await and read by finish, so finish must follow its own await before another run is
// awaited. A failed await leaves the former values in place.
RunCost lastRunCost;

// Starts the program with its output in the two files; standard input is `input` (an open
// descriptor, a pipe's end or a file) or else /dev/null, so that a run never reads a script
// from whatever the test itself was given. The process, or -1 when it did not start.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
            char** env = environ, int input = -1)
{
    // The actions are carried out in the child before the program starts, so the descriptors of
    // the test itself are not changed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Truncated at each start, so a second run in the same folder does not show the output of the
    // first.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    // The array only points into the strings of `argv`, which must stay alive until posix_spawn
    // returns. The cast is needed because the interface takes pointers to non-const characters.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // args[0] must be a path, since posix_spawn does not search PATH. It returns the error number
    // itself, with 0 for success.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for a started process: its exit status (128 + the signal that ended it), -1 when there
// is none; the cost goes to lastRunCost, counted from `start`.
int await(pid_t pid, std::chrono::steady_clock::time_point start)
{
    int status = 0;
    struct rusage usage {};
    // The test for a negative pid must come first: wait4 takes -1 to mean any child and would
    // collect a different run.
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0)
        return -1;
    // Measured up to the moment the wait returns. For a background run this includes any time
    // between its end and the call of wait().
    lastRunCost.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes.
    lastRunCost.peakKilobytes = usage.ru_maxrss;
    // A run ended by SIGKILL, signal 9, gives 137, as a shell would report it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
        char** env = environ, int input = -1)
{
    const auto start = std::chrono::steady_clock::now();
    return await(spawn(argv, out, err, env, input), start);
}

fs::path writeScript(const TempFolder& folder, const std::string& script)
{
    // The name is the same for each run, and so are those of the output files. Runs sharing a
    // folder must therefore follow one another, not overlap. The stream closes on return, before
    // the caller starts the program.
    const fs::path scriptFile = folder / "script.scr";
    std::ofstream out(scriptFile, std::ios::binary);
    out << script;
    return scriptFile;
}

CadhostResult finish(const TempFolder& folder, int status)
{
    // To be called only when the process has ended, as the output files are complete only then.
    CadhostResult result;
    result.status = status;
    result.seconds = lastRunCost.seconds;
    result.peakKilobytes = lastRunCost.peakKilobytes;
    result.transcript = readText(folder / "stdout.txt");
    result.errors = readText(folder / "stderr.txt");
    return result;
}

std::vector<std::string> userFolderArgs(const TempFolder& folder)
{
    // Folders that exist are kept, so a later run in the same TempFolder finds what an earlier one
    // stored there. The user's own settings stay out of it.
    for (const char* sub : {"config", "data", "home"})
        fs::create_directories(folder / sub);
    return {TVX_CADHOST,
            "--registry",
            (folder / "registry.txt").string(),
            "--config-home",
            (folder / "config").string(),
            "--data-home",
            (folder / "data").string(),
            "--home",
            (folder / "home").string()};
}

} // namespace

std::vector<std::string> freshEnvironment(const fs::path& home)
{
    std::vector<std::string> env;
    // An XDG_ variable could lead the program past the new HOME, so these go as well. The old HOME
    // is dropped before the new one is added, leaving one entry. The "=" belongs to the test:
    // "HOME=/x" is dropped, while "HOMEPAGE=/x" would stay, as PATH does.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
            entry.rfind("TVX_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    return env;
}

CadhostResult runCadhostArgs(const TempFolder& folder, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = userFolderArgs(folder);
    argv.insert(argv.end(), args.begin(), args.end());
    return finish(folder, run(argv, folder / "stdout.txt", folder / "stderr.txt"));
}

CadhostResult runCadhostWithInput(const TempFolder& folder, const std::string& input,
                                  const std::vector<std::string>& args, bool pipe)
{
    // No script file is written or added to the arguments here; the text reaches the program
    // through descriptor 0.
    std::vector<std::string> argv = userFolderArgs(folder);
    argv.insert(argv.end(), args.begin(), args.end());
    int descriptor = -1;
    int ends[2] = {-1, -1};
    if (pipe) {
        // The text fits into the pipe's buffer: written before the run starts, then closed.
        if (::pipe(ends) != 0)
            return {};
        // Nobody reads yet, so a text larger than the pipe's buffer would block here for good. The
        // write end is closed before the start because a copy inherited by the program would keep
        // it from ever seeing the end of its input.
        const ssize_t written = ::write(ends[1], input.data(), input.size());
        ::close(ends[1]);
        if (written != static_cast<ssize_t>(input.size())) {
            ::close(ends[0]);
            return {};
        }
        descriptor = ends[0];
    } else {
        const fs::path file = folder / "stdin.txt";
        std::ofstream(file, std::ios::binary) << input;
        // Close-on-exec applies to this descriptor only. The copy that spawn puts on 0 stays open
        // in the program.
        descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    const int status = run(argv, folder / "stdout.txt", folder / "stderr.txt", environ, descriptor);
    ::close(descriptor);
    return finish(folder, status);
}

CadhostResult runCadhost(const TempFolder& folder, const std::string& script,
                         const std::vector<std::string>& args)
{
    std::vector<std::string> all = args;
    // The script's path goes last, after the options of the caller.
    all.push_back(writeScript(folder, script).string());
    return runCadhostArgs(folder, all);
}

CadhostResult runCadhostFresh(const TempFolder& folder, const fs::path& home,
                              const std::string& script, const std::vector<std::string>& args)
{
    return runCadhostFreshAt(TVX_CADHOST, folder, home, script, args);
}

CadhostResult runCadhostFreshAt(const fs::path& cadhost, const TempFolder& folder,
                                const fs::path& home, const std::string& script,
                                const std::vector<std::string>& args)
{
    // Started and waited for in one go, so a foreground run differs from a background one only in
    // when wait() is called.
    BackgroundRun started = startCadhostFreshAt(cadhost, folder, home, script, args);
    return started.wait();
}

BackgroundRun startCadhostFresh(const TempFolder& folder, const fs::path& home,
                                const std::string& script, const std::vector<std::string>& args)
{
    return startCadhostFreshAt(TVX_CADHOST, folder, home, script, args);
}

BackgroundRun startCadhostFreshAt(const fs::path& cadhost, const TempFolder& folder,
                                  const fs::path& home, const std::string& script,
                                  const std::vector<std::string>& args)
{
    // The pointers in `envp` lead into these strings, so `env` must neither change nor go away
    // before spawn returns. No registry or folder options are added: HOME decides where the
    // program looks.
    std::vector<std::string> env = freshEnvironment(home);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv{cadhost.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(writeScript(folder, script).string());
    BackgroundRun started;
    // Only the address is kept, so the TempFolder must outlive the run until wait() has read its
    // output.
    started.m_folder = &folder;
    started.m_start = std::chrono::steady_clock::now();
    started.m_pid = spawn(argv, folder / "stdout.txt", folder / "stderr.txt", envp.data());
    // m_pid is given up once the run is waited for or moved from, while m_process keeps the
    // number.
    started.m_process = started.m_pid;
    return started;
}

// The source is left with -1, so that just one object stops or waits for the process.
BackgroundRun::BackgroundRun(BackgroundRun&& other) noexcept
    : m_folder(other.m_folder), m_pid(std::exchange(other.m_pid, -1)), m_process(other.m_process),
      m_start(other.m_start)
{
}

// The test for a positive number matters: kill with -1 would signal every process the user may
// signal, and with 0 the test's own process group. After the kill, waitpid collects the child so
// that no zombie remains.
BackgroundRun::~BackgroundRun()
{
    // A test that failed before waiting: the run is stopped, not left behind.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

CadhostResult BackgroundRun::wait()
{
    // m_pid is cleared before the wait, so the destructor cannot signal a number that the system
    // may since have given to another process. A second call finds -1 and records a failure.
    const int status = await(std::exchange(m_pid, -1), m_start);
    if (status < 0)
        ADD_FAILURE() << "the run did not start";
    return finish(*m_folder, status);
}

namespace {

// runCadhostFresh with the run's files bounded (`limit.bytes` > 0) and its processor time
// (`cpuSeconds` > 0).
CadhostResult runFreshWithLimits(const TempFolder& folder, const fs::path& home,
                                 const std::string& script, const std::vector<std::string>& args,
                                 FileSizeLimit limit, long cpuSeconds)
{
    // This uses fork, not posix_spawn, because the limits must be set in the child before exec.
    // Environment and argument arrays are built beforehand, since allocating memory after the fork
    // is not async-signal-safe.
    std::vector<std::string> env = freshEnvironment(home);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv{TVX_CADHOST};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(writeScript(folder, script).string());
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // The output goes through pipes because RLIMIT_FSIZE would also cut off output files, while
    // pipes are not bound by it. With O_CLOEXEC only the copies on 1 and 2 survive the exec.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the run's output";
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (limit.bytes > 0) {
            struct sigaction action {};
            // By default SIGXFSZ ends the program at the first write past the limit. Ignored, it
            // lets that write fail with EFBIG, so the program can report the error. An ignored
            // signal stays ignored across exec.
            action.sa_handler = limit.killed ? SIG_DFL : SIG_IGN;
            ::sigaction(SIGXFSZ, &action, nullptr);
            const rlimit size{static_cast<rlim_t>(limit.bytes), static_cast<rlim_t>(limit.bytes)};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        if (cpuSeconds > 0) {
            // On Linux the soft limit sends SIGXCPU and the hard one kills: with 60 seconds, the
            // signal comes at 60 and SIGKILL at 65.
            const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds + 5)};
            ::setrlimit(RLIMIT_CPU, &cpu);
        }
        // If execve below fails, the child leaves with 127 through _exit, which neither flushes
        // the buffers copied from the test nor runs its exit handlers.
        const int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent has just closed its write ends. Had it kept them, the reads below would never
    // reach the end of file.
    CadhostResult result;
    // Both pipes drained as the run writes, so that it never waits on a full one.
    pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // In the same order as `ends`, so index i pairs each pipe with its text.
    std::string* texts[2] = {&result.transcript, &result.errors};
    for (int open = 2; open > 0 && ::poll(ends, 2, -1) >= 0;) {
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: when the writer closes, poll may report
            // POLLHUP alone, and only the read then shows the end.
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(ends[i].fd);
                // poll skips negative descriptors, so the loop goes on with the other pipe alone.
                ends[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    struct rusage usage {};
    // When fork failed, the pipes had no writer left and the loop above ended at once. As in
    // await, -1 must not reach wait4.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) < 0) {
        ADD_FAILURE() << "the run did not start";
        return result;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    // On Linux a run stopped by SIGXCPU, signal 24, gives 152.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace

CadhostResult runCadhostFreshLimited(const TempFolder& folder, const fs::path& home,
                                     const std::string& script,
                                     const std::vector<std::string>& args, FileSizeLimit limit)
{
    // The 0 leaves the processor time unbounded.
    return runFreshWithLimits(folder, home, script, args, limit, 0);
}

CadhostResult runCadhostFreshCapped(const TempFolder& folder, const fs::path& home,
                                    const std::string& script, const std::vector<std::string>& args,
                                    long cpuSeconds)
{
    return runFreshWithLimits(folder, home, script, args, {}, cpuSeconds);
}

std::unique_ptr<host::db::Database> readDrawing(const fs::path& path)
{
    // The result holds either the drawing or an error. A failure is recorded here without ending
    // the test, so callers must check for null before using the pointer.
    auto db = host::dxf::readDxfFile(path);
    if (!db) {
        ADD_FAILURE() << "cannot read " << path << ": " << db.error().message;
        return nullptr;
    }
    return std::move(*db);
}

std::string independentCheck(const fs::path& path)
{
    const tvxtest::PythonRun check = tvxtest::checkDxf({path.string()});
    // An empty string means that the checker found nothing wrong. Otherwise the text carries the
    // exit code and the checker's output, so a comparison with "" shows the reason when it fails.
    if (check.exitCode == 0)
        return {};
    return "dxfcheck exit " + std::to_string(check.exitCode) + ": " + check.output;
}

void checkDrawingAndPicture(const fs::path& drawing, const std::string& picture)
{
    // One run both checks the drawing and renders it: it fails on any problem it finds, and
    // when the checker cannot run at all.
    const fs::path png = drawing.parent_path() / picture;
    const tvxtest::PythonRun check = tvxtest::checkDxf({drawing.string(), png.string()});
    EXPECT_EQ(check.exitCode, 0) << drawing << ": " << check.output;
    // Existence is tested first because file_size throws for a missing file. The same flag guards
    // the copy below, which would throw as well.
    const bool drawn = fs::exists(png) && fs::file_size(png) > 0;
    EXPECT_TRUE(drawn) << png;
    if (const char* keep = std::getenv("TVX_KEEP_PNG"); keep != nullptr && drawn)
        fs::copy_file(png, fs::path(keep) / picture, fs::copy_options::overwrite_existing);
}

namespace {

// What a command printed on its standard output.
std::string outputOf(const std::string& command)
{
    // The command goes through the shell, so paths in it must pass through shellQuoted. Its exit
    // status is not looked at: a command that prints nothing gives an empty string.
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string shellQuoted(const fs::path& path)
{
    // Within single quotes the shell leaves everything as it is except the quote itself. That one
    // is written by closing the quotes, adding an escaped quote and opening them again: it's.pdf
    // becomes 'it'\''s.pdf'.
    std::string q = "'";
    for (char c : path.string())
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

PrintedPdf readPrintedPdf(const fs::path& pdf, const std::string& picture)
{
    PrintedPdf printed;
    EXPECT_TRUE(fs::exists(pdf)) << pdf;
    const bool tools = tvxtest::haveTool("pdftotext") && tvxtest::haveTool("pdfinfo");
    EXPECT_TRUE(tvxtest::haveTool("pdftotext")) << "it reads the printed file";
    EXPECT_TRUE(tvxtest::haveTool("pdfinfo")) << "it reads the printed file's pages";
    // The missing file or tool is already recorded as a failure, so the caller gets a PrintedPdf
    // with its initial values.
    if (!tools || !fs::exists(pdf))
        return printed;
    // The "-" sends the text to standard output; without it pdftotext would write a file beside
    // the PDF.
    printed.text = outputOf("pdftotext " + shellQuoted(pdf) + " - 2>/dev/null");
    std::istringstream info(outputOf("pdfinfo " + shellQuoted(pdf) + " 2>/dev/null"));
    for (std::string line; std::getline(info, line);) {
        double w = 0, h = 0;
        // A blank in a sscanf format matches any run of white space, so the padding that pdfinfo
        // puts after the colon does not matter.
        if (std::sscanf(line.c_str(), "Pages: %d", &printed.pages) == 1)
            continue;
        // "Page size:      1190.55 x 841.89 pts (A3)"
        if (std::sscanf(line.c_str(), "Page size: %lf x %lf", &w, &h) == 2) {
            // A point is 1/72 inch and an inch is 25.4 mm: 1190.55 x 841.89 points give about 420
            // x 297 mm, which is A3.
            printed.widthMm = w * 25.4 / 72.0;
            printed.heightMm = h * 25.4 / 72.0;
        }
    }
    const char* keep = std::getenv("TVX_KEEP_PNG");
    if (keep && !picture.empty()) {
        EXPECT_TRUE(tvxtest::haveTool("pdftoppm")) << "it draws the page asked for in TVX_KEEP_PNG";
        const fs::path png = fs::path(keep) / picture;
        // The extension is taken off because pdftoppm adds its own: for plan.png the base is plan,
        // and the file written is plan.png again.
        const std::string base = (png.parent_path() / png.stem()).string();
        // pdftoppm names the single page it writes BASE.png.
        EXPECT_EQ(std::system(("pdftoppm -png -r 100 -singlefile " + shellQuoted(pdf) + " " +
                               shellQuoted(base) + " 2>/dev/null")
                                  .c_str()),
                  0)
            << pdf;
    }
    return printed;
}

std::string xlsxSheetRows(const fs::path& file)
{
    // Prints one line per row of sheet1.xml, with tabs between the cells. Cells that hold neither
    // shared nor inline text get a "#" in front, so the number 12 reads "#12" and the text 12
    // reads "12"; one without a value gives "#" alone. Cells absent from the XML are not filled
    // in, so a column's position can shift.
    const tvxtest::PythonRun rows = tvxtest::runPythonSnippet(R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for row in sheet.find('m:sheetData', ns).findall('m:row', ns):
    cells = []
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        t = c.get('t')
        if t == 's':
            cells.append(shared[int(v.text)])
        elif t == 'inlineStr':
            cells.append(''.join(x.text or '' for x in c.iter('{%s}t' % ns['m'])))
        else:
            cells.append('#' + (v.text if v is not None else ''))
    print('\t'.join(cells))
)",
                                                              {file.string()});
    EXPECT_EQ(rows.exitCode, 0) << rows.output;
    return rows.output;
}

} // namespace e2e
