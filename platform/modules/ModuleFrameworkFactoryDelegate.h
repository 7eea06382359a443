#pragma once

// The module framework's factory delegate. The app's runtime delegate derives from it; the
// framework's factory accepts no other kind.

#include "platform/react/RCTDefaultReactNativeFactoryDelegate.h"

namespace modules {

class ModuleFrameworkFactoryDelegate : public react::RCTDefaultReactNativeFactoryDelegate {};

} // namespace modules
