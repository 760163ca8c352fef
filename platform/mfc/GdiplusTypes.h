// Gdiplus::Point and Gdiplus::Rect: integer device points and rectangles (left, top, width,
// height) as the canvases keep their screen geometry.
#pragma once

namespace Gdiplus {

struct Point {
    int X = 0;
    int Y = 0;

    constexpr Point() = default;
    constexpr Point(int x, int y) : X(x), Y(y) {}
    bool operator==(const Point&) const = default;
};

struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height)
    {
    }
    bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    // Half-open on the right and bottom.
    bool Contains(int x, int y) const
    {
        return x >= X && x < X + Width && y >= Y && y < Y + Height;
    }
    bool IntersectsWith(const Rect& r) const
    {
        return X < r.X + r.Width && r.X < X + Width && Y < r.Y + r.Height && r.Y < Y + Height;
    }
    bool operator==(const Rect&) const = default;
};

} // namespace Gdiplus
