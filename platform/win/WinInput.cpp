/*
 * Keeps the pointer position, held keys, cursors, capture window and waiting messages in one
 * shared state object, which the Win32 functions read and change without touching a real device.
 * The script directive "#key" goes through keyFromScript to win::postKeyPress, which queues
 * messages that PeekMessage later hands out. Held keys and queued messages are independent: a
 * queued press does not change what GetKeyState reports, and win::setKeyDown queues nothing.
 */
#include "platform/win/WinInput.h"

#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"

#include <cctype>
#include <charconv>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

struct HCURSOR__ {
    int resourceId = 0;
};

namespace {

struct InputState {
    POINT cursorPos;
    std::set<int> keysDown;
    // Owns the cursors. Each one is allocated separately, so its address, which is the handle,
    // stays the same as the map grows.
    std::map<std::pair<HINSTANCE, int>, std::unique_ptr<HCURSOR__>> cursors;
    HCURSOR cursor = nullptr;
    HWND capture = nullptr;
    std::deque<MSG> messages;
};

// The state is built on first use, so it is ready even for calls made while libraries are still
// being loaded.
InputState& input()
{
    static InputState state;
    return state;
}

} // namespace

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = input().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    input().cursorPos = POINT{x, y};
    return TRUE;
}

short GetKeyState(int virtualKey)
{
    // As a short, 0x8000 is negative, so callers may test either the high bit or the sign.
    return input().keysDown.count(virtualKey) ? static_cast<short>(0x8000) : 0;
}

HCURSOR LoadCursor(HINSTANCE instance, int resourceId)
{
    // The lookup creates an empty slot for a new pair of module and id; a later load finds it
    // filled and returns the same handle.
    std::unique_ptr<HCURSOR__>& cursor = input().cursors[{instance, resourceId}];
    if (!cursor)
        cursor = std::make_unique<HCURSOR__>(HCURSOR__{resourceId});
    return cursor.get();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return std::exchange(input().cursor, cursor);
}

HCURSOR GetCursor()
{
    return input().cursor;
}

HWND SetCapture(HWND window)
{
    return std::exchange(input().capture, window);
}

HWND GetCapture()
{
    return input().capture;
}

BOOL ReleaseCapture()
{
    input().capture = nullptr;
    return TRUE;
}

// Messages are searched from the oldest on, and the window plays no part in the choice. A null
// record still reports, and with PM_REMOVE removes, the match.
BOOL PeekMessage(MSG* msg, HWND /*window*/, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    std::deque<MSG>& queue = input().messages;
    const bool any = filterMin == 0 && filterMax == 0;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!any && (it->message < filterMin || it->message > filterMax))
            continue;
        if (msg)
            *msg = *it;
        // Erasing invalidates the iterator, so the loop must not go on after this.
        if ((removeFlags & PM_REMOVE) != 0)
            queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

namespace win {

void postKeyPress(int virtualKey)
{
    MSG down;
    down.message = WM_KEYDOWN;
    down.wParam = static_cast<WPARAM>(virtualKey);
    MSG up = down;
    up.message = WM_KEYUP;
    input().messages.push_back(down);
    input().messages.push_back(up);
}

void setKeyDown(int virtualKey, bool down)
{
    if (down)
        input().keysDown.insert(virtualKey);
    else
        input().keysDown.erase(virtualKey);
}

int cursorResourceId(HCURSOR cursor)
{
    return cursor ? cursor->resourceId : 0;
}

} // namespace win

namespace {

// "#key ESC" (or a virtual-key number) queues a press of the key for the next keyboard peek: a
// long command that lets the user stop it with a key can be stopped from a script.
tvx::Status keyFromScript(std::string_view rest)
{
    // White space is dropped everywhere and letters are raised, so " esc " matches "ESC".
    std::string word;
    for (char c : rest)
        if (!std::isspace(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int key = 0;
    if (word == "ESC" || word == "ESCAPE") {
        key = VK_ESCAPE;
    } else {
        // The number is decimal and must use up the whole word: "27" queues key 27, while "0x1B"
        // stops at the "x" and is refused, as are 0 and 255.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), key);
        if (word.empty() || ec != std::errc() || end != word.data() + word.size() || key <= 0 ||
            key > 0xFE)
            return tvx::Status::failure(2, "#key needs ESC or a key code, not \"" +
                                               std::string(rest) + "\"");
    }
    win::postKeyPress(key);
    return tvx::success();
}

// The directive is there while the library is loaded.
struct KeyDirectiveRegistration {
    KeyDirectiveRegistration()
    {
        host::editor::editor().commandLine().registerDirective("key", &keyFromScript);
    }
    ~KeyDirectiveRegistration() { host::editor::editor().commandLine().unregisterDirective("key"); }
};

// Runs when the library is loaded. The static object's destructor takes the directive away again
// at unload or exit, so the editor keeps no pointer to a function that is gone.
__attribute__((constructor)) void registerKeyDirective()
{
    static KeyDirectiveRegistration registration;
}

} // namespace
