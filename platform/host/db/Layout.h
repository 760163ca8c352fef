// A layout: a named sheet ("Model" or a paper-space sheet) with its tab position, the block
// that holds its entities and its plot settings.
#pragma once

#include "platform/host/db/DbObject.h"

#include <string>

namespace host::db {

// The plot settings a layout copies from another: the sheet's size in millimetres, and what a
// file held beyond that (written back unchanged).
struct PlotSettings {
    double paperWidth = 420.0;
    double paperHeight = 297.0;
    std::string paperName = "ISO_A3_(420.00_x_297.00_MM)";
    RawGroups kept;
};

class Layout : public DbObject {
public:
    Layout() = default;
    explicit Layout(std::string name) : m_name(std::move(name)) {}

    const char* className() const override { return "AcDbLayout"; }
    const char* dxfName() const override { return "LAYOUT"; }

    const std::string& layoutName() const { return m_name; }
    void setLayoutName(std::string name);
    // The position of the sheet's tab; "Model" is always 0.
    int tabOrder() const { return m_tabOrder; }
    void setTabOrder(int order);
    ObjectId blockTableRecordId() const { return m_block; }
    void setBlockTableRecordId(ObjectId block);
    bool isModelLayout() const;

    const PlotSettings& plotSettings() const { return m_plot; }
    void setPlotSettings(const PlotSettings& settings);
    // Takes over another layout's plot settings.
    void copyFrom(const Layout& other) { setPlotSettings(other.plotSettings()); }
    // The viewport of the sheet the user works in (MSPACE); null while working on the paper.
    // Not kept in the file: a drawing opens on the paper of its layouts.
    ObjectId activeViewport() const { return m_activeViewport; }
    void setActiveViewport(ObjectId viewport);
    // What the file held of the layout's own part beyond name, tab and block.
    const RawGroups& keptLayoutGroups() const { return m_keptLayout; }
    void setKeptLayoutGroups(RawGroups groups) { m_keptLayout = std::move(groups); }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_name;
    int m_tabOrder = 1;
    ObjectId m_block;
    ObjectId m_activeViewport;
    PlotSettings m_plot;
    RawGroups m_keptLayout;
};

} // namespace host::db
