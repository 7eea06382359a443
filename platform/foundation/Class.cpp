/*
 * Subclass tests walk the superclass chain comparing class objects by address, and createInstance
 * calls the stored factory, giving nullptr when a class has none.
 */
#include "platform/foundation/Class.h"

namespace foundation {

Class::Class(std::string name, const Class* superclass, Factory factory)
    : name_(std::move(name)), superclass_(superclass), factory_(factory)
{
}

bool Class::isSubclassOfClass(const Class& other) const
{
    for (const Class* cls = this; cls != nullptr; cls = cls->superclass_) {
        if (cls == &other)
            return true;
    }
    return false;
}

std::shared_ptr<Object> Class::createInstance() const
{
    return factory_ ? factory_() : nullptr;
}

} // namespace foundation
