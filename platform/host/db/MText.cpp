// Multi-line text placement and estimated extents.
#include "platform/host/db/MText.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/db/internal/KeptGeometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace host::db {
namespace {

// The text's own part keeps its defined height, reference box and column sizes; the column part
// after it ("Embedded Object") its direction (10), place (11) and box and column sizes (40-46).
internal::KeptKind mtextKeptKind(int code, bool embedded)
{
    using internal::KeptKind;
    if (!embedded)
        return code == 42 || code == 43 || code == 46 || code == 48 || code == 49 ? KeptKind::Length
                                                                                  : KeptKind::Other;
    if (code == 10)
        return KeptKind::Direction;
    if (code == 11)
        return KeptKind::Point;
    return code >= 40 && code <= 46 ? KeptKind::Length : KeptKind::Other;
}

} // namespace

// A style from another database cannot be referred to here. The style of the same name in this
// database replaces it, or the database's current text style when there is none or no style was
// set.
void MText::onAppended()
{
    Entity::onAppended();
    if (m_style.isNull() || m_style.database() != database()) {
        const auto* foreign = cast<SymbolTableRecord>(m_style.object());
        ObjectId byName = foreign ? database()->findTextStyle(foreign->name()) : ObjectId();
        m_style = byName.isNull() ? database()->textstyle() : byName;
    }
}

// The angle is not stored; it is read from the direction vector and setRotation writes it back
// there, so the two cannot disagree.
double MText::rotation() const
{
    return internal::angleInPlane(m_direction, m_normal);
}

void MText::setRotation(double angle)
{
    assertWriteEnabled();
    m_direction = internal::directionInPlane(angle, m_normal);
}

tvx::Status MText::subTransformBy(const geom::Matrix3d& m)
{
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "a text cannot be scaled non-uniformly");
    assertWriteEnabled();
    double scale = internal::uniformScale(m);
    m_location.transformBy(m);
    // Made unit length again, because boundingPoints multiplies it by widths in drawing units.
    m_direction = m_direction.transformedBy(m).normal();
    // The old normal is saved because the kept groups below are converted using both the old and
    // the new one.
    const geom::Vector3d normal = m_normal;
    m_normal = internal::transformNormal(m, m_normal);
    m_height *= scale;
    m_width *= scale;
    internal::transformKeptGroups(*this, m, mtextKeptKind, normal, m_normal);
    return tvx::success();
}

// Strips the format codes and splits at \P only: "{\H2.5;Room}\PA" gives "Room" and "A". There is
// at least one line, even for empty contents. A backslash at the very end counts as text.
std::vector<std::string> MText::plainLines(const std::string& contents)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '{' || c == '}')
            continue;
        if (c != '\\' || i + 1 >= contents.size()) {
            lines.back() += c;
            continue;
        }
        const char code = contents[++i];
        if (code == 'P') {
            lines.emplace_back();
        } else if (code == '~') {
            lines.back() += ' ';
        } else if (code == '\\' || code == '{' || code == '}') {
            lines.back() += code;
        } else if (std::string_view("LlOoKk").find(code) != std::string_view::npos) {
            // underline, overline and strike-through switches: nothing to show
        } else {
            // A code with a value up to ';' (\H2.5; \fArial|b0; \C1; \A1; ...).
            const std::size_t end = contents.find(';', i);
            // A value that is never closed takes up the rest of the contents, so reading stops
            // with the lines found so far.
            if (end == std::string::npos)
                break;
            i = end;
        }
    }
    return lines;
}

// The first line counts with the text height and each further one with a line pitch, so a single
// line gives exactly m_height. Only \P breaks are counted.
double MText::actualHeight() const
{
    const auto lines = static_cast<double>(plainLines(m_contents).size());
    return m_height * (1.0 + kLinePitch * m_lineSpacing * (lines - 1.0));
}

std::array<geom::Point3d, 4> MText::boundingPoints() const
{
    // Without font metrics: each character as wide as the height.
    std::size_t longest = 0;
    for (const std::string& line : plainLines(m_contents))
        longest = std::max(longest, line.size());
    double width = m_width > 0.0 ? m_width : m_height * static_cast<double>(longest);
    double height = actualHeight();
    // Attachments run row by row, three to a row from the top left. Attachment 5 gives a = 4,
    // column 1 and row 1, so the location lies half a width and half a height in, at the centre.
    int a = static_cast<int>(m_attachment) - 1;
    double dx = (a % 3) * width / 2.0;
    double dy = (a / 3) * height / 2.0;
    geom::Vector3d x = m_direction;
    geom::Vector3d y = m_normal.crossProduct(x);
    geom::Point3d topLeft = m_location - x * dx + y * dy;
    // The order is top left, top right, bottom left, bottom right, which does not run around the
    // outline.
    return {topLeft, topLeft + x * width, topLeft - y * height, topLeft + x * width - y * height};
}

tvx::Result<geom::Extents3d> MText::getGeomExtents() const
{
    if (m_contents.empty())
        return dbError(ErrorStatus::NullExtents, "empty text");
    geom::Extents3d e;
    for (const geom::Point3d& p : boundingPoints())
        e.addPoint(p);
    return e;
}

// Cuts the contents into pieces of uniform format, in reading order: "a\Lb\lc" gives "a", "b" and
// "c". Unlike plainLines, it also cuts at braces and format codes and keeps the text of stacked
// fractions.
std::vector<std::string> MText::explodeFragments() const
{
    std::vector<std::string> fragments;
    std::string run;
    // Empty runs are dropped, so adjacent codes leave no empty fragments. The clear is needed
    // because a moved-from string has no specified content.
    const auto endRun = [&] {
        if (!run.empty())
            fragments.push_back(std::move(run));
        run.clear();
    };
    const std::string& s = m_contents;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '{' || c == '}') {
            endRun();
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            run += c;
            continue;
        }
        const char code = s[++i];
        switch (code) {
        case '\\':
        case '{':
        case '}':
            run += code;
            break;
        case '~':
            run += ' ';
            break;
        case 'P':
        case 'X':
            endRun();
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            endRun();
            break;
        case 'S': {
            // A stacked fraction is text of its own run: "1#2" without the stacking marks.
            endRun();
            const std::size_t end = s.find(';', i + 1);
            const std::size_t stop = end == std::string::npos ? s.size() : end;
            // Both marks become a slash, so "\S1#2;" yields the fragment "1/2".
            for (std::size_t k = i + 1; k < stop; ++k)
                run += s[k] == '^' || s[k] == '#' ? '/' : s[k];
            endRun();
            // Without a closing ';' the rest of the contents belongs to the fraction, and this
            // index ends the outer loop.
            i = end == std::string::npos ? s.size() : end;
            break;
        }
        case 'A':
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'H':
        case 'Q':
        case 'T':
        case 'W':
        case 'p': {
            // A format with a value up to ";".
            endRun();
            const std::size_t end = s.find(';', i + 1);
            i = end == std::string::npos ? s.size() : end;
            break;
        }
        // An unknown code stays in the text with its backslash, so nothing is lost from it.
        default:
            run += '\\';
            run += code;
            break;
        }
    }
    // The last run has no code after it to end it.
    endRun();
    return fragments;
}

} // namespace host::db
