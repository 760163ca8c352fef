// tvxLabelManager and tvxDbLabel: labels of drawing objects (a frame block with the label's
// variables as its attribute texts), and the functions that modules register per label group
// to fill a label's variables from the labelled object.
#pragma once

#include "platform/host/db/LabelReference.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace frame3d {

// The label entity: a reference of its frame block that knows what it labels.
using tvxDbLabel = host::db::LabelReference;

// Fills a label's variables from the labelled object.
using LabelUpdateFunc = void (*)(host::db::ObjectId labelledObject, tvxDbLabel& label);

// What a new label gets: colour index (256 by layer) and layer (the current one when empty).
struct tvxEntityProps {
    int colour = 256;
    CString layer;
};

// A label's variables, name and value, in order.
using tvxLabelVars = std::vector<std::pair<CString, CString>>;

class tvxLabelManager {
public:
    static tvxLabelManager& instance();

    // A group has one function; setting it again replaces it. A null function removes it.
    void setLabelUpdateFunc(const CString& group, LabelUpdateFunc fn);
    void removeLabelUpdateFunc(const CString& group);
    LabelUpdateFunc getLabelUpdateFunc(const CString& group) const;
    // Runs the group's function on the label; false when the group has none.
    bool updateLabel(const CString& group, host::db::ObjectId labelledObject,
                     tvxDbLabel& label) const;

    // A label of the group on `object` in the model space of the frame block's drawing: the
    // frame block referenced at `labelPoint`, facing along `yDir` (the view direction) and
    // upright where that is not vertical (else its text runs along `xDir`), each attribute of
    // the frame showing the variable of its tag. `base` is where it is attached. Null when
    // the frame block does not open or the label cannot be added. `reserved` is kept for the
    // framework's callers and must be -1.
    host::db::ObjectId createLabel(const CString& group, int kind, host::db::ObjectId frameBlock,
                                   host::db::ObjectId object, const host::geom::Point3d& base,
                                   const host::geom::Point3d& labelPoint,
                                   const host::geom::Vector3d& xDir,
                                   const host::geom::Vector3d& yDir, const tvxLabelVars& vars,
                                   host::db::ObjectId viewport, const tvxEntityProps& props,
                                   int reserved = -1) const;

    // The labels of the group on `object` that belong to `viewport` (null: those of no
    // viewport), in the model space of the object's drawing; their number.
    int getLabelsFor(std::vector<host::db::ObjectId>& ids, const CString& group,
                     host::db::ObjectId object, host::db::ObjectId viewport) const;
    // The variables the registered update functions give for `object`, by name; nonzero when
    // there are any.
    int fillVariablesFrom(tvxLabelVars& vars, host::db::ObjectId object) const;

private:
    std::map<std::string, LabelUpdateFunc> m_funcs;
};

} // namespace frame3d

using frame3d::tvxDbLabel;
using frame3d::tvxEntityProps;
using frame3d::tvxLabelManager;
using frame3d::tvxLabelVars;
