/*
 * Starts one JavaScript instance over its own module registry. Eager modules come first, then
 * main-queue modules when the flag is on, then the bundle load. The outcome goes to the JavaScript
 * output, and on success the linking module is subscribed to "url".
 */
#include "platform/react/RCTInstance.h"

#include "platform/foundation/MainQueue.h"
#include "platform/react/JavaScriptOutput.h"
#include "platform/react/RCTFeatureFlags.h"
#include "platform/react/RCTLinkingManager.h"
#include "platform/react/RCTModuleClasses.h"

#include <future>

namespace react {

// delegate_ is declared before moduleRegistry_, so it copies delegate before the registry's
// initialiser moves it away; reordering the members would leave delegate_ empty.
RCTInstance::RCTInstance(std::weak_ptr<RCTTurboModuleManagerDelegate> delegate)
    : delegate_(delegate), moduleRegistry_(std::make_shared<RCTTurboModuleManager>(std::move(delegate)))
{
}

void RCTInstance::start(const SourceLoader& loadSource)
{
    for (const auto& name : RCTEagerModuleNames())
        moduleRegistry_->moduleForName(name);
    if (ReactNativeFeatureFlags::enableMainQueueModulesOnIOS())
        setUpMainQueueModules();

    auto source = loadSource();
    if (source) {
        JavaScriptOutput::shared().emit("bundle-loaded", {{"url", source->url.absoluteString()}, {"bytes", source->length}});
        // The app's JavaScript listens for opened links as soon as it runs (Linking.addEventListener).
        if (auto linking = std::dynamic_pointer_cast<RCTEventEmitter>(moduleRegistry_->moduleForName(kLinkingModuleName)))
            linking->addListener("url");
    } else
        JavaScriptOutput::shared().emit("bundle-load-failed", {{"error", source.error().message}});
}

void RCTInstance::setUpMainQueueModules()
{
    auto delegate = delegate_.lock();
    const RCTStringList names = delegate ? delegate->unstableModulesRequiringMainQueueSetup() : RCTStringList{};
    // The lambda owns copies of the names and of the registry pointer, so it stays valid when
    // queued to another thread.
    auto setUp = [registry = moduleRegistry_, names] {
        for (const auto& name : names)
            registry->moduleForName(name);
    };
    auto& mainQueue = foundation::MainQueue::main();
    // Runs inline on the main thread, where waiting for the main queue would never finish.
    if (mainQueue.isMainThread()) {
        setUp();
        return;
    }
    // The bundle load waits for the set-up; the main loop must be running to do it.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    mainQueue.async([setUp, done] {
        setUp();
        done->set_value();
    });
    finished.wait();
}

} // namespace react
