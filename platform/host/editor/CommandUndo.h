// Undo for commands: one undo step per command, user groups, marks, and taking steps back.
#pragma once

#include "platform/host/db/Database.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace host::editor {

// Sits between the command loop and the drawing's undo journal. A command's changes make one
// step; UNDO's group, mark and back work inside a running command too, by closing the open
// levels, acting, and opening them again.
class CommandUndo : public host::db::DatabaseReactor {
public:
    // The database commands work on (the current document's); null when none is open.
    void attach(host::db::Database* db);
    host::db::Database* database() const { return m_db; }

    void beginCommand();
    void endCommand();
    // Takes back what the running command changed (a failed command).
    void rollbackCommand();
    // Takes back everything the running command changed, the steps of its own undo groups too
    // (a command refused whole).
    void rollbackWholeCommand();

    // UNDO _GROUP / _END: the commands in between make one step. Inside a command that has not
    // changed the drawing outside such groups yet, each group is a step of its own.
    void beginUserGroup();
    void endUserGroup();
    bool userGroupOpen() const { return m_userGroup; }
    void mark();
    // Back to the last mark (everything when there is none); the number of steps taken back.
    int back();
    // U: the last step; false when there was nothing to take back.
    bool undoOne();

    // UNDO _AUTO: whether menu actions group as one step; kept as the user set it.
    bool autoMode() const { return m_auto; }
    void setAutoMode(bool on) { m_auto = on; }

    // A command's changes are watched from its start: at its end, nonFiniteChange names the
    // first object it appended or changed that holds a number which is no finite number ("the
    // CIRCLE 2A would hold a number beyond a double's range (group 40)"), else is empty. No
    // drawing keeps such a number; the command is taken back instead.
    void watchChanges();
    std::string nonFiniteChange();

    void objectAppended(const host::db::Database&, const host::db::DbObject& object) override
    {
        noteChange();
        noteTouched(object);
    }
    void objectModified(const host::db::Database&, const host::db::DbObject& object) override
    {
        noteChange();
        noteTouched(object);
    }
    void objectErased(const host::db::Database&, const host::db::DbObject&, bool) override
    {
        noteChange();
    }

private:
    template <typename Fn> auto withLevelsClosed(Fn fn);
    void noteChange()
    {
        ++m_changes;
        if (!m_userGroup)
            ++m_changesOutsideGroups;
    }

    void noteTouched(const host::db::DbObject& object)
    {
        if (m_watching && m_touchedOnce.insert(object.objectId()).second)
            m_touched.push_back(object.objectId());
    }

    host::db::Database* m_db = nullptr;
    bool m_watching = false;
    std::vector<host::db::ObjectId> m_touched;
    std::unordered_set<host::db::ObjectId> m_touchedOnce;
    int m_levels = 0;
    bool m_userGroup = false;
    // The open user group is a step of its own rather than a part of the command's.
    bool m_ownStep = false;
    bool m_auto = true;
    long m_changes = 0;
    long m_changesAtCommandStart = 0;
    long m_changesOutsideGroups = 0;
    std::uint32_t m_serialAtCommandStart = 0;
};

CommandUndo& commandUndo();

} // namespace host::editor
