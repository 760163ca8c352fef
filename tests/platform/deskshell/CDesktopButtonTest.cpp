// The desktop button's bitmap: read from a PNG file or from the current module's resources, shown
// in place of the caption, and a missing or damaged one leaving the caption.
#include "platform/deskshell/CDesktopButton.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A 2 × 3 PNG header: signature and IHDR; the painting embeds the bytes as they are.
std::string pngHead(unsigned width, unsigned height)
{
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xff);
    bytes += std::string("\x08\x06\0\0\0", 5);
    return bytes;
}

class DesktopButton : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tvx-button-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        dialog.AddControl(10, "Rückgängig", mfc::ControlKind::Button, "&Rückgängig");
        button.attach(*dialog.GetDlgItem(10));
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path write(const char* name, const std::string& bytes)
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string face()
    {
        CDC dc(40, 40);
        button.PaintFace(dc, CRect(0, 0, 40, 40));
        return dc.toSvg();
    }

    fs::path folder;
    CDialog dialog;
    CDesktopButton button;
};

TEST_F(DesktopButton, ABitmapReplacesTheCaptionAndAFailedOneKeepsIt)
{
    const fs::path good = write("2002.png", pngHead(24, 16));
    ASSERT_TRUE(button.SetBitmapFile(CString(good.string())));
    EXPECT_EQ(button.GetBitmapWidth(), 24);
    EXPECT_EQ(button.GetBitmapHeight(), 16);
    std::string svg = face();
    // Centred in the 40 × 40 face and kept in the picture itself.
    EXPECT_NE(svg.find("<image x=\"8\" y=\"12\" width=\"24\" height=\"16\" "
                       "href=\"data:image/png;base64,iVBORw0KGgo"),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find("Rückgängig"), std::string::npos) << svg;

    // Missing, not a PNG, a header of an absurd size, a file too large: the caption (without its
    // mnemonic) again, and an earlier bitmap is gone.
    struct Case {
        const char* what;
        fs::path file;
    };
    for (const Case& c : {Case{"missing", folder / "none.png"},
                          Case{"a bitmap of another format", write("bmp.png", "BM6\0\0\0")},
                          Case{"too large", write("huge.png", pngHead(100000, 16))},
                          Case{"cut short", write("short.png", pngHead(24, 16).substr(0, 20))},
                          // A sound header before more bytes than any button face packs into.
                          Case{"a file of 5 MB",
                               write("long.png", pngHead(24, 16) + std::string(5u << 20, '\0'))}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(button.SetBitmapFile(CString(good.string())));
        EXPECT_FALSE(button.SetBitmapFile(CString(c.file.string())));
        EXPECT_FALSE(button.HasBitmap());
        svg = face();
        EXPECT_EQ(svg.find("<image"), std::string::npos) << svg;
        EXPECT_NE(svg.find(">Rückgängig</text>"), std::string::npos) << svg;
    }
}

TEST_F(DesktopButton, ResourceBitmapsAreFilesBesideTheirModule)
{
    // The program's own resources: "<program>.res/Bitmaps/<id>.png", here not shipped.
    const std::string file =
        mfc::moduleResourceFile(AfxGetResourceHandle(), "Bitmaps", 2002, ".png");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(fs::path(file).filename(), "2002.png");
    EXPECT_EQ(fs::path(file).parent_path().filename(), "Bitmaps");
    EXPECT_EQ(fs::path(file).parent_path().parent_path().extension(), ".res");
    EXPECT_FALSE(button.SetBitmap(2002));
    EXPECT_EQ(button.GetBitmapId(), 0u);
    EXPECT_NE(face().find(">Rückgängig</text>"), std::string::npos);
}

TEST_F(DesktopButton, ASwitchIsDrawnPressedOnlyWhileChecked)
{
    const auto pressed = [this] { return face().find("#cce4f7") != std::string::npos; };
    button.SetCheck(BST_CHECKED);
    EXPECT_FALSE(pressed()) << "a plain button shows no state";
    button.SetSwitch(TRUE);
    EXPECT_TRUE(pressed());
    dialog.CheckDlgButton(10, BST_UNCHECKED);
    EXPECT_FALSE(pressed()) << "the switch shares the dialog's control";
}

} // namespace
