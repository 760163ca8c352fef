// The parts list of a manifold.
#include "plantools/pipes2d/VerteilerPartsList.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/internal/CodePageText.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pp = plantools::pipes2d;

namespace {

// newPage() pads with blank lines up to this count and then puts the footer, so the footer falls
// on the same line of each page that ends at or before it. It must stay below kPartsListPageLines,
// the limit that need() tests against.
constexpr int kNewPageAt = 62;

// Formats in two passes: the first snprintf only measures, the second writes. The size + 1 lets
// the terminator land on the string's own closing null. Patterns often come from the translation,
// so a translated text must keep the same conversions in the same order and type as its arguments.
template <typename... Args> std::string formatPartsList(const std::string& pattern, Args... args)
{
    const int size = std::snprintf(nullptr, 0, pattern.c_str(), args...);
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern.c_str(), args...);
    return out;
}

// A line break, then `spaces` spaces and `count` times the character.
std::string ruled(std::size_t spaces, std::size_t count, char c)
{
    // A count of 0 gives just a line break and the indent, which newPage() uses to place the page
    // number at column 63.
    std::string text(1, '\n');
    text.append(spaces, ' ');
    text.append(count, c);
    return text;
}

std::string trPartsList(const char* text)
{
    return pp::pipeTranslate(text);
}

// Writes one list per object. Page number and line counter live in the composition, while the
// position number lives here and is not reset by write().
class PartsList {
public:
    PartsList(tVerteilerAufbau& a, std::ostream& out) : m_a(a), m_out(out) {}

    void write()
    {
        m_a.lineCounter = 0;
        m_a.page = 1;
        header();
        manifoldLine();
        const int n = countUsedStutzen(m_a);
        for (int i = 0; i < n; ++i)
            socket(i);
    }

private:
    // Converts to the output code page but counts nothing. Whoever calls this directly must raise
    // lineCounter too, or the page breaks drift.
    void put(const std::string& text) { m_out << pp::internal::toCodePage(text); }
    // Text ending `lines` counted lines.
    void line(const std::string& text, int lines = 1)
    {
        put(text);
        m_a.lineCounter += lines;
    }
    // Keeps a block on one page: call it before the first line of the block with the number of
    // lines the block takes. With the counter at 59, need(4) gives 63 and stays on the page; at 60
    // it gives 64 and starts a new one.
    void need(int lines)
    {
        if (m_a.lineCounter + lines >= kPartsListPageLines)
            newPage();
    }
    void newPage()
    {
        // Each pass raises the counter through line(), so a page left at 58 gets 4 blank lines. At
        // 62 or more the loop adds nothing.
        while (m_a.lineCounter < kNewPageAt)
            line("\n");
        // The footer goes through put() because the counter restarts at 0 right below. It shows
        // the number of the page being closed, so the increment must come after it.
        put(ruled(4, 69, '-'));
        put(ruled(63, 0, ' '));
        put(formatPartsList("Seite: %d", m_a.page));
        put("\n");
        ++m_a.page;
        m_a.lineCounter = 0;
        header();
    }
    void header()
    {
        put(trPartsList("                   Tarvex Desktop Verteiler-Generierung"));
        put("\n");
        put(ruled(5, 69, '-'));
        put(trPartsList("\n     Pos. N Bezeichnung"));
        put("\n");
        // Four line breaks are written but five lines are in use: title, blank line, rule, column
        // heads and the line the output now stands on.
        m_a.lineCounter += 5;
    }
    void manifoldLine()
    {
        need(3);
        if (m_a.kind == 1)
            line(formatPartsList("\n          1 Kompaktverteiler %d/%d", m_a.compactWidth,
                                 m_a.compactHeight));
        else if (m_a.kind == 2)
            line(formatPartsList(
                trPartsList("\n          1 Kompaktverteiler mit Zwischenisolierung %d/%d"),
                m_a.compactWidth, m_a.compactHeight));
        else
            line(formatPartsList(trPartsList("\n          1 Rundrohrverteiler DN%d"), m_a.bodyDn));
        const int n = countUsedStutzen(m_a);
        // The body length is the sum of the first n distances, one for each used socket; without
        // sockets it prints 0 mm.
        double length = 0.0;
        for (int i = 0; i < n; ++i)
            length += m_a.distances[i];
        line(formatPartsList(trPartsList("\n            Länge: %.0f mm"), length));
        line("\n");
    }

    double flangeLength(int dn, int pn)
    {
        tFlanschDaten flange;
        m_a.context.readFlangeData(dn, pn, flange);
        return flange.length;
    }
    void pipeLine(double length, int dn)
    {
        // Takes lengths already reduced by flanges and weld gaps. What is left below 1 mm,
        // negative values included, gets no line, so a block can come out shorter than need()
        // reserved.
        if (length >= 1)
            line(formatPartsList(trPartsList("\n            %.0f mm nahtloses Stahlrohr DN%d"),
                                 length, dn));
    }
    void flangeLine(int dn, int pn)
    {
        line(formatPartsList(trPartsList("\n            1 Vorschweißflansch DN%d, PN%d"), dn, pn));
    }
    void reducerLine(int lower, int upper)
    {
        line(formatPartsList(trPartsList("\n            1 Vorschweißreduzierung DN%d/DN%d"), lower,
                             upper));
    }

    // Lists one socket by walking its segments in order. Segments of other kinds than the three
    // handled here get no line and use no position number.
    void socket(int index)
    {
        const tVerteilerStutzen& s = m_a.sockets[index];
        need(2);
        line(formatPartsList(trPartsList("\n            Stutzenaufbau %s"), s.name.str().c_str()));
        line(ruled(12, 61, '-'));
        StutzenWalker walker(m_a, index);
        tStutzenSegment segment;
        for (;;) {
            // Reset before every call, so no field of the previous segment carries over. After the
            // loop, plainEnd() gets what the walker left in this fresh segment when it reported
            // the end.
            segment = tStutzenSegment{};
            if (!walker.next(segment))
                break;
            if (segment.kind == 1)
                socketPipe(segment);
            else if (segment.kind == 2)
                flangePiece(segment);
            else if (segment.kind >= kBauteilAnschlussLinksSeitlich &&
                     segment.kind <= kBauteilAnschlussRechtsSeitlich) {
                connection(segment);
                // A connection marked as top closes the socket, so no plain end is listed even
                // when a rest height is set.
                if (segment.top)
                    return;
            }
        }
        if (m_a.restHeight > 0)
            plainEnd(segment);
    }

    // One flange and one weld seam come off the pipe: a 200 mm piece with a 45 mm flange and a 3
    // mm gap lists 152 mm of pipe.
    void socketPipe(const tStutzenSegment& s)
    {
        need(4);
        const double f1 = flangeLength(s.lowerDn, s.lowerPn);
        line(formatPartsList(trPartsList("\n     %3d  1 Verteilerstutzen %.0f mm, bestehend aus:"),
                             m_position++, s.length));
        pipeLine(s.length - f1 - m_a.weldGap, s.lowerDn);
        flangeLine(s.lowerDn, s.lowerPn);
        line("\n");
    }
    void plainEnd(const tStutzenSegment& s)
    {
        need(4);
        const double f1 = flangeLength(s.lowerDn, s.lowerPn);
        line(formatPartsList(trPartsList("\n     %3d  1 glattes Rohrende %.0f mm, bestehend aus:"),
                             m_position++, s.length));
        flangeLine(s.lowerDn, s.lowerPn);
        pipeLine(s.length - f1 - m_a.weldGap, s.lowerDn);
        line("\n");
    }
    // With equal diameters the piece is flange, pipe, flange with two seams: 300 mm with 45 mm
    // flanges and 3 mm gaps leaves 204 mm of pipe. With different diameters a reducer and a third
    // seam come off as well: a 100 mm reducer leaves 101 mm, listed in the lower diameter.
    void flangePiece(const tStutzenSegment& s)
    {
        const double f1 = flangeLength(s.lowerDn, s.lowerPn);
        const double f2 = flangeLength(s.upperDn, s.upperPn);
        const double w = m_a.weldGap;
        if (s.lowerDn == s.upperDn) {
            need(5);
            line(formatPartsList(
                trPartsList("\n     %3d  1 Flanschenpaßstück %.0f mm, bestehend aus:"),
                m_position++, s.length));
            flangeLine(s.lowerDn, s.lowerPn);
            pipeLine(s.length - f1 - f2 - 2 * w, s.lowerDn);
        } else {
            need(6);
            tReduzierungDaten reducer;
            m_a.context.readReducerData(s.lowerDn, s.upperDn, reducer);
            line(formatPartsList(
                trPartsList("\n     %3d  1 Flanschenreduzierstück %.0f mm, bestehend aus:"),
                m_position++, s.length));
            flangeLine(s.lowerDn, s.lowerPn);
            pipeLine(s.length - reducer.lengthConcentric - f1 - f2 - 3 * w, s.lowerDn);
            reducerLine(s.lowerDn, s.upperDn);
        }
        flangeLine(s.upperDn, s.upperPn);
        line("\n");
    }
    void connection(const tStutzenSegment& s)
    {
        const double f1 = flangeLength(s.lowerDn, s.lowerPn);
        const double f2 = flangeLength(s.upperDn, s.upperPn);
        const double f3 = flangeLength(s.neighbourDn, s.neighbourPn);
        const double w = m_a.weldGap;
        const double L = s.length, B = s.branchOffset, H = s.horizontalLength;
        tRohrDaten pipe;
        m_a.context.readPipeData(s.lowerDn, pipe);
        tReduzierungDaten reducer;
        const bool hasReducer = m_a.context.readReducerData(s.lowerDn, s.upperDn, reducer) != 0;
        const double R = reducer.lengthConcentric;
        tTStueckDaten tee;
        // The tee is looked up for the larger of the two run diameters, so a reducer sits on the
        // side of the smaller one.
        const bool hasTee =
            m_a.context.readTeeData(std::max(s.lowerDn, s.upperDn), s.neighbourDn, tee) != 0;

        // v is the pipe below the branch, u the pipe above it and o the horizontal pipe, which is
        // printed only for the side version. For L 600, B 300, flanges of 50, gap 3 and t7 80, v
        // and u each start at 244 and end at 164.
        double v = 0.0, u = 0.0, o = 0.0;
        bool teeListed = false;
        if (hasTee) {
            const double t7 = tee.branchDiameter;
            v = B - f1 - 2 * w;
            u = L - B - f2 - 2 * w;
            o = H - tee.branchHeight - f3 - 2 * w;
            const bool fits = v > t7 && u > t7;
            if (v > t7)
                v -= t7;
            if (u > t7)
                u -= t7;
            if (hasReducer) {
                // The reducer and its seam come off the side with the smaller diameter, and the
                // tee is listed only if more than that remains there. With u at 164, R at 100 and
                // a gap of 3, u becomes 61.
                if (s.lowerDn > s.upperDn && u > R + w) {
                    u -= R + w;
                    teeListed = true;
                } else if (s.lowerDn < s.upperDn && v > R + w) {
                    v -= R + w;
                    teeListed = true;
                }
            } else {
                teeListed = fits;
            }
        }
        // Without a listed tee the run is one pipe between the flanges, less the reducer and its
        // seam if there is one. The branch then starts at the pipe's outer wall, so half the outer
        // diameter comes off H.
        if (!teeListed) {
            v = L - f1 - f2 - 2 * w;
            if (hasReducer)
                v -= R + w;
            u = 0.0;
            o = H - f3 - w - pipe.outerDiameter * 0.5;
        }

        const bool back =
            s.kind == kBauteilAnschlussLinksHinten || s.kind == kBauteilAnschlussRechtsHinten;
        const bool whole = v == L;
        // The version at the back reserves one line more than the one at the side, for its long
        // bend.
        need(back ? (whole ? 8 : 10) : (whole ? 7 : 9));
        line(formatPartsList(trPartsList(back ? "\n     %3d  1 Bypaß für 3-Wegeventil, hinten,"
                                              : "\n     %3d  1 Bypaß für 3-Wegeventil, seitlich,"),
                             m_position++));
        line(formatPartsList(trPartsList("\n            Einbaulänge %.0f mm, bestehend aus:\n"), L),
             2);
        flangeLine(s.lowerDn, s.lowerPn);
        pipeLine(v, s.lowerDn);
        if (!whole) {
            if (teeListed)
                put(formatPartsList(trPartsList("\n            1 Vorschweiß-T-Stück DN%d/DN%d"),
                                    s.lowerDn, s.neighbourDn));
            ++m_a.lineCounter;
            pipeLine(u, s.lowerDn);
        }
        if (hasReducer)
            put(formatPartsList(trPartsList("\n            1 Vorschweißreduzierung DN%d/DN%d"),
                                s.lowerDn, s.upperDn));
        ++m_a.lineCounter;
        flangeLine(s.upperDn, s.upperPn);
        if (back) {
            line(formatPartsList(trPartsList("\n            1 Langbogen DN%d"), s.neighbourDn));
            line(formatPartsList(
                trPartsList("\n            1 Anschlussstück 3-Wegeventil DN%d, PN%d"),
                s.neighbourDn, s.neighbourPn));
        } else {
            line(formatPartsList(
                trPartsList(
                    "\n            1 Anschlussstück 3-Wegeventil DN%d, PN%d, Länge: %.0f mm"),
                s.neighbourDn, s.neighbourPn, o));
        }
        line("\n");
    }

    tVerteilerAufbau& m_a;
    std::ostream& m_out;
    // Counts the prefabricated pieces through all sockets; each piece takes the next number in its
    // heading line.
    int m_position = 1;
};

} // namespace

void writeVerteilerPartsList(tVerteilerAufbau& aufbau, std::ostream& out)
{
    PartsList(aufbau, out).write();
}
