#pragma once

// The root view of a React Native surface: the view the runtime renders a module into. Main
// thread only.

#include "platform/foundation/Dictionary.h"
#include "platform/uikit/UIView.h"

#include <string>

namespace react {

class RCTRootView : public uikit::UIView {
public:
    RCTRootView(std::string moduleName, foundation::DictionaryRef initialProperties)
        : moduleName_(std::move(moduleName)), initialProperties_(std::move(initialProperties)) {}

    const std::string& moduleName() const { return moduleName_; }
    const foundation::DictionaryRef& initialProperties() const { return initialProperties_; }

private:
    std::string moduleName_;
    foundation::DictionaryRef initialProperties_;
};

} // namespace react
