// Tolerances for comparing points and vectors, with one process-wide default.
#pragma once

namespace host::geom {

// Two points are equal when their distance is at most equalPoint; two vectors when the
// length of their difference is at most equalVector (used for unit-vector tests too).
class Tol {
public:
    Tol() = default;
    Tol(double equalPoint, double equalVector)
        : m_equalPoint(equalPoint), m_equalVector(equalVector)
    {
    }

    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    void setEqualPoint(double value) { m_equalPoint = value; }
    void setEqualVector(double value) { m_equalVector = value; }

    // The default every comparison uses when none is passed; callers may change it.
    static Tol& global();

private:
    double m_equalPoint = 1e-10;
    double m_equalVector = 1e-10;
};

} // namespace host::geom
