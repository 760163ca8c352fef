// Undo for commands over the drawing's undo journal.
#include "platform/host/editor/CommandUndo.h"

#include "platform/host/dxf/DxfFile.h"

namespace host::editor {

void CommandUndo::attach(host::db::Database* db)
{
    if (db == m_db)
        return;
    if (m_db)
        m_db->removeReactor(this);
    m_db = db;
    m_levels = 0;
    m_userGroup = false;
    if (m_db) {
        m_db->setUndoRecording(true);
        m_db->addReactor(this);
    }
}

template <typename Fn> auto CommandUndo::withLevelsClosed(Fn fn)
{
    const int levels = m_levels;
    for (int i = 0; i < levels; ++i)
        m_db->endUndoGroup();
    auto result = fn();
    for (int i = 0; i < levels; ++i)
        m_db->beginUndoGroup();
    return result;
}

void CommandUndo::watchChanges()
{
    m_touched.clear();
    m_touchedOnce.clear();
    m_watching = true;
}

std::string CommandUndo::nonFiniteChange()
{
    m_watching = false;
    const auto found = host::dxf::firstNonFinite(m_touched);
    m_touched.clear();
    m_touchedOnce.clear();
    if (!found)
        return {};
    const host::db::DbObject* object = found->first.object();
    return "the " + std::string(object->dxfName()) + " " + found->first.handle().toString() +
           " would hold a number beyond a double's range (group " + std::to_string(found->second) +
           ")";
}

void CommandUndo::beginCommand()
{
    if (!m_db)
        return;
    if (m_levels == 0)
        m_serialAtCommandStart = m_db->undoSerial();
    m_db->beginUndoGroup();
    ++m_levels;
    m_changesAtCommandStart = m_changes;
    m_changesOutsideGroups = 0;
}

void CommandUndo::endCommand()
{
    if (!m_db || m_levels == 0)
        return;
    m_db->endUndoGroup();
    --m_levels;
}

void CommandUndo::rollbackCommand()
{
    if (!m_db || m_levels == 0)
        return;
    const bool changed = m_changes != m_changesAtCommandStart;
    // Inside a user group the command's changes are not a step of their own; they stay.
    if (m_userGroup) {
        endCommand();
        return;
    }
    endCommand();
    if (changed)
        m_db->undoLast();
}

void CommandUndo::rollbackWholeCommand()
{
    if (!m_db || m_levels == 0)
        return;
    // A command that loops makes a step of each pass (its own undo groups); refused whole, its
    // passes go with it.
    if (m_userGroup)
        endUserGroup();
    endCommand();
    if (m_changes != m_changesAtCommandStart || m_db->undoSerial() != m_serialAtCommandStart)
        m_db->undoSince(m_serialAtCommandStart);
}

void CommandUndo::beginUserGroup()
{
    if (!m_db)
        return;
    if (m_userGroup)
        endUserGroup();
    // A command that has changed nothing outside groups of its own hands its undo steps to
    // them: a command that loops (one group per pass) is taken back a pass at a time. A
    // command that changed the drawing first keeps its groups inside its one step.
    m_ownStep = m_levels > 0 && m_changesOutsideGroups == 0;
    if (m_ownStep) {
        withLevelsClosed([&] {
            m_db->beginUndoGroup();
            return 0;
        });
    } else {
        m_db->beginUndoGroup();
    }
    ++m_levels;
    m_userGroup = true;
}

void CommandUndo::endUserGroup()
{
    if (!m_db || !m_userGroup)
        return;
    if (m_ownStep) {
        // The group's step ends; the command's own levels open again after it.
        for (int i = 0; i < m_levels; ++i)
            m_db->endUndoGroup();
        --m_levels;
        for (int i = 0; i < m_levels; ++i)
            m_db->beginUndoGroup();
    } else {
        m_db->endUndoGroup();
        --m_levels;
    }
    m_userGroup = false;
    m_ownStep = false;
}

void CommandUndo::mark()
{
    if (!m_db)
        return;
    withLevelsClosed([&] {
        m_db->undoMark();
        return 0;
    });
}

int CommandUndo::back()
{
    if (!m_db)
        return 0;
    return withLevelsClosed([&] { return m_db->undoBack(); });
}

bool CommandUndo::undoOne()
{
    if (!m_db)
        return false;
    return withLevelsClosed([&] { return m_db->undoLast(); });
}

CommandUndo& commandUndo()
{
    static CommandUndo undo;
    return undo;
}

} // namespace host::editor
