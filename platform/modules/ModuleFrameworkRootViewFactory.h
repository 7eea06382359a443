#pragma once

// The module framework's root view factory. Its bundle URL is the first answer of the framework's
// react-delegate handlers, else the configuration's block. Each root view it creates is offered to
// the subscribers that implement the root-view hook. Main thread.

#include "platform/react/RCTRootViewFactory.h"

namespace modules {

class ModuleFrameworkRootViewFactory : public react::RCTRootViewFactory {
public:
    using react::RCTRootViewFactory::RCTRootViewFactory;

    std::optional<foundation::URL> bundleURL() override;

protected:
    void didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView) override;
};

} // namespace modules
