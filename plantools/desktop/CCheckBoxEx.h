// CCheckBoxEx: a check box that enables its dependent controls only while it is checked and
// enabled, and hands the focus to the first of them that takes typing.
#pragma once

#include "platform/mfc/CWnd.h"
#include "shared/CArrayEx.h"

#include <initializer_list>

template <class Base> class CCheckBoxEx : public Base {
public:
    // The window timer that moves the focus shortly after the box was checked.
    static constexpr UINT_PTR kFocusTimer = 1161;
    static constexpr UINT kFocusDelayMs = 50;

    void SetDependents(std::initializer_list<int> ids)
    {
        m_dependents.RemoveAll();
        for (int id : ids)
            m_dependents.Add(id);
    }

    // Setting the check state or enabling the box: the dependents follow.
    void SetCheck(int check)
    {
        Base::SetCheck(check);
        updateDependents();
    }
    BOOL EnableWindow(BOOL enable = TRUE)
    {
        const BOOL result = Base::EnableWindow(enable);
        updateDependents();
        return result;
    }

    // What the box does after a change of its state by the user: each dependent of the parent is
    // enabled exactly when the box is checked and enabled; a missing one is skipped.
    void updateDependents()
    {
        CWnd* parent = this->GetParent();
        if (!parent)
            return;
        const bool on = this->GetCheck() == BST_CHECKED && this->IsWindowEnabled();
        for (int id : m_dependents) {
            CWnd* dependent = parent->GetDlgItem(id);
            if (!dependent)
                continue;
            dependent->EnableWindow(on);
            if (m_focusFirstDependent && m_focusId == 0 && on && takesTyping(*dependent)) {
                m_focusId = id;
                this->SetTimer(kFocusTimer, kFocusDelayMs);
            }
        }
    }

    void OnTimer(UINT_PTR id) override
    {
        if (id != kFocusTimer) {
            Base::OnTimer(id);
            return;
        }
        this->KillTimer(kFocusTimer);
        if (CWnd* parent = this->GetParent())
            if (CWnd* target = parent->GetDlgItem(m_focusId))
                target->SetFocus();
        m_focusId = 0;
    }

    CArrayEx<int> m_dependents;
    int m_focusId = 0;
    int m_focusFirstDependent = 1;

private:
    // Edits and combo boxes (they take characters and arrow keys) and list boxes.
    static bool takesTyping(const CWnd& control)
    {
        const mfc::ControlKind kind = control.state().kind;
        return kind == mfc::ControlKind::Edit || kind == mfc::ControlKind::Combo ||
               kind == mfc::ControlKind::ListBox;
    }
};
