// The label groups' update functions.
#include "platform/frame3d/tvxLabelManager.h"

namespace frame3d {

CString tvxDbLabel::getVar(const CString& name) const
{
    auto it = m_vars.find(name.str());
    return it == m_vars.end() ? CString() : CString(it->second);
}

tvxLabelManager& tvxLabelManager::instance()
{
    static tvxLabelManager manager;
    return manager;
}

void tvxLabelManager::setLabelUpdateFunc(const CString& group, LabelUpdateFunc fn)
{
    if (fn)
        m_funcs[group.str()] = fn;
    else
        m_funcs.erase(group.str());
}

void tvxLabelManager::removeLabelUpdateFunc(const CString& group)
{
    m_funcs.erase(group.str());
}

LabelUpdateFunc tvxLabelManager::getLabelUpdateFunc(const CString& group) const
{
    auto it = m_funcs.find(group.str());
    return it == m_funcs.end() ? nullptr : it->second;
}

bool tvxLabelManager::updateLabel(const CString& group, host::db::ObjectId labelledObject,
                                  tvxDbLabel& label) const
{
    LabelUpdateFunc fn = getLabelUpdateFunc(group);
    if (!fn)
        return false;
    fn(labelledObject, label);
    return true;
}

} // namespace frame3d
