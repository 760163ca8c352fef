// Test helper: runs one of the Python checkers (the independent DXF reader's dxfcheck.py, the
// saved-against-original comparison) as `/usr/bin/python3 SCRIPT ARGS...` would, through a
// server that has the reader imported already. Importing it costs about a second, and the tests
// check hundreds of drawings. Without the server the script runs on its own as before.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvxtest {

struct PythonRun {
    int exitCode = -1; // -1: the script could not be run at all
    std::string output;
};

namespace pycheck_detail {

inline std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

inline std::string socketPath()
{
    return "/tmp/tvx-pycheck-" + std::to_string(::getuid()) + ".sock";
}

inline int connectTo(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Starts the server detached from this process: it must not hold the test's output pipes, or
// the test runner would wait for it. Returns the server's process id, or -1.
inline pid_t startServer(const std::string& path)
{
    const std::string server = std::string(TVX_SOURCE_DIR) + "/tests/support/pycheck_server.py";
    int pidPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return -1;
    }
    if (child == 0) {
        ::setsid();
        const pid_t server_pid = ::fork();
        if (server_pid != 0) {
            (void)!::write(pidPipe[1], &server_pid, sizeof server_pid);
            ::_exit(0);
        }
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        ::execl("/usr/bin/python3", "/usr/bin/python3", server.c_str(), path.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pidPipe[1]);
    pid_t server_pid = -1;
    if (::read(pidPipe[0], &server_pid, sizeof server_pid) != sizeof server_pid)
        server_pid = -1;
    ::close(pidPipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return server_pid;
}

inline int connectOrStart()
{
    const std::string path = socketPath();
    int fd = connectTo(path);
    if (fd >= 0)
        return fd;
    // One test starts the server; the others wait for it at the lock.
    const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return -1;
    ::flock(lock, LOCK_EX);
    fd = connectTo(path);
    if (fd < 0) {
        ::unlink(path.c_str()); // a server that ended without removing it
        const pid_t server = startServer(path);
        // A server that cannot import the reader ends at once; then the script runs on its own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fd < 0 && server > 0 && ::kill(server, 0) == 0 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            fd = connectTo(path);
        }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return fd;
}

inline bool viaServer(const std::string& request, PythonRun& run)
{
    const int fd = connectOrStart();
    if (fd < 0)
        return false;
    bool sent = true;
    for (std::size_t done = 0; sent && done < request.size();) {
        const ssize_t n = ::send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        sent = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string answer;
    char buf[65536];
    while (sent) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const std::size_t eol = answer.find('\n');
    if (!sent || eol == std::string::npos)
        return false; // the server went away: run the script on its own
    run.exitCode = std::atoi(answer.substr(0, eol).c_str());
    run.output = answer.substr(eol + 1);
    return true;
}

inline PythonRun directly(const std::vector<std::string>& args, bool withErrors)
{
    PythonRun run;
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return run;
    }
    if (child == 0) {
        ::dup2(pipefd[1], 1);
        if (withErrors) {
            ::dup2(pipefd[1], 2);
        } else {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
        }
        std::vector<char*> argv{const_cast<char*>("/usr/bin/python3")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/usr/bin/python3", argv.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipefd[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace pycheck_detail

namespace pycheck_detail {

inline PythonRun run(const std::string& head, const std::vector<std::string>& args, bool withErrors,
                     const std::vector<std::string>& direct)
{
    std::error_code cwdError;
    std::string request =
        "{" + head + ", \"cwd\": " + jsonString(std::filesystem::current_path(cwdError).string()) +
        ", \"stderr\": " + (withErrors ? "true" : "false") + ", \"args\": [";
    for (std::size_t i = 0; i < args.size(); ++i)
        request += (i ? ", " : "") + jsonString(args[i]);
    request += "]}\n";
    PythonRun result;
    if (std::getenv("TVX_PYCHECK_DIRECT") == nullptr && viaServer(request, result))
        return result;
    std::vector<std::string> all = direct;
    all.insert(all.end(), args.begin(), args.end());
    return directly(all, withErrors);
}

} // namespace pycheck_detail

// `/usr/bin/python3 SCRIPT ARGS...`: its exit code and what it printed (errors included).
inline PythonRun runPythonChecker(const std::filesystem::path& script,
                                  const std::vector<std::string>& args)
{
    return pycheck_detail::run("\"script\": " + pycheck_detail::jsonString(script.string()), args,
                               true, {script.string()});
}

// The repository's independent DXF checker and renderer (scripts/dxfcheck.py, on python3-ezdxf).
inline std::filesystem::path dxfChecker()
{
    return std::filesystem::path(TVX_SOURCE_DIR) / "scripts" / "dxfcheck.py";
}

// Runs the DXF checker: `dxfcheck.py DRAWING [PICTURE] [OPTIONS...]`. Exit 0 is a clean drawing;
// a checker that cannot run at all (no python3, no ezdxf: exit 3, 127 or -1) is never 0, so an
// absent checker fails the check instead of passing it.
inline PythonRun checkDxf(const std::vector<std::string>& args)
{
    PythonRun run = runPythonChecker(dxfChecker(), args);
    if (run.exitCode == -1 || run.exitCode == 127)
        run.output = "the DXF checker could not be run (/usr/bin/python3 " + dxfChecker().string() +
                     "): " + run.output;
    return run;
}

// `/usr/bin/python3 -c CODE ARGS...`: its exit code and what it printed, errors left out.
inline PythonRun runPythonSnippet(const std::string& code, const std::vector<std::string>& args)
{
    return pycheck_detail::run("\"code\": " + pycheck_detail::jsonString(code), args, false,
                               {"-c", code});
}

// Whether the tests' Python has ezdxf, which the independent DXF checks read drawings with.
inline bool ezdxfAvailable()
{
    return std::filesystem::exists("/usr/bin/python3") &&
           runPythonSnippet("import ezdxf", {}).exitCode == 0;
}

} // namespace tvxtest
