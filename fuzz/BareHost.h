// The bare host (no modules, nothing printed) for one input of a fuzz target that runs commands,
// taken down whole when the input is done: what the input made is freed within its own run, so
// that the fuzzer sees as many frees as allocations and does not take the run for a leak and
// repeat it, and the next input starts from nothing left by this one.
#pragma once

#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <utility>

namespace fuzz {

class BareHost {
public:
    explicit BareHost(host::app::DocumentManager::Reader reader = nullptr,
                      host::app::DocumentManager::Writer writer = nullptr)
    {
        host::session::HostOptions options;
        options.echo = false;
        host::session::startHost(options, std::move(reader), std::move(writer));
    }
    ~BareHost()
    {
        host::session::stopHost();
        host::editor::editor().reset();
        host::app::eventLoop().reset();
        host::app::uiDriver().reset();
        host::app::application().reset();
    }
    BareHost(const BareHost&) = delete;
    BareHost& operator=(const BareHost&) = delete;
};

} // namespace fuzz
