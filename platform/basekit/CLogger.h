// CLogger: the process's one log, a text file per start in a log folder.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

class CLogger {
public:
    // The folder that Start writes into and PurgeLogFiles cleans.
    static void SetLogDir(const CString& folder);
    static CString GetLogDir();
    // Removes the suite's own log files ("TARVEX_<date>_<time>_<pid>.log", plain files, never
    // a link) of the log folder last written more than `days` days ago; returns how many were
    // removed. Other files are left alone, and so is a log folder that is a link, and a log that
    // a running process still writes.
    static int PurgeLogFiles(int days);
    // Removes all but the `count` newest of the suite's own log files, as PurgeLogFiles picks
    // them (the file being written is always kept and counts among them; the logs that other
    // running processes write are kept and do not count); returns how many were removed.
    static int KeepNewestLogFiles(int count);
    // Creates the folder when needed and makes a new log file named after the start time and
    // process, locked while it is written; false when no folder is set or the file cannot be
    // made (anything already at its name, a link among them, is refused and said once on
    // standard error).
    static bool Start();
    static void Stop();
    static bool IsStarted();
    static CString GetLogFile();
    // The first lines of a log: date, process id and the starting module's revision text.
    static void WriteStartup(const CString& revision);
    // One line "time [tag] text"; nothing when the log is not started.
    static void Write(const char* tag, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
};

} // namespace basekit

using basekit::CLogger;
