// The cable-label index: for each label text, the block references of model space that carry it,
// told of every change by the database.
#include "plantools/equipment/CableLabels.h"

#include "plantools/app/EntityOps.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace CableLabels {

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;

// Upper and lower case count as equal. The casts are needed because toupper is undefined for
// negative char values.
bool isLabelTag(const std::string& tag)
{
    return tag.size() == 3 && std::toupper(static_cast<unsigned char>(tag[0])) == 'K' &&
           std::toupper(static_cast<unsigned char>(tag[1])) == 'B' &&
           std::toupper(static_cast<unsigned char>(tag[2])) == 'Z';
}

// Works lazily: the database's notifications only queue ids in m_pending, and find() reads the
// labels of the queued references before it searches. Many changes between two searches thus cost
// little more than a list of ids.
class LabelIndex final : public host::db::DatabaseReactor {
public:
    explicit LabelIndex(host::db::Database& db) : m_db(db), m_modelSpace(db.modelSpaceId())
    {
        // Every entity of model space is queued without looking at its type; update() sorts out
        // those that are not block references.
        if (ObjectPtr<host::db::BlockTableRecord> space(m_modelSpace); space)
            for (ObjectId id : space->allEntityIds())
                m_pending.push_back(id);
        m_db.addReactor(this);
    }
    ~LabelIndex() override
    {
        // After goodbye() the database is on its way out and must not be called any more.
        if (!m_gone)
            m_db.removeReactor(this);
    }
    LabelIndex(const LabelIndex&) = delete;
    LabelIndex& operator=(const LabelIndex&) = delete;

    // The accept test must not search the same index, because a nested find() may run update() and
    // change the list being walked. Changes it makes to the drawing are only queued.
    ObjectId find(const std::string& text, const std::function<bool(ObjectId)>& accept)
    {
        update();
        auto holders = m_holders.find(text);
        if (holders == m_holders.end())
            return {};
        std::vector<ObjectId>& list = holders->second;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const ObjectId id = list[i];
            if (id.isErased() || !accept(id))
                continue;
            // The accepted reference trades places with the first, and both stored positions
            // follow. If C is accepted in A, B, C, the list becomes C, B, A, with C at 0 and A at
            // 2.
            if (i > 0) {
                std::swap(list[0], list[i]);
                m_labels[list[i]].position = i;
                m_labels[list[0]].position = 0;
            }
            return id;
        }
        return {};
    }

    void objectAppended(const host::db::Database&, const host::db::DbObject& object) override
    {
        note(object);
    }
    void objectModified(const host::db::Database&, const host::db::DbObject& object) override
    {
        note(object);
    }
    void objectErased(const host::db::Database&, const host::db::DbObject& object, bool) override
    {
        note(object);
    }
    void goodbye(const host::db::Database& db) override;

private:
    // Where a reference stands in the index: the list m_holders[text] holds its id at this
    // position. Code that moves an id within a list must update the position as well.
    struct Label {
        std::string text;
        std::size_t position = 0;
    };

    // A changed label reaches the index through its attribute, whose owner is the block reference,
    // so the owner's id is queued. An id may be queued more than once; the repeat finds its text
    // unchanged.
    void note(const host::db::DbObject& object)
    {
        if (object.ownerId() == m_modelSpace) {
            if (dynamic_cast<const host::db::BlockReference*>(&object))
                m_pending.push_back(object.objectId());
            return;
        }
        if (const auto* attribute = dynamic_cast<const host::db::Attribute*>(&object);
            attribute && isLabelTag(attribute->tag()))
            m_pending.push_back(object.ownerId());
    }

    // Removes without searching: the last id of the list moves into the gap, so taking A from A,
    // B, C leaves C, B. An id that is not in the index is ignored.
    void forget(ObjectId id)
    {
        auto known = m_labels.find(id);
        if (known == m_labels.end())
            return;
        std::vector<ObjectId>& list = m_holders[known->second.text];
        const std::size_t at = known->second.position;
        if (at + 1 < list.size()) {
            list[at] = list.back();
            m_labels[list[at]].position = at;
        }
        list.pop_back();
        // The label's text is the key here, so the holder list has to go before the label itself
        // is erased.
        if (list.empty())
            m_holders.erase(known->second.text);
        m_labels.erase(id);
    }

    // Reads the label of each reference told of since the last look.
    void update()
    {
        // The queue is swapped out first, so that a notification arriving during the loop goes
        // into the empty m_pending and not into the vector being walked.
        std::vector<ObjectId> pending;
        pending.swap(m_pending);
        for (const ObjectId& id : pending) {
            std::string text;
            // Kept apart from the text, because a label may be present and empty. A reference that
            // is erased, outside model space or without a label stays unlabelled and is dropped
            // from the index.
            bool labelled = false;
            if (ObjectPtr<host::db::BlockReference> reference(id);
                reference && !reference->isErased() && reference->ownerId() == m_modelSpace) {
                reference.close();
                if (ObjectPtr<host::db::Attribute> label(findAttributeByTag(id, "KBZ")); label) {
                    text = label->textString();
                    labelled = true;
                }
            }
            // An unchanged label keeps its place in the list, and with it the front position that
            // find() may have given it.
            auto known = m_labels.find(id);
            if (known != m_labels.end() && labelled && known->second.text == text)
                continue;
            forget(id);
            if (!labelled)
                continue;
            std::vector<ObjectId>& list = m_holders[text];
            // The size is taken before the id is appended and is therefore the index it is about
            // to get.
            m_labels[id] = Label{text, list.size()};
            list.push_back(id);
        }
    }

    host::db::Database& m_db;
    ObjectId m_modelSpace;
    bool m_gone = false;
    std::vector<ObjectId> m_pending;
    std::unordered_map<std::string, std::vector<ObjectId>> m_holders;
    std::unordered_map<ObjectId, Label> m_labels;
};

// One index per database, keyed by its address. goodbye() has to remove the entry, or a later
// database at the same address would be given the old index.
std::map<const host::db::Database*, std::unique_ptr<LabelIndex>>& labelIndexes()
{
    static std::map<const host::db::Database*, std::unique_ptr<LabelIndex>> all;
    return all;
}

// m_gone must be set before the erase, because the destructor runs inside it and reads the flag.
// No member may be used afterwards.
void LabelIndex::goodbye(const host::db::Database& db)
{
    m_gone = true;
    // Destroys this index; the database no longer tells it anything.
    labelIndexes().erase(&db);
}

} // namespace

ObjectId findLabelled(host::db::Database& db, const std::string& text,
                      const std::function<bool(ObjectId)>& accept)
{
    // The first search in a database creates its index and looks at all of model space; later ones
    // only read what has changed.
    std::unique_ptr<LabelIndex>& index = labelIndexes()[&db];
    if (!index)
        index = std::make_unique<LabelIndex>(db);
    return index->find(text, accept);
}

} // namespace CableLabels
