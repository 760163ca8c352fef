// ModuleConnServices: the connection engine's services as the plantools module provides them.
#pragma once

#include "plantools/connect/fittings/FittingsServices.h"

// The module's settings store, translation, data folder and active trade, with the fittings'
// connector boxes and manifolds, the installation type chosen on the desktop and the drafting
// tools' isometric blocks. Framework connected objects keep the engine's default until they are
// part of the drawing database.
class ModuleConnServices : public FittingsServices {
public:
    TARVEXVARS* settings() override;
    std::string activeTradeAbbreviation() override;
    std::string selectedInstallationTypeKey() override;
    std::string translate(const std::string& text) override;
    std::string dataFolder() override;
    void showMessageBox(const std::string& text, int icon) override;
    std::optional<std::vector<FrameworkConnection>>
    frameworkConnections(host::db::ObjectId id) override;
    bool isIso45Block(host::db::ObjectId blockId) override;
    int transformToIso(host::db::ObjectId& blockId) override;
};
