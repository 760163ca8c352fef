// Test helper: a prepared scheme drawing of three storeys and (two) strands in which the
// assembly draw data are tried on their own, with a look-up of the drawn lines.
#pragma once

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <gtest/gtest.h>

class AssemblyFixture : public SchemeStoreFixture {
protected:
    void setUpScheme(int trade, int strands = 2)
    {
        m_doc.newScheme(trade);
        for (int i = 0; i < 3; ++i)
            m_doc.insertStorey(i);
        for (int j = 0; j < strands; ++j)
            m_doc.insertStrang(j);
        m_drawing = m_doc.getDrawing();
        ASSERT_NE(m_drawing, nullptr);
        ASSERT_TRUE(m_drawing->prepare());
    }
    // A drawn line from a to b, either way round.
    bool hasLine(const host::geom::Point3d& a, const host::geom::Point3d& b)
    {
        for (const auto& [s, e] : lines())
            if ((s.isEqualTo(a) && e.isEqualTo(b)) || (s.isEqualTo(b) && e.isEqualTo(a)))
                return true;
        return false;
    }

    CSgFiler m_doc;
    CSgDrawing* m_drawing = nullptr;
};
