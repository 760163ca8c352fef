// Layouts: name, tab position, block and plot settings.
#include "platform/host/db/Layout.h"

namespace host::db {

// Stores a layout's fields once the object is open for writing; the block, the dictionary entry
// and the other tabs are left to the caller.
void Layout::setLayoutName(std::string name)
{
    assertWriteEnabled();
    m_name = std::move(name);
}

void Layout::setTabOrder(int order)
{
    assertWriteEnabled();
    m_tabOrder = order;
}

void Layout::setBlockTableRecordId(ObjectId block)
{
    assertWriteEnabled();
    m_block = block;
}

void Layout::setActiveViewport(ObjectId viewport)
{
    assertWriteEnabled();
    m_activeViewport = viewport;
}

bool Layout::isModelLayout() const
{
    // The name alone decides, in exactly this spelling.
    return m_name == "Model";
}

void Layout::setPlotSettings(const PlotSettings& settings)
{
    assertWriteEnabled();
    m_plot = settings;
}

} // namespace host::db
