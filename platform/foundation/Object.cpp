/*
 * The root object answers no to every selector.
 */
#include "platform/foundation/Object.h"

namespace foundation {

bool Object::respondsToSelector(std::string_view) const
{
    return false;
}

} // namespace foundation
