#include "platform/react/RCTDependencyProvider.h"

namespace react {

const RCTStringList& RCTEmptyStringList()
{
    // One object for every empty answer, never destroyed.
    static const RCTStringList* const empty = new RCTStringList();
    return *empty;
}

} // namespace react
