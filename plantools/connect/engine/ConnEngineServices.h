// ConnEngineServices: what the connection engine asks of the module and the framework.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TARVEXVARS;

// One connection of a framework connected object, as far as the engine reads it.
struct FrameworkConnection {
    host::geom::Point3d position;
    // Calculation type ("UDF", "VL..."), usage ("Eingang", "Ausgang", "SWP"); case-sensitive.
    std::string calculationType;
    std::string usage;
    TvxAnschluss* connection = nullptr;
    // The framework's own verdict whether the connection can be connected.
    bool usable = true;
};

// The module passes its own implementation in; tests pass theirs. Every answer has a safe
// fallback, so an engine without services works on defaults.
class ConnEngineServices {
public:
    virtual ~ConnEngineServices() = default;

    // The settings store; null when there is none.
    virtual TARVEXVARS* settings() = 0;
    // Dictionary abbreviation of the drawing's active trade ("S" sanitary).
    virtual std::string activeTradeAbbreviation() = 0;
    // Key of the installation type selected in the installation-type palette; empty for none.
    virtual std::string selectedInstallationTypeKey() = 0;
    // A user-visible text in the user's language.
    virtual std::string translate(const std::string& text) = 0;
    // The module's shipped data folder.
    virtual std::string dataFolder() = 0;
    // A message box with an icon code (48 exclamation, 16 stop); the text is translated already.
    virtual void showMessageBox(const std::string& text, int icon) = 0;
    // The connections of a framework connected object, in index order; nothing when the id
    // is no connected object.
    virtual std::optional<std::vector<FrameworkConnection>>
    frameworkConnections(host::db::ObjectId id) = 0;

    // The centre a framework connected object reports, or the centre of its area; nothing
    // when it has neither.
    virtual std::optional<host::geom::Point3d> frameworkCentre(host::db::ObjectId /*id*/)
    {
        return std::nullopt;
    }

    // Connector boxes and manifolds, placed by the fittings; without them the engine places
    // none and finds none.
    virtual host::db::ObjectId findConnectorBox(const host::geom::Point3d& /*point*/) { return {}; }
    // The boxes, in drawing order, whose extents may reach into a window; every other block of
    // the drawing lies outside it.
    using BoxLookup =
        std::function<std::vector<host::db::ObjectId>(const host::geom::Extents3d& window)>;
    // How far around a point the box search looks and how near a box must stand: the drawing
    // unit and the fitting scale as the settings give them.
    struct BoxWindow {
        double unit = 1.0;
        double fitScale = 1.0;
    };
    virtual BoxWindow connectorBoxWindow() { return {}; }
    // The same search looking only at the boxes the look-up names instead of the whole drawing,
    // with the window read before (a run reads it once: it draws without changing the
    // settings); services without it search the whole drawing.
    virtual host::db::ObjectId findConnectorBoxAmong(const host::geom::Point3d& point,
                                                     const BoxLookup& /*lookup*/,
                                                     const BoxWindow& /*window*/)
    {
        return findConnectorBox(point);
    }
    virtual host::db::ObjectId insertConnectorBox(const host::geom::Point3d& /*point*/,
                                                  double /*rotation*/, double /*size*/,
                                                  host::db::ObjectId /*layerId*/)
    {
        return {};
    }
    virtual int writeComponentType(host::db::ObjectId /*blockId*/, const std::string& /*type*/)
    {
        return 0;
    }
    virtual bool extendManifold(host::db::ObjectId& /*blockId*/, int /*added*/, bool /*quiet*/)
    {
        return false;
    }
    // The marker circle the fittings draw at a fitting block while their markers are shown, for
    // the tees the engine places; without the fittings the engine draws none.
    virtual void drawFittingMarker(host::db::ObjectId /*blockId*/) {}
    // Isometric 45-degree blocks of the drafting tools: recognised, and made isometric again.
    virtual bool isIso45Block(host::db::ObjectId /*blockId*/) { return false; }
    virtual int transformToIso(host::db::ObjectId& /*blockId*/) { return 0; }
};
