// Linetype dash patterns.
#include "platform/host/db/LinetypeTableRecord.h"

#include <cmath>

namespace host::db {

void LinetypeTableRecord::setDashes(std::vector<LinetypeDash> dashes)
{
    assertWriteEnabled();
    m_dashes = std::move(dashes);
}

double LinetypeTableRecord::patternLength() const
{
    double sum = 0.0;
    // Gaps are stored negative, so a plain sum would cancel them out: dashes 0.5, -0.25 and 0 give
    // 0.75.
    for (const LinetypeDash& d : m_dashes)
        sum += std::fabs(d.length);
    return sum;
}

} // namespace host::db
