// Test helper: a full disk as the system makes one for a single process. Writes past the limit
// fail with EFBIG ("File too large"), as they would on a full disk; the limit binds root as well,
// where a read-only folder would not.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tvxtest {

// Runs `write` with every file of the process limited to `bytes` and returns what it returns.
template <typename Write> auto withFileSizeLimit(rlim_t bytes, Write write)
{
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // A write past the limit raises SIGXFSZ, whose default ends the process: ignored, the write
    // fails instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    auto result = write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return result;
}

} // namespace tvxtest
