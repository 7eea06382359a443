#pragma once

// A class object: a name, a superclass and a way to create an instance with the plain initialiser.
// Class objects live for the whole process (function-local statics) and are compared by address.
// A class with class-level operations of its own is a subclass of Class (its metaclass); callers
// test for those with dynamic_cast.

#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace foundation {

class Class {
public:
    using Factory = std::shared_ptr<Object> (*)();

    Class(std::string name, const Class* superclass, Factory factory = nullptr);
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;
    virtual ~Class() = default;

    const std::string& name() const { return name_; }
    const Class* superclass() const { return superclass_; }

    // True for the class itself and for every class that derives from other.
    bool isSubclassOfClass(const Class& other) const;

    // Allocation followed by the plain initialiser; nullptr for a class that cannot be created
    // (an abstract class or one that only exists for its class-level operations).
    std::shared_ptr<Object> createInstance() const;

private:
    std::string name_;
    const Class* superclass_;
    Factory factory_;
};

// Builds the factory of a class whose plain initialiser is its default constructor.
template <typename T>
std::shared_ptr<Object> makeInstance()
{
    return std::make_shared<T>();
}

} // namespace foundation
