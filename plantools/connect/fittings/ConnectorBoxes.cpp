// The component record of connector boxes and the manifold variants.
#include "plantools/connect/fittings/ConnectorBoxes.h"

#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/connect/fittings/EntityOps.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"

#include <cstdio>
#include <cstdlib>

int writeComponentType(host::db::ObjectId blockReferenceId, const std::string& type)
{
    if (!setAttributeText(blockReferenceId, "TYP", type))
        return 0;
    host::db::ObjectPtr<host::db::BlockReference> reference(blockReferenceId,
                                                            host::db::OpenMode::ForWrite);
    if (!reference)
        return 0;
    // Display name empty, source "Tarvex" for what the system itself places, no linked object.
    const host::db::ResultBuffer record = {
        {1001, "TARVEX"}, {1002, "{"}, {1000, ""},
        {1000, "Tarvex"}, {1000, type}, {1002, "}"},
        {1005, host::db::Handle()}, {1070, 0},
    };
    return reference->setXData(record).ok() ? 1 : 0;
}

bool isManifoldBlock(host::db::ObjectId blockReferenceId)
{
    host::db::ObjectPtr<host::db::BlockReference> reference(blockReferenceId);
    return reference && isManifoldBlockName(reference->blockName());
}

std::optional<std::string> manifoldVariantFileName(const std::string& blockName, int added)
{
    const std::size_t underscore = blockName.find('_');
    if (added < 1 || underscore == std::string::npos)
        return std::nullopt;
    const std::size_t prefixLength = std::min(blockName.size(), underscore + 2);
    const std::string prefix = blockName.substr(0, prefixLength);
    const int count = std::atoi(blockName.c_str() + prefixLength);
    char name[256];
    std::snprintf(name, sizeof name, "%s%02d.dwg", prefix.c_str(), count + added);
    return std::string(name);
}
