// The palette base: created from its resource id as a child window, refused without one or twice.
#include "platform/basekit/CModelessDialog.h"

#include <gtest/gtest.h>

namespace {

class CDlgPalette : public CModelessDialog {
public:
    explicit CDlgPalette(CWnd* parent = nullptr, UINT templateId = 3001)
        : CModelessDialog(templateId, parent)
    {
        AddControl(1615, "Länge", mfc::ControlKind::Edit);
    }
    BOOL OnInitDialog() override
    {
        ++m_initialised;
        return CModelessDialog::OnInitDialog();
    }
    void OnOK() override {} // Enter does not close a palette

    int m_initialised = 0;
};

TEST(CModelessDialog, CreatesTheWindowAsChildOfTheGivenParent)
{
    CWnd desktop;
    CDlgPalette page; // constructed without a parent, as the page factory does
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
    CModelessDialog& base = page; // the factory calls the virtual operation through the base
    EXPECT_NE(base.Create(3001, &desktop), FALSE);
    EXPECT_NE(page.GetSafeHwnd(), nullptr);
    EXPECT_EQ(page.GetParent(), &desktop);
    EXPECT_EQ(page.templateId(), 3001u);
    EXPECT_EQ(page.m_initialised, 1);
    // Enter in the palette leaves it open.
    EXPECT_TRUE(page.pressButton("OK").ok());
    EXPECT_TRUE(page.isOpen());
    EXPECT_TRUE(page.DestroyWindow());
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
}

TEST(CModelessDialog, RefusesWithoutResourceOrWhenAlreadyOpen)
{
    struct Case {
        const char* what;
        UINT constructedWith;
        UINT createdWith;
        bool created;
    };
    const Case cases[] = {
        {"resource of the constructor", 3000, 0, true},
        {"resource given to Create", 0, 3155, true},
        {"no resource at all", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgPalette page(nullptr, c.constructedWith);
        EXPECT_EQ(page.Create(c.createdWith, nullptr) != FALSE, c.created);
        EXPECT_EQ(page.GetSafeHwnd() != nullptr, c.created);
        EXPECT_EQ(page.m_initialised, c.created ? 1 : 0);
    }

    CDlgPalette page;
    ASSERT_TRUE(page.Create(3001, nullptr));
    EXPECT_FALSE(page.Create(3001, nullptr)); // the owner must not take the window twice
    EXPECT_EQ(page.m_initialised, 1);
    page.DestroyWindow();
    EXPECT_TRUE(page.Create(3001, nullptr)); // a destroyed palette can be opened again
    EXPECT_EQ(page.m_initialised, 2);
}

} // namespace
