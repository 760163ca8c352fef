// The framework's label: a reference of a label frame block (with its text as the attribute
// "POSNR" or whatever the frame defines) that remembers what it labels, where it is attached,
// its directions, its variables and the viewport it belongs to. Files hold it as the block
// reference other programs show, with its definition as extended data of `kLabelApp`; the
// reader turns such a reference back into a label.
#pragma once

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/TypedValue.h"

#include <map>
#include <optional>
#include <string>

namespace host::db {

inline constexpr const char* kLabelApp = "TVX_DBLABEL";

class LabelReference : public BlockReference {
public:
    LabelReference() = default;
    // A reference read from a file becomes a label with the definition read beside it.
    explicit LabelReference(const BlockReference& reference) : BlockReference(reference) {}

    const char* className() const override { return "TvxDbLabel"; }
    const char* dxfName() const override { return "TvxDbLabel"; }

    // The label group ("BP_Profile_Label") and its kind.
    const std::string& group() const { return m_group; }
    int kind() const { return m_kind; }
    void setGroup(std::string group, int kind);
    // The labelled object and the viewport (null when none) of the label's database.
    ObjectId labelledObject() const;
    ObjectId viewport() const;
    void setLabelledObject(ObjectId object);
    void setViewport(ObjectId viewport);
    const geom::Point3d& attachPoint() const { return m_attach; }
    const geom::Point3d& labelPoint() const { return m_label; }
    const geom::Vector3d& xDirection() const { return m_xDir; }
    const geom::Vector3d& yDirection() const { return m_yDir; }
    void setPlacement(const geom::Point3d& attach, const geom::Point3d& label,
                      const geom::Vector3d& xDir, const geom::Vector3d& yDir);
    double extraScale() const { return m_extraScale; }
    void setExtraScale(double scale);

    // The variables; setting one also sets the text of the attribute of that tag, when the
    // label is in a database and has one.
    void setVar(const std::string& name, const std::string& value);
    // Empty when the label has no such variable.
    std::string getVar(const std::string& name) const;
    bool hasVar(const std::string& name) const { return m_vars.count(name) != 0; }
    const std::map<std::string, std::string>& vars() const { return m_vars; }

    // Extended data of `kLabelApp` that holds all of the above but the reference itself.
    ResultBuffer definition() const;
    // Takes a definition as `definition` gives it; false (and nothing changed) for another.
    bool takeDefinition(const ResultBuffer& groups);

protected:
    // The placement moves along.
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
    void onAppended() override;

private:
    std::string m_group;
    int m_kind = 0;
    Handle m_labelled;
    Handle m_viewport;
    geom::Point3d m_attach;
    geom::Point3d m_label;
    geom::Vector3d m_xDir = geom::Vector3d::kXAxis;
    geom::Vector3d m_yDir = geom::Vector3d::kYAxis;
    double m_extraScale = 1.0;
    std::map<std::string, std::string> m_vars;
};

} // namespace host::db
