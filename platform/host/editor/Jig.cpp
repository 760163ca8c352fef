// Jigs and dragging driven by the command line's cursor samples and answers.
#include "platform/host/editor/Jig.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"
#include "platform/host/editor/internal/Text.h"

#include <cctype>
#include <cmath>

namespace host::editor {

using host::geom::Point3d;

namespace {

// Runs drags from command line tokens instead of a live cursor. Jig::drag loops over the
// subclass's sampler, which gets its token through one of the acquire calls; the token's sample
// flag, kept in m_lastWasSample, decides whether the loop goes on or ends. acedDragGen runs a
// similar loop for a selection set, with a callback in place of sampler and update. Both hold a
// SampleScope, which keeps the command line in sample mode until they return.
constexpr double kJigPi = 3.14159265358979323846;

// Sample mode on for the scope of a drag.
class SampleScope {
public:
    // Paired with the destructor so that each way out of a drag, early returns included, switches
    // the mode off again.
    SampleScope() { editor().commandLine().setSampleMode(true); }
    ~SampleScope() { editor().commandLine().setSampleMode(false); }
};

// The number of the keyword an input names in a keyword list, 1-based; 0 when none.
int keywordNumber(const std::string& keywords, const std::string& given)
{
    // A separate editor answers its own prompt from a one-line script, so getKword's matching
    // rules apply without touching the prompt state of the editor in use.
    Editor probe;
    probe.initGet(0, keywords);
    probe.commandLine().appendScript({given}, "keyword");
    auto r = probe.getKword("");
    if (!r.ok())
        return 0;
    // Count position in the local list (or the global one when the keyword came back global).
    int n = 0;
    std::string word;
    using text::upper;
    // The extra round at i == size flushes the last word, which has no blank after it.
    for (size_t i = 0; i <= keywords.size(); ++i) {
        if (i == keywords.size() || std::isspace(static_cast<unsigned char>(keywords[i]))) {
            if (!word.empty()) {
                // The underscore starts the global names, which run parallel to the local ones, so
                // counting restarts: in "Oui Non _Yes No", Yes gives 1 and No gives 2.
                if (word.front() == '_') {
                    word.erase(0, 1);
                    n = 0;
                }
                ++n;
                if (upper(word) == upper(r.value))
                    return n;
            }
            word.clear();
        } else {
            word += keywords[i];
        }
    }
    return 0;
}

} // namespace

// kind selects what is wanted: 0 a point, 1 a distance, 2 an angle in radians. Only the matching
// output is written, and only with kNormal, so callers pass null for the other one.
Jig::DragStatus Jig::acquire(const std::optional<Point3d>& base, int kind, Point3d* point,
                             double* value)
{
    Editor& ed = editor();
    auto token = ed.nextToken(m_prompt);
    if (!token)
        return kCancel;
    // drag() reads this after the sampler returns, to tell a cursor position from the final
    // answer.
    m_lastWasSample = token->sample;
    const std::string text = token->text;
    if (text.find_first_not_of(" \t") == std::string::npos) {
        if (m_controls & kNoNull) {
            ed.commandLine().printLine("A point or value is required.");
            ed.cancel("the script's answer does not fit the prompt");
            return kCancel;
        }
        return kNull;
    }
    std::optional<Point3d> p = Editor::parsePoint(text);
    std::optional<double> number = Editor::parseReal(text);
    if (kind == 0 && p) {
        *point = *p;
        notifyInputPoint(*p, *p, !m_lastWasSample);
        return kNormal;
    }
    // A number is taken before a point, and a point counts only with a base: from base 0,0 the
    // answer 3,4 gives 5.
    if (kind == 1 && (number || (p && base))) {
        *value = number ? *number : p->distanceTo(*base);
        return kNormal;
    }
    // Typed angles are degrees and come back as radians, 90 as about 1.5708. A point gives its
    // direction from the base in the XY plane, between -pi and pi.
    if (kind == 2 && (number || (p && base))) {
        *value = number ? *number * kJigPi / 180.0 : std::atan2(p->y - base->y, p->x - base->x);
        return kNormal;
    }
    // Keywords are tried after points and numbers, and not for samples. A position above 9 has no
    // kKWn value and falls through to the invalid input below.
    if (!m_lastWasSample && !m_keywords.empty())
        if (int n = keywordNumber(m_keywords, text); n > 0 && n <= 9)
            return static_cast<DragStatus>(n);
    ed.commandLine().printLine("Invalid input: \"" + text + "\".");
    ed.cancel("the script's answer does not fit the prompt");
    return kCancel;
}

Jig::DragStatus Jig::acquirePoint(Point3d& point)
{
    return acquire(std::nullopt, 0, &point, nullptr);
}

Jig::DragStatus Jig::acquirePoint(Point3d& point, const Point3d& base)
{
    return acquire(base, 0, &point, nullptr);
}

Jig::DragStatus Jig::acquireDist(double& distance)
{
    return acquire(std::nullopt, 1, nullptr, &distance);
}

Jig::DragStatus Jig::acquireDist(double& distance, const Point3d& base)
{
    return acquire(base, 1, nullptr, &distance);
}

Jig::DragStatus Jig::acquireAngle(double& angle)
{
    return acquire(std::nullopt, 2, nullptr, &angle);
}

Jig::DragStatus Jig::acquireAngle(double& angle, const Point3d& base)
{
    return acquire(base, 2, nullptr, &angle);
}

Jig::DragStatus Jig::drag()
{
    SampleScope samples;
    m_samples = 0;
    for (;;) {
        DragStatus status = sampler();
        // kNoChange skips update but still counts the sample; on the final answer it commits just
        // as kNormal does.
        if (status == kNormal || status == kNoChange) {
            if (status == kNormal)
                update();
            if (m_lastWasSample) {
                ++m_samples;
                continue;
            }
            return kNormal;
        }
        // A sampler may answer kOther for a sample it will not follow; the drag goes on.
        if (m_lastWasSample && status != kCancel) {
            ++m_samples;
            continue;
        }
        return status;
    }
}

host::db::ObjectId Jig::append()
{
    host::db::Database* db = host::db::workingDatabase();
    // This must be a heap object that nothing else deletes, since a unique_ptr takes it below.
    // Without a working drawing the early return leaves it with the jig.
    host::db::Entity* e = entity();
    if (!db || !e)
        return {};
    // The jig hands over its entity: the database owns it from now on.
    auto added = db->appendToModelSpace(std::unique_ptr<host::db::Entity>(e));
    return added ? *added : host::db::ObjectId();
}

// result is written only when RTNORM is returned; a blank answer gives RTNONE, and a cancelled or
// unreadable one RTCAN.
int acedDragGen(const ads_name ss, const char* prompt, int cursor,
                int (*scnf)(ads_point pt, ads_matrix mt), ads_point result)
{
    (void)cursor;
    int length = 0;
    if (acedSSLength(ss, &length) != host::db::RTNORM || !scnf)
        return host::db::RTERROR;
    Editor& ed = editor();
    SampleScope samples;
    for (;;) {
        auto token = ed.nextToken(prompt ? prompt : "");
        if (!token)
            return host::db::RTCAN;
        if (token->text.find_first_not_of(" \t") == std::string::npos) {
            ed.takeKeyword("");
            return host::db::RTNONE;
        }
        auto p = Editor::parsePoint(token->text);
        if (!p && !token->sample && ed.takeKeyword(token->text))
            return static_cast<int>(PromptStatus::Keyword);
        if (!p) {
            ed.commandLine().printLine("Invalid point: \"" + token->text + "\".");
            ed.cancel("the script's answer does not fit the prompt");
            return host::db::RTCAN;
        }
        ads_point pt = {p->x, p->y, p->z};
        // The matrix starts as identity in each round, so nothing carries over from the previous
        // position.
        ads_matrix mt = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        scnf(pt, mt);
        notifyInputPoint(*p, *p, !token->sample);
        if (token->sample)
            continue;
        ed.takeKeyword("");
        // Read from pt after the callback, so a change scnf makes to the point reaches the caller,
        // while LASTPOINT gets the point as parsed.
        result[0] = pt[0];
        result[1] = pt[1];
        result[2] = pt[2];
        ed.sysVars().setInternal("LASTPOINT", *p);
        return host::db::RTNORM;
    }
}

} // namespace host::editor
