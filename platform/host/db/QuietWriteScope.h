// A scope in which writes to a drawing neither mark it modified nor enter the undo journal.
#pragma once

#include "platform/host/db/Database.h"

namespace host::db {

// For set-up writes (defaults a library lays into a new drawing): the user did nothing, so the
// drawing stays unmodified and UNDO cannot take the set-up back. With `quiet` false, or no
// database, the scope does nothing.
class QuietWriteScope {
public:
    QuietWriteScope(Database* db, bool quiet = true) : m_db(quiet ? db : nullptr)
    {
        if (!m_db)
            return;
        m_db->pushDbmod();
        m_recording = m_db->isUndoRecording();
        m_db->setUndoRecording(false);
    }
    ~QuietWriteScope()
    {
        if (!m_db)
            return;
        m_db->setUndoRecording(m_recording);
        m_db->popDbmod();
    }
    QuietWriteScope(const QuietWriteScope&) = delete;
    QuietWriteScope& operator=(const QuietWriteScope&) = delete;

private:
    Database* m_db;
    bool m_recording = true;
};

} // namespace host::db
