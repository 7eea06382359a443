#pragma once

// Native modules as the JavaScript side sees them. A module is a foundation::Object; the object the
// JavaScript side calls is its TurboModule, obtained with "getTurboModule:". An object answers
// "getTurboModule:" when it implements RCTTurboModuleSource and says so in respondsToSelector.
// RCTModuleProvider and RCTTurboModule are the two protocols that declare that operation.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace react {

inline constexpr std::string_view kGetTurboModuleSelector = "getTurboModule:";

// What the JavaScript side holds for a native module.
class TurboModule {
public:
    explicit TurboModule(std::string name) : name_(std::move(name)) {}
    virtual ~TurboModule() = default;
    TurboModule(const TurboModule&) = delete;
    TurboModule& operator=(const TurboModule&) = delete;

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The module init parameters handed to "getTurboModule:".
struct ObjCTurboModuleInitParams {
    std::string moduleName;
    // The module object the TurboModule fronts (the provider itself when it is asked directly).
    std::shared_ptr<foundation::Object> instance;
};

class RCTTurboModuleSource {
public:
    virtual ~RCTTurboModuleSource() = default;
    virtual std::shared_ptr<TurboModule> getTurboModule(const ObjCTurboModuleInitParams& params) = 0;
};

// Protocol RCTModuleProvider.
class RCTModuleProvider : public virtual RCTTurboModuleSource {};

// Protocol RCTTurboModule: a module class that React Native sets up itself before asking it.
class RCTTurboModule : public virtual RCTTurboModuleSource {
public:
    // The object's own class ([self class]), from which React Native sets up a module.
    virtual const foundation::Class& moduleClass() const = 0;
};

} // namespace react
