/*
 * Defines the root class object that each module class names as its superclass.
 */
#include "platform/modules/Module.h"

namespace modules {

const foundation::Class& Module::classObject()
{
    static const foundation::Class cls("Module", nullptr);
    return cls;
}

} // namespace modules
