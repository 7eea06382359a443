#pragma once

#include "platform/foundation/Object.h"

namespace uikit {

// Base of the application delegate and of the module framework's subscribers.
class UIResponder : public foundation::Object {};

} // namespace uikit
