// cadhost: the headless host program that runs a command script against a drawing.
#include "platform/host/app/Application.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/session/HostSession.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exit statuses, as the usage text gives them.
constexpr int kExitUsage = 2;

// The option list here is kept by hand: a new option also needs its row in kOptions and its case
// in main, and a short one its letter in the getopt string.
void usage(std::FILE* out)
{
    std::fputs(
        "usage: cadhost [OPTION]... [SCRIPT.scr | -]\n"
        "Runs a command script against a drawing, as a user would type it on the command line.\n"
        "The script is SCRIPT.scr, standard input for \"-\", or standard input when it is a pipe\n"
        "or a file and no script is named; without any the drawing is only opened and saved.\n"
        "\n"
        "  -i, --input=DRAWING.dxf   the drawing to open (default: a new drawing)\n"
        "  -o, --output=OUT.dxf      where the drawing is saved at the end (default: back to the\n"
        "                            input, only when the run went well); one that cannot be\n"
        "                            written is refused before the script runs\n"
        "      --stage=DIR           the installed suite's root (default: cadhost's folder)\n"
        "      --registry=FILE       the user's registry file\n"
        "      --config-home=DIR     the user's configuration folder (XDG_CONFIG_HOME)\n"
        "      --data-home=DIR       the user's data folder (XDG_DATA_HOME)\n"
        "      --state-home=DIR      the user's state folder, where logs go (XDG_STATE_HOME)\n"
        "      --home=DIR            the user's home folder (HOME)\n"
        "      --module=FILE         a module loaded at start (repeatable)\n"
        "      --no-suite            start the bare host, without the suite\n"
        "      --strict-answers      an answer of the script that was never used fails the run\n"
        "  -q, --quiet               do not print the command line; errors still go to stderr\n"
        "  -v, --verbose             print every repair the reader made in the input drawing\n"
        "  -h, --help                print this help and exit\n"
        "  -V, --version             print the version and exit\n"
        "\n"
        "Exit status:\n"
        "  0  every command, directive, load and save went well\n"
        "  1  a command was unknown, failed or was cancelled, a directive or an answer of the\n"
        "     script was wrong, the start, the drawing's reading or the save failed, or the\n"
        "     output cannot be written\n"
        "  2  the command line was wrong (an unknown option, a missing value, two scripts)\n",
        out);
}

// Linux keeps /proc/self/exe as a link to the running binary, so the result depends neither on the
// working directory nor on how cadhost was called. If the link cannot be read, the current folder
// stands in.
std::string executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// Whether standard input holds a script someone piped or redirected in: a pipe or a file, not
// a terminal and not a device such as /dev/null.
bool stdinHoldsScript()
{
    // A terminal is ruled out first, so an interactive start without a script does not sit waiting
    // for typed input.
    if (::isatty(STDIN_FILENO))
        return false;
    struct stat st = {};
    // A failing fstat counts as "no script", and main then leaves the script unset.
    return ::fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
}

// Values start at 256, above every character code, because main's switch handles them together
// with the short options: 'i' is 105 and can never meet kStage.
enum Option : int {
    kStage = 256,
    kRegistry,
    kConfigHome,
    kDataHome,
    kStateHome,
    kHome,
    kModule,
    kNoSuite,
    kStrictAnswers,
};

} // namespace

// Turns the command line into HostOptions and hands over to runHost, whose result becomes the exit
// status. Defaults are set first, options override them, then the script is chosen and the
// start-up module put in front. A wrong command line returns before runHost is reached, so no
// drawing is touched.
int main(int argc, char** argv)
{
    host::session::HostOptions options;
    // Set before parsing so that --stage can replace it; startModule below is built from whichever
    // value remains.
    options.stageDir = executableFolder();
    bool startSuite = true;
    bool verbose = false;

    // With a null third field getopt_long returns the fourth, so "--input" and "-i" reach the same
    // case. The row of nulls marks the table's end and must stay last.
    static const struct option kOptions[] = {
        {"input", required_argument, nullptr, 'i'},
        {"output", required_argument, nullptr, 'o'},
        {"stage", required_argument, nullptr, kStage},
        {"registry", required_argument, nullptr, kRegistry},
        {"config-home", required_argument, nullptr, kConfigHome},
        {"data-home", required_argument, nullptr, kDataHome},
        {"state-home", required_argument, nullptr, kStateHome},
        {"home", required_argument, nullptr, kHome},
        {"module", required_argument, nullptr, kModule},
        {"no-suite", no_argument, nullptr, kNoSuite},
        {"strict-answers", no_argument, nullptr, kStrictAnswers},
        {"quiet", no_argument, nullptr, 'q'},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // getopt prints what is wrong itself ("cadhost: unrecognized option '--x'").
    for (;;) {
        // A colon after a letter means that the option takes a value, which is then in optarg. A
        // letter missing from this string is refused even when kOptions has the long form.
        const int c = ::getopt_long(argc, argv, "i:o:qvhV", kOptions, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case 'i':
            options.input = optarg;
            break;
        case 'o':
            options.output = optarg;
            break;
        case kStage:
            options.stageDir = optarg;
            break;
        case kRegistry:
            options.registryFile = optarg;
            break;
        case kConfigHome:
            options.configHome = optarg;
            break;
        case kDataHome:
            options.dataHome = optarg;
            break;
        case kStateHome:
            options.stateHome = optarg;
            break;
        case kHome:
            options.homeDir = optarg;
            break;
        case kModule:
            // Repeated options add up in the order given, whereas for the options with a single
            // value the last one wins.
            options.modules.emplace_back(optarg);
            break;
        case kNoSuite:
            startSuite = false;
            break;
        case kStrictAnswers:
            options.strictAnswers = true;
            break;
        case 'q':
            options.echo = false;
            break;
        case 'v':
            verbose = true;
            break;
        case 'h':
            // Help and version return in the middle of parsing: options after them are not looked
            // at, while a wrong one before them has already ended the run with status 2.
            usage(stdout);
            return 0;
        case 'V':
            std::printf("cadhost %s\n", host::app::application().versionString().c_str());
            return 0;
        // An unknown option and a missing value both arrive here, after getopt_long has printed
        // its own message, so only the hint is added.
        default:
            std::fprintf(stderr, "Try 'cadhost --help' for more information.\n");
            return kExitUsage;
        }
    }
    // By default getopt_long moves the arguments that are not options to the end, so "a.scr -q"
    // still leaves a.scr at optind. With argc 4 and optind 2 there are two left, one too many.
    if (argc - optind > 1) {
        std::fprintf(stderr, "cadhost: only one script may be given\n"
                             "Try 'cadhost --help' for more information.\n");
        return kExitUsage;
    }
    // A script named on the command line wins over piped input, and a "-" typed there gives the
    // same value as the detected pipe. With neither, options.script keeps its initial value.
    if (optind < argc)
        options.script = argv[optind];
    else if (stdinHoldsScript())
        options.script = "-";

    // The suite's start-up module comes before every other module, as the installed product
    // has the host load it first.
    const std::filesystem::path startModule =
        std::filesystem::path(options.stageDir) / "Basis" / "bootdeck_2k8x64.arx";
    // With an error code, exists() returns false instead of throwing, so a stage folder that
    // cannot be examined is treated like one without the module: nothing is inserted and the run
    // goes on.
    std::error_code ec;
    if (startSuite && std::filesystem::exists(startModule, ec))
        options.modules.insert(options.modules.begin(), startModule.lexically_normal().string());
    // The session gets its DXF reading and writing through these two callbacks. Only verbose is
    // captured, by value, as the first one needs it for its report.
    return host::session::runHost(
        options,
        [verbose](const std::string& path) {
            std::vector<std::string> warnings;
            // The reader fills the warnings while it works. They are reported only when a drawing
            // came back; a null result is passed on without a report from here.
            auto db = host::dxf::readDxfFile(path, &warnings);
            if (db)
                host::session::reportReadRepairs(path, warnings, verbose);
            return db;
        },
        [](const host::db::Database& db, const std::string& path) {
            std::vector<std::string> leftOut;
            // What the writer had to leave out is reported only after a successful save; a failed
            // status goes back to runHost as it is.
            tvx::Status saved = host::dxf::writeDxfFile(db, path, &leftOut);
            if (saved)
                host::session::reportSaveLeftOut(path, leftOut);
            return saved;
        });
}
