// Consumer tables: reading and writing the "KLDaten" tree.
#include "plantools/connect/lines/ConsumerTables.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CNode.h"

namespace plantools::connect {

bool readConsumerTableFile(const CString& path, ConsumerList& list)
{
    list.clear();
    std::unique_ptr<CNode> root(CNode::ReadFromFile(path, false, ':', nullptr, 0));
    if (!root)
        return false;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CNode* node = root->GetChild(i);
        if (!node || node->GetName() != "Verbraucherdaten")
            continue;
        const CLeaf* name = node->GetLeaf(CString("Name"));
        if (!name)
            continue;
        auto record = std::make_unique<ConsumerRecord>();
        // The whole value: a name may itself hold the value separator.
        record->name = name->GetValue();
        record->count = node->GetIntLeafValue(nullptr, "Anzahl", 0, ':', 1);
        record->load = node->GetDoubleLeafValue(nullptr, "Qbelastung", 0.0, ':', 1);
        list.push_back(std::move(record));
    }
    return !list.empty();
}

bool writeConsumerTableFile(const CString& path, const ConsumerList& list)
{
    CNode root("KLDaten");
    root.AddLeaf("DATAVERSION", 1);
    root.AddLeaf("Kommentar", plantools::app::translate("Verbrauchertabellen"));
    for (const auto& record : list) {
        if (!record)
            continue;
        CNode* node = root.AddChild(CString("Verbraucherdaten"));
        node->AddLeaf("Name", record->name);
        node->AddLeaf("Anzahl", record->count);
        node->AddLeaf("Qbelastung", record->load);
    }
    return root.WriteToFile(path, false, true, false, 0, ':');
}

} // namespace plantools::connect
