// Test helper: a scheme drawing of one trade from end to end, with blocks made in the drawing,
// and the lines, block references and extended data it leaves in model space.
#pragma once

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/plantools/SchemeGenerator/drawing/IndependentReader.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"
#include "tests/plantools/SchemeGenerator/drawing/SgFrameworkSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class TradeSchemeFixture : public SchemeStoreFixture {
protected:
    struct Segment {
        host::geom::Point3d a;
        host::geom::Point3d b;
        std::string layer;
        host::db::ObjectId id;
    };
    struct Reference {
        host::geom::Point3d at;
        std::string layer;
        host::db::ObjectId id;
    };

    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        defineSchemeFramework();
        setupSchemeDrawing();
    }

    // A symbol block: a box of the half width w and height h above its base point, and the
    // connection attributes given by tag and point.
    void defineSymbol(const std::string& name, double w, double h,
                      std::vector<std::pair<const char*, host::geom::Point3d>> points)
    {
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        const host::geom::Point3d c[4] = {{-w, 0, 0}, {w, 0, 0}, {w, h, 0}, {-w, h, 0}};
        for (int i = 0; i < 4; ++i)
            parts.push_back(std::make_unique<host::db::Line>(c[i], c[(i + 1) % 4]));
        for (const auto& [tag, at] : points)
            parts.push_back(
                std::make_unique<host::db::AttributeDefinition>(at, "", tag, tag, 10.0));
        defineBlock(name, std::move(parts));
    }

    std::vector<Segment> segments()
    {
        std::vector<Segment> out;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                out.push_back({line->start(), line->end(), line->layer(), id});
        return out;
    }
    // The drawn line from a to b (either way) on a layer holding the text; null when none.
    host::db::ObjectId findLine(const host::geom::Point3d& a, const host::geom::Point3d& b,
                                const char* layer)
    {
        for (const Segment& s : segments())
            if (((s.a.isEqualTo(a) && s.b.isEqualTo(b)) ||
                 (s.a.isEqualTo(b) && s.b.isEqualTo(a))) &&
                s.layer.find(layer) != std::string::npos)
                return s.id;
        return {};
    }
    // Drawn lines on a layer holding the text cover the stretch from a to b, but for the gaps
    // of at most 40 that fittings cut into them.
    bool covered(const host::geom::Point3d& a, const host::geom::Point3d& b, const char* layer)
    {
        constexpr double kGap = 40;
        const host::geom::Vector3d d = b - a;
        const double length = d.length();
        double reached = 0;
        bool any = false;
        const std::vector<Segment> all = segments();
        for (bool grew = true; grew && reached < length - 1e-6;) {
            grew = false;
            for (const Segment& s : all) {
                if (s.layer.find(layer) == std::string::npos)
                    continue;
                double t[2];
                bool on = true;
                for (int k = 0; k < 2; ++k) {
                    const host::geom::Point3d& p = k == 0 ? s.a : s.b;
                    t[k] = (p - a).dotProduct(d) / length;
                    on = on && (a + d * (t[k] / length)).distanceTo(p) < 1e-6;
                }
                const double lo = std::min(t[0], t[1]);
                const double hi = std::max(t[0], t[1]);
                if (on && lo <= reached + kGap && hi > reached + 1e-9 && lo < length) {
                    reached = hi;
                    grew = any = true;
                }
            }
        }
        return any && reached >= length - kGap;
    }
    // The line that starts or ends at the point on a layer holding the text; null when none.
    host::db::ObjectId lineAt(const host::geom::Point3d& p, const char* layer)
    {
        for (const Segment& s : segments())
            if ((s.a.isEqualTo(p) || s.b.isEqualTo(p)) && s.layer.find(layer) != std::string::npos)
                return s.id;
        return {};
    }
    std::vector<Reference> blocks(const std::string& name)
    {
        std::vector<Reference> out;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                if (block && block->name() == name)
                    out.push_back({ref->position(), ref->layer(), id});
            }
        return out;
    }
    // The open pipe ends the drawing marked, as "x,y" one after the other. The fittings pass
    // marks its warnings with the same block, on a fitting that it could only set in smaller
    // than its size (its pipes too short): those are fittingWarnings().
    std::string openEnds() { return marks(false); }
    std::string fittingWarnings() { return marks(true); }
    std::string marks(bool onFitting)
    {
        std::vector<host::geom::Point3d> fittings;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                if (block && block->name().rfind("FIT_", 0) == 0)
                    fittings.push_back(ref->position());
            }
        std::vector<host::geom::Point3d> found;
        for (const Reference& r : blocks("Error")) {
            const bool atFitting =
                std::any_of(fittings.begin(), fittings.end(),
                            [&](const host::geom::Point3d& p) { return p.isEqualTo(r.at); });
            if (atFitting == onFitting)
                found.push_back(r.at);
        }
        return pointList(found);
    }
    // Points as "x,y", sorted, one after the other.
    static std::string pointList(std::vector<host::geom::Point3d> points)
    {
        std::vector<std::string> texts;
        for (const host::geom::Point3d& p : points)
            texts.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
        std::sort(texts.begin(), texts.end());
        std::string out;
        for (const std::string& text : texts)
            out += (out.empty() ? "" : " ") + text;
        return out;
    }
    host::db::ResultBuffer xdata(const host::db::ObjectId& id, const char* application)
    {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        return entity ? entity->xData(application) : host::db::ResultBuffer();
    }

    // Saves the drawing and has the independent reader read it and draw it as a picture.
    void checkWithIndependentReader(const char* name)
    {
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                (std::string(name) + ".png"));
        ::checkWithIndependentReader(db(), name, true);
    }

    CSgFiler m_doc;
};
