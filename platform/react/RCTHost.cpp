/*
 * Runs the host's start and reload path. A process-wide system command feeds React Native's reload
 * broadcast, and start() registers the host as a listener. Both paths end in startInstance, which
 * settles the bundle URL and starts a fresh instance.
 */
#include "platform/react/RCTHost.h"

#include "platform/uikit/SystemCommands.h"

namespace react {
namespace {

void addReloadSystemCommandOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        uikit::SystemCommands::shared().add("reload", [](std::string_view arguments) -> foundation::Expected<void> {
            // Any argument text rejects the command without triggering a reload.
            if (!arguments.empty())
                return foundation::makeError("reload takes no arguments");
            RCTTriggerReloadCommandListeners("system reload command");
            return {};
        });
    });
}

} // namespace

RCTHost::RCTHost(std::weak_ptr<RCTTurboModuleManagerDelegate> delegate) : delegate_(std::move(delegate))
{
    addReloadSystemCommandOnce();
}

void RCTHost::setBundleURLProvider(BundleURLProvider provider)
{
    std::lock_guard lock(mutex_);
    bundleURLProvider_ = std::move(provider);
}

void RCTHost::start()
{
    // shared_from_this() needs the host to be owned by a shared_ptr already.
    RCTRegisterReloadCommandListener(std::static_pointer_cast<RCTHost>(shared_from_this()));
    startInstance();
}

void RCTHost::didReceiveReloadCommand()
{
    startInstance();
}

std::optional<foundation::URL> RCTHost::bundleURL() const
{
    std::lock_guard lock(mutex_);
    return bundleURL_;
}

std::shared_ptr<RCTInstance> RCTHost::instance() const
{
    std::lock_guard lock(mutex_);
    return instance_;
}

void RCTHost::startInstance()
{
    // One start or reload at a time: each asks for the URL, then builds and loads its instance.
    std::lock_guard serial(startMutex_);
    BundleURLProvider provider;
    {
        std::lock_guard lock(mutex_);
        provider = bundleURLProvider_;
    }
    // The provider is called outside mutex_, so it can call bundleURL() or setBundleURLProvider()
    // without deadlocking.
    auto answer = provider ? provider() : std::nullopt;

    auto instance = std::make_shared<RCTInstance>(delegate_);
    std::optional<foundation::URL> url;
    {
        std::lock_guard lock(mutex_);
        // With current URL A, an answer B replaces it, while nullopt or A keeps A.
        if (answer && answer != bundleURL_)
            bundleURL_ = std::move(answer);
        url = bundleURL_;
        // Published before loading, so instance() returns the new instance while its bundle loads.
        instance_ = instance;
    }
    instance->start([&url] { return RCTJavaScriptLoader::loadBundleAtURL(url); });
}

} // namespace react
