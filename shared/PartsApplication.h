// An application object that runs the parts its module's roof handed over: the command table in a
// command group of its own, the tools' services and desktop, their reactions to host commands, and
// the drawing's settings definitions for every drawing the store meets.
#pragma once

#include "shared/ApplicationParts.h"
#include "shared/CommandRows.h"
#include "shared/ModuleState.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/mfc/CString.h"

#include <utility>

namespace shared {

// Base is the framework's application class the module derives from; it gets the rest of the
// constructor's arguments.
template <class Base> class PartsApplication : public Base {
public:
    template <class... BaseArgs>
    PartsApplication(const ApplicationParts& parts, CommandGroup commandGroup,
                     TARVEXVARS::InitFunc drawingDefinitions, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), m_parts(parts),
          m_commandGroup(std::move(commandGroup)), m_drawingDefinitions(drawingDefinitions)
    {
    }

    int onLoad() override
    {
        this->buildDesktop();
        return 0;
    }

    int onUnload() override
    {
        // The store must not call the drawing definitions once the module's code is gone.
        if (TARVEXVARS* store = settingsStore())
            store->RemoveDwgInitFunc(m_drawingDefinitions);
        this->removeDesktop();
        return 0;
    }

    int registerServices() override
    {
        if (const int base = Base::registerServices(); base != 0)
            return base;
        if (m_parts.registerServices)
            m_parts.registerServices();
        return 0;
    }

    int unRegisterServices() override
    {
        if (m_parts.unregisterServices)
            m_parts.unregisterServices();
        return Base::unRegisterServices();
    }

    void registerCommands() override
    {
        if (host::editor::CommandStack* stack = commandStack())
            m_commandGroup.add(*stack, m_parts.commands);
    }

    void removeCommands() override
    {
        if (host::editor::CommandStack* stack = commandStack())
            m_commandGroup.remove(*stack);
    }

    void buildDesktop() override
    {
        if (m_parts.buildDesktop)
            m_parts.buildDesktop(this->getAppName());
    }

    bool removeDesktop() override
    {
        return m_parts.removeDesktop ? m_parts.removeDesktop(this->getAppName()) : true;
    }

    void defineVariables2(TARVEXVARS* store) override
    {
        // The store runs the drawing definitions for the current drawing now and for every
        // drawing it meets later, until the module unloads.
        if (store)
            store->AddDwgInitFunc(m_drawingDefinitions);
    }

    void onCommandWillStart(const CString& globalName) override
    {
        if (m_parts.commandWillStart)
            m_parts.commandWillStart(globalName);
    }

    void onCommandEnded(const CString& globalName) override
    {
        if (m_parts.commandEnded)
            m_parts.commandEnded(globalName);
    }

private:
    static host::editor::CommandStack* commandStack()
    {
        return static_cast<host::editor::CommandStack*>(
            host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
    }

    ApplicationParts m_parts;
    CommandGroup m_commandGroup;
    TARVEXVARS::InitFunc m_drawingDefinitions;
};

} // namespace shared
