// ModuleConnServices: the connection engine's services as the plantools module provides them.
#pragma once

#include "plantools/connect/fittings/FittingsServices.h"

// The module's settings store, translation, data folder and active trade, with the fittings'
// connector boxes and manifolds. Framework connected objects and the drafting tools' isometric
// blocks keep the engine's defaults until those tools are part of the module.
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
};
