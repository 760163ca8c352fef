// The records the lists of the wall outputs share: the article list with its project head, and
// the panelling list with its surfaces, boards and parts, their shape rules and the board format.
#pragma once

#include "platform/basekit/CStList.h"
#include "platform/mfc/CString.h"

#include <ctime>
#include <memory>
#include <vector>

namespace bathsuite::outputs {

// An article list being built: the list hands the articles to an exporter in order, the owner
// frees them after the export.
struct ArticleListBuilder {
    std::unique_ptr<CStList> list = std::make_unique<CStList>(10);
    std::vector<std::unique_ptr<CArticle>> owned;
    // A new article appended to the list and kept.
    CArticle& append();
};

// The project head of an export: PR_NR, "PR_1 - PR_2" and the date as day.month.year (four
// digits); an empty number or text becomes one blank.
CProjectInfo makeProjectInfo(const CString& number, const CString& text1, const CString& text2,
                             const std::tm& date);
// The same from the settings and today's date (UTC).
CProjectInfo makeProjectInfo();

// One rectangle on a board or on a surface (mm; "top" is the lower y on a surface).
struct tRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// One surface to clad, in its own plane: x along the bottom edge from the left end, y upwards.
struct tFlaechenStueck {
    std::vector<int> supports; // x of the profiles behind it: joints fall only there
    CString name;
    unsigned width = 0;
    unsigned height = 0;
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    int form = 0; // 0 rectangle, 1 rising, 2 peak, 3 flat middle, 4 falling
    int index = 0;

    tFlaechenStueck() = default;
    // The values a form does not use are kept 0.
    tFlaechenStueck(int form, unsigned width, unsigned height, unsigned a = 0, unsigned b = 0,
                    unsigned c = 0, unsigned d = 0);
};

// One part cut from a board.
struct tPlatte {
    int piece = 0;
    int column = 0;
    tRect onBoard;
    int width = 0;
    int height = 0;
    tRect onSurface;
};

// One board bought; without parts it is counted but not laid out.
struct tGrundPlatte {
    std::vector<tPlatte> parts;
};

struct tBeplankungsliste {
    std::vector<tFlaechenStueck> pieces;
    std::vector<tGrundPlatte> boards;
    std::vector<CString> lines;
};

// The height of the top edge at the i-th of the x positions 0, supports..., width; -1 for an
// unknown form.
double heightAtSupport(const tFlaechenStueck& piece, int i);
// The area of the outline (mm²); 0 for an unknown form.
double areaOf(const tFlaechenStueck& piece);

// The board format: 1000 x 1500, or 1300 x 600 in the Montaro edition. The board type selects
// names only.
int boardWidth(int boardType);
int boardHeight();

} // namespace bathsuite::outputs
