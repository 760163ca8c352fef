#include "platform/win/WinInput.h"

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
    std::map<std::pair<HINSTANCE, int>, std::unique_ptr<HCURSOR__>> cursors;
    HCURSOR cursor = nullptr;
    HWND capture = nullptr;
};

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
    return input().keysDown.count(virtualKey) ? static_cast<short>(0x8000) : 0;
}

HCURSOR LoadCursor(HINSTANCE instance, int resourceId)
{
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

namespace win {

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
