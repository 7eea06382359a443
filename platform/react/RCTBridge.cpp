/*
 * Builds a bridge over two weakly held delegates. setUp asks the bridge delegate for the bundle
 * URL, then creates and starts an instance with a source loader. Without a live delegate, the
 * loader loads the bundle from the URL directly. Otherwise the delegate's completion must run
 * before its load call returns.
 */
#include "platform/react/RCTBridge.h"

#include "platform/react/RCTInstance.h"

namespace react {

RCTBridge::RCTBridge(std::weak_ptr<RCTBridgeDelegate> delegate, std::weak_ptr<RCTTurboModuleManagerDelegate> moduleDelegate)
    : delegate_(std::move(delegate)), moduleDelegate_(std::move(moduleDelegate))
{
}

void RCTBridge::setUp()
{
    auto delegate = delegate_.lock();
    if (delegate)
        bundleURL_ = delegate->sourceURLForBridge(*this);

    instance_ = std::make_shared<RCTInstance>(moduleDelegate_);
    // The loader captures the local delegate by reference, so it may only run before setUp
    // returns.
    instance_->start([this, &delegate]() -> foundation::Expected<RCTSource> {
        if (!delegate)
            return RCTJavaScriptLoader::loadBundleAtURL(bundleURL_);
        std::optional<foundation::Expected<RCTSource>> result;
        delegate->loadSourceForBridgeOnProgressOnComplete(*this, {}, [&result](foundation::Expected<RCTSource> loaded) {
            result = std::move(loaded);
        });
        // A delegate that completes later, or never, leaves result empty, and loading fails with
        // this error.
        if (!result)
            return foundation::makeError("The bridge delegate finished loading without a result");
        return std::move(*result);
    });
}

} // namespace react
