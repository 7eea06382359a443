/*
 * Defines the base subscriber's class object once, with no superclass and no factory.
 */
#include "platform/modules/ApplicationDelegateSubscriber.h"

#include "platform/foundation/Class.h"

namespace modules {

const foundation::Class& ApplicationDelegateSubscriber::classObject()
{
    static const foundation::Class cls("ApplicationDelegateSubscriber", nullptr);
    return cls;
}

} // namespace modules
