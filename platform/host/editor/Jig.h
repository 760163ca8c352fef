// Jigs and dragging: an entity follows the cursor positions a script gives ("#drag x,y") until
// an answer commits it, as the host's jigs and drag functions do.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Point3d.h"

#include <optional>
#include <string>

namespace host::db {
class Entity;
}

namespace host::editor {

class Jig {
public:
    enum DragStatus : int {
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
        kKW1 = 1,
        kKW2,
        kKW3,
        kKW4,
        kKW5,
        kKW6,
        kKW7,
        kKW8,
        kKW9,
    };

    virtual ~Jig() = default;

    // Runs the drag: the sampler is called for each cursor position and for the final answer;
    // update follows each sample the sampler took. Returns kNormal when a point (or value)
    // committed, kNull on Enter, kKWn for the n-th keyword, kCancel when cancelled.
    DragStatus drag();

    // For the sampler: the next position or answer.
    DragStatus acquirePoint(host::geom::Point3d& point);
    DragStatus acquirePoint(host::geom::Point3d& point, const host::geom::Point3d& base);
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const host::geom::Point3d& base);
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const host::geom::Point3d& base);

    void setDispPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    const std::string& dispPrompt() const { return m_prompt; }
    void setKeywordList(std::string keywords) { m_keywords = std::move(keywords); }
    // Input restrictions as acedInitGet takes them (kNoNull, kNoZero, kNoNegative...).
    void setUserInputControls(int bits) { m_controls = bits; }

    // Adds the jig's entity to model space of the current drawing; null on failure.
    host::db::ObjectId append();

    // How many cursor positions the jig followed in the last drag (the preview's frames).
    int samplesFollowed() const { return m_samples; }

protected:
    virtual DragStatus sampler() = 0;
    virtual bool update() = 0;
    virtual host::db::Entity* entity() const = 0;

private:
    DragStatus acquire(const std::optional<host::geom::Point3d>& base, int kind,
                       host::geom::Point3d* point, double* value);

    std::string m_prompt;
    std::string m_keywords;
    int m_controls = 0;
    int m_samples = 0;
    bool m_lastWasSample = false;
};

// Drags a selection set: scnf gets each cursor position and fills the matrix it would move the
// objects by (the objects are not moved); the final point comes back in result. A keyword of the
// list acedInitGet gave ends the drag with RTKWORD (acedGetInput reads it).
int acedDragGen(const ads_name ss, const char* prompt, int cursor,
                int (*scnf)(ads_point pt, ads_matrix mt), ads_point result);

} // namespace host::editor
