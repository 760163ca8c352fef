// The symbol button: its picture with the media lines, written as an image and read back, and
// dragging a symbol between buttons of a dialog.
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"

#include "platform/mfc/CWnd.h"
#include "platform/mfc/MessageWindow.h"
#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The dialog the buttons live in: it records the drops and accepts drag queries when told.
class Dialog : public CWnd, public mfc::MessageWindow {
public:
    // Answers a drag query with `accepts`, so a test decides whether the dialog itself counts as a
    // target. Drop messages are appended in the order they arrive and, like any other message,
    // answered with 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CSgSymbolButton::kDragQuery)
            return accepts;
        if (message == CSgSymbolButton::kDropOccupied || message == CSgSymbolButton::kDropEmpty)
            drops.push_back({message, wParam, lParam});
        return 0;
    }
    struct Drop {
        UINT message;
        // The target button's id is in the high word and the dragged button's id in the low word:
        // from 11 onto 12 gives (12 << 16) | 11 = 786443.
        WPARAM wParam;
        // 1 when the symbol is to be copied, 0 when it is moved.
        LPARAM lParam;
    };
    std::vector<Drop> drops;
    // 0 refuses drag queries over the dialog's bare area; the cursor test sets 1 before it moves
    // there.
    int accepts = 0;
};

// A button of the dialog with a control id, placed on the screen.
void place(Dialog& dialog, CSgSymbolButton& button, int id, int x)
{
    std::string name = "b";
    name += std::to_string(id);
    // The id given here comes back in the wParam of a drop message, so the buttons of one dialog
    // need different ids.
    button.attach(*dialog.AddControl(id, name.c_str(), mfc::ControlKind::Button));
    button.MoveWindow(x, 0, 40, 40);
}

// Maps the current cursor back to its resource id, the form in which the button's kCursor
// constants can be compared.
int cursorShown()
{
    return win::cursorResourceId(GetCursor());
}

// The x of every vertical line of the SVG, and the image's file.
struct Picture {
    std::vector<int> lines;
    std::vector<std::string> colours;
    std::string image;
};

Picture readPicture(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    Picture picture;
    // The fixed y1 and y2 are the 1..39 span of a 40 pixel button, so a line of another height is
    // not found at all. x1 and x2 are captured separately, so a slanted line is reported below
    // instead of being skipped.
    const std::regex line(R"re(<line x1="(-?\d+)" y1="1" x2="(-?\d+)" y2="39" stroke="([^"]+)")re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it) {
        EXPECT_EQ((*it)[1], (*it)[2]) << "vertical";
        picture.lines.push_back(std::stoi((*it)[1]));
        picture.colours.push_back((*it)[3]);
    }
    // The match holds iterators into `svg`, which is why the text is kept in a named string.
    // Without an image element `image` stays empty and the caller's search for the slide name
    // fails.
    std::smatch image;
    if (std::regex_search(svg, image, std::regex(R"re(<image [^>]*href="([^"]+)")re")))
        picture.image = image[1];
    return picture;
}

class CSgSymbolButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Button a covers x 0 to 40 and b x 100 to 140, both 40 high, which leaves the rest of the
        // 400 x 100 dialog bare for drags over the parent.
        dialog.MoveWindow(0, 0, 400, 100);
        place(dialog, a, 11, 0);
        place(dialog, b, 12, 100);
        // The two key modes are static and outlive a test, so both are set here and no test
        // depends on the one before it.
        CSgSymbolButton::shiftMoves() = false;
        CSgSymbolButton::ctrlCopies() = true;
        // Starting without a cursor lets a test see that the end of a drag restores the earlier
        // one.
        SetCursor(nullptr);
    }
    void TearDown() override
    {
        // Capture, key states and the pointer position are shared beyond the fixture, so a test
        // that stops in mid-drag must not pass them on.
        a.endDrag();
        b.endDrag();
        win::setKeyDown(VK_SHIFT, false);
        win::setKeyDown(VK_CONTROL, false);
        CSgSymbolButton::ctrlCopies() = false;
        SetCursorPos(0, 0);
    }

    // Presses on `from`, moves the pointer by (dx, dy) from the press point and then to `to`.
    void drag(CSgSymbolButton& from, POINT press, int dx, int dy)
    {
        // The messages carry a zero lParam, so the button can learn the position only from the
        // pointer, which therefore has to be set before each message.
        SetCursorPos(press.x, press.y);
        from.WindowProc(WM_LBUTTONDOWN, 0, 0);
        SetCursorPos(press.x + dx, press.y + dy);
        from.WindowProc(WM_MOUSEMOVE, 0, 0);
    }
    // The move goes to the dragged button even when the point lies over another window, as it
    // would with the mouse captured.
    void moveTo(CSgSymbolButton& from, int x, int y)
    {
        SetCursorPos(x, y);
        from.WindowProc(WM_MOUSEMOVE, 0, 0);
    }
    void release(CSgSymbolButton& from) { from.WindowProc(WM_LBUTTONUP, 0, 0); }

    // Declared before the buttons and so destroyed after them: the buttons never outlive the
    // dialog whose controls they are attached to.
    Dialog dialog;
    CSgSymbolButton a;
    CSgSymbolButton b;
};

} // namespace

TEST_F(CSgSymbolButtonTest, MediaLinesAreCentredFourPixelsApart)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "tvx_symbol_button.svg";
    // The 40 pixel button's client rectangle less 1 pixel each side is 1..39, middle 20.
    struct Case {
        int colours;
        // With n colours, line i is at 20 - 2 * (n - 1) + 4 * i; for n = 4 that is 14, 18, 22 and
        // 26.
        std::vector<int> lines;
    } cases[] = {
        {1, {20}},
        {2, {18, 22}},
        {3, {16, 20, 24}},
        {4, {14, 18, 22, 26}},
        {5, {12, 16, 20, 24, 28}},
    };
    const COLORREF palette[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0), RGB(0, 0, 0),
                                RGB(255, 128, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        // A fresh button for each case, because setLines adds to the colours already held and a
        // reused one would gather lines.
        CSgSymbolButton button;
        button.MoveWindow(0, 0, 40, 40);
        button.SetSlide("S_461.svg");
        CArray<COLORREF> colours;
        for (int i = 0; i < c.colours; ++i)
            colours.Add(palette[i]);
        button.setLines(colours);
        button.WindowProc(WM_PAINT, 0, 0);
        // Stops the test on failure, since the file is shared by the cases and readPicture would
        // otherwise read the previous picture.
        ASSERT_TRUE(button.picture()->writeSvg(file.string()).ok());
        const Picture picture = readPicture(file);
        EXPECT_EQ(picture.lines, c.lines);
        EXPECT_EQ(picture.colours.front(), "#ff0000");
        EXPECT_NE(picture.image.find("S_461.svg"), std::string::npos)
            << "the slide under the lines";
    }
    std::filesystem::remove(file);

    // New colours go before the ones held; cleared, nothing is drawn.
    CSgSymbolButton button;
    button.MoveWindow(0, 0, 40, 40);
    CArray<COLORREF> first, second;
    first.Add(RGB(0, 0, 255));
    second.Add(RGB(255, 0, 0));
    button.setLines(first);
    button.setLines(second);
    // One colour from each call: the second call keeps the first one's colour.
    EXPECT_EQ(button.lineCount(), 2);
    button.clearLines();
    button.WindowProc(WM_PAINT, 0, 0);
    // With nothing to draw there may be no picture at all, which counts as zero shapes here.
    EXPECT_EQ(button.picture() ? button.picture()->shapeCount() : 0, 0);
}

TEST_F(CSgSymbolButtonTest, ADragStartsBeyondThreePixels)
{
    // Exactly 3 pixels on each axis is not yet a drag, although the straight distance is about
    // 4.2: the axes are judged separately.
    drag(a, {20, 20}, 3, -3);
    EXPECT_FALSE(a.isDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // 4 pixels below the press point, one more than the limit. The pointer is still over the
    // dragged button, hence the no-target cursor.
    moveTo(a, 20, 24);
    EXPECT_TRUE(a.isDragging());
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorNoTarget);
    EXPECT_NE(GetCapture(), nullptr);
    EXPECT_TRUE(a.IsWaiting());
    a.endDrag();
    EXPECT_FALSE(a.isDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(a.IsWaiting());
    EXPECT_EQ(GetCursor(), nullptr) << "the cursor from before the drag is back";

    // A button that never drags.
    b.setNoDrag(1);
    // 10 pixels on both axes would start a drag on an ordinary button.
    drag(b, {120, 20}, 10, 10);
    EXPECT_FALSE(b.isDragging());
}

TEST_F(CSgSymbolButtonTest, DropsGoToTheDialogWithIdsAndTheCopyFlag)
{
    // A drop needs source and target in the same state, both occupied or both empty, and that
    // state selects the message. No-drop is a property of the target, always-copy one of the
    // source.
    struct Case {
        const char* name;
        int fromOccupied;
        int toOccupied;
        int noDrop;
        int alwaysCopy;
        bool ctrl;
        int cursor;      // while over the target
        int dropMessage; // 0: none
        LPARAM copy;
    } cases[] = {
        {"occupied onto occupied, a move", 1, 1, 0, 0, false, CSgSymbolButton::kCursorMove,
         CSgSymbolButton::kDropOccupied, 0},
        {"with Ctrl, a copy", 1, 1, 0, 0, true, CSgSymbolButton::kCursorCopy,
         CSgSymbolButton::kDropOccupied, 1},
        {"empty onto empty", 0, 0, 0, 0, false, CSgSymbolButton::kCursorMove,
         CSgSymbolButton::kDropEmpty, 0},
        {"occupied onto empty is refused", 1, 0, 0, 0, false, CSgSymbolButton::kCursorNoTarget, 0,
         0},
        {"empty onto occupied is refused", 0, 1, 0, 0, false, CSgSymbolButton::kCursorNoTarget, 0,
         0},
        {"no-drop refuses", 1, 1, 1, 0, false, CSgSymbolButton::kCursorNoTarget, 0, 0},
        {"always-copy copies without a key", 1, 1, 0, 1, false, CSgSymbolButton::kCursorCopy,
         CSgSymbolButton::kDropOccupied, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same two buttons serve all cases, so the recorded drops, the flags and the Ctrl key
        // are set anew each time.
        dialog.drops.clear();
        a.setOccupied(c.fromOccupied);
        a.setAlwaysCopy(c.alwaysCopy);
        b.setOccupied(c.toOccupied);
        b.setNoDrop(c.noDrop);
        win::setKeyDown(VK_CONTROL, c.ctrl);
        // Ends at (30, 20), past the drag limit but still over a; the next move goes to the middle
        // of b.
        drag(a, {20, 20}, 10, 0);
        ASSERT_TRUE(a.isDragging());
        moveTo(a, 120, 20);
        EXPECT_EQ(cursorShown(), c.cursor);
        release(a);
        // A refused drop ends the drag and gives up the capture just as an accepted one does.
        EXPECT_FALSE(a.isDragging());
        EXPECT_EQ(GetCapture(), nullptr);
        if (c.dropMessage == 0) {
            EXPECT_TRUE(dialog.drops.empty());
            continue;
        }
        ASSERT_EQ(dialog.drops.size(), 1u);
        EXPECT_EQ(dialog.drops[0].message, static_cast<UINT>(c.dropMessage));
        EXPECT_EQ(dialog.drops[0].wParam, static_cast<WPARAM>((12 << 16) | 11));
        EXPECT_EQ(dialog.drops[0].lParam, c.copy);
    }
}

TEST_F(CSgSymbolButtonTest, TheCursorFollowsTheTargetAndTheKeys)
{
    a.setOccupied(1);
    b.setOccupied(1);
    drag(a, {20, 20}, 10, 0);
    // Over the dialog itself, which takes the symbol.
    dialog.accepts = 1;
    // To the right of b, which ends at 140, and inside the dialog, so the dialog is the one asked.
    moveTo(a, 300, 50);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorOwnParent);
    // Over itself: it refuses while it drags.
    moveTo(a, 21, 20);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorNoTarget);
    // Outside every window.
    moveTo(a, 1000, 1000);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorNoTarget);
    // Ctrl pressed and let go while dragging.
    win::setKeyDown(VK_CONTROL, true);
    // The pointer is still outside every window, yet the cursor changes to copy and then to move:
    // a key message selects it by the keys alone, and the target counts again at the next mouse
    // move.
    a.WindowProc(WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorCopy);
    win::setKeyDown(VK_CONTROL, false);
    a.WindowProc(WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorMove);
    // With Shift-moves, a drop copies unless Shift is held.
    CSgSymbolButton::shiftMoves() = true;
    // Shift is not down, so this message only makes the button choose its cursor again under the
    // new mode.
    a.WindowProc(WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorCopy);
    win::setKeyDown(VK_SHIFT, true);
    moveTo(a, 120, 20);
    EXPECT_EQ(cursorShown(), CSgSymbolButton::kCursorMove);
    release(a);
    ASSERT_EQ(dialog.drops.size(), 1u);
    // Shift was held at the release, so the drop over b is a move.
    EXPECT_EQ(dialog.drops[0].lParam, 0);
}

TEST_F(CSgSymbolButtonTest, DropMessagesAreHandedToTheParent)
{
    // Sent straight to b without a drag: b passes the message on with its wParam unchanged and
    // returns the dialog's answer, 0. The 7 is an arbitrary value, not a pair of ids.
    EXPECT_EQ(mfc::SendMessage(&b, CSgSymbolButton::kDropEmpty, 7, 1), 0);
    ASSERT_EQ(dialog.drops.size(), 1u);
    EXPECT_EQ(dialog.drops[0].message, static_cast<UINT>(CSgSymbolButton::kDropEmpty));
    EXPECT_EQ(dialog.drops[0].wParam, 7u);
}
