// Article lists, project heads and the shape rules of the panelling records.
#include "bathsuite/outputs/PanellingRecords.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <cstdio>

namespace bathsuite::outputs {

CArticle& ArticleListBuilder::append()
{
    owned.push_back(std::make_unique<CArticle>());
    list->AddTail(owned.back().get());
    return *owned.back();
}

CProjectInfo makeProjectInfo(const CString& number, const CString& text1, const CString& text2,
                             const std::tm& date)
{
    CProjectInfo info;
    info.number = number.IsEmpty() ? CString(" ") : number;
    CString text;
    text.Format("%s - %s", text1.GetString(), text2.GetString());
    info.text = text.IsEmpty() ? CString(" ") : text;
    info.date.Format("%02d.%02d.%02d", date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
    return info;
}

CProjectInfo makeProjectInfo()
{
    CString number;
    CString text1;
    CString text2;
    if (TARVEXVARS* store = app::vars()) {
        number = store->getString("PR_NR", app::kSaveAnyLevel);
        text1 = store->getString("PR_1", app::kSaveAnyLevel);
        text2 = store->getString("PR_2", app::kSaveAnyLevel);
    }
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    gmtime_r(&now, &date);
    return makeProjectInfo(number, text1, text2, date);
}

tFlaechenStueck::tFlaechenStueck(int form_, unsigned width_, unsigned height_, unsigned a_,
                                 unsigned b_, unsigned c_, unsigned d_)
    : width(width_), height(height_), form(form_)
{
    switch (form) {
    case 1:
    case 4:
        a = a_;
        break;
    case 2:
        a = a_;
        b = b_;
        c = c_;
        break;
    case 3:
        a = a_;
        b = b_;
        c = c_;
        d = d_;
        break;
    default:
        break;
    }
}

double heightAtSupport(const tFlaechenStueck& piece, int i)
{
    const double h = piece.height;
    if (piece.form == 0 || piece.supports.empty())
        return piece.form >= 0 && piece.form <= 4 ? h : -1.0;
    const double w = piece.width;
    double x = 0.0;
    if (i > 0)
        x = i <= static_cast<int>(piece.supports.size())
                ? piece.supports[static_cast<std::size_t>(i - 1)]
                : w;
    const double a = piece.a;
    const double b = piece.b;
    const double c = piece.c;
    const double d = piece.d;
    // A slope of no width has no height of its own: the outline is at its peak there.
    auto slope = [](double from, double to, double along, double over) {
        return over == 0.0 ? to : from + along * (to - from) / over;
    };
    switch (piece.form) {
    case 1:
        return slope(a, h, x, w);
    case 4:
        return slope(h, a, x, w);
    case 2:
        return x <= c ? slope(a, h, x, c) : slope(h, b, x - c, w - c);
    case 3:
        if (x <= c)
            return slope(a, h, x, c);
        if (x < w - d)
            return h;
        return slope(h, b, x - (w - d), d);
    default:
        return -1.0;
    }
}

double areaOf(const tFlaechenStueck& piece)
{
    const double w = piece.width;
    const double h = piece.height;
    const double a = piece.a;
    const double b = piece.b;
    const double c = piece.c;
    const double d = piece.d;
    switch (piece.form) {
    case 0:
        return w * h;
    case 1:
    case 4:
        return w * a + (h - a) * w / 2.0;
    case 2:
        return a * c + (h - a) * c / 2.0 + b * (w - c) + (h - b) * (w - c) / 2.0;
    case 3:
        return w * h - (h - a) * c / 2.0 - (h - b) * d / 2.0;
    default:
        return 0.0;
    }
}

int boardWidth(int /*boardType*/)
{
    return app::montaroMode() != 0 ? 1300 : 1000;
}

int boardHeight()
{
    return app::montaroMode() != 0 ? 600 : 1500;
}

} // namespace bathsuite::outputs
