#pragma once

// The web-view package's native module. The app reaches it through its module provider table, not
// React Native's module table: it declares RCTTurboModule, so React Native sets up a module of
// this class and asks that module for its TurboModule. Found by its class name,
// "EmbeddedWebViewModule", which is also its module name.

#include "platform/foundation/Class.h"
#include "platform/react/RCTTurboModule.h"

namespace packages {

class EmbeddedWebViewModule : public foundation::Object, public react::RCTTurboModule {
public:
    static const foundation::Class& classObject();

    bool respondsToSelector(std::string_view selector) const override;
    std::shared_ptr<react::TurboModule> getTurboModule(const react::ObjCTurboModuleInitParams& params) override;
    const foundation::Class& moduleClass() const override { return classObject(); }
};

} // namespace packages
