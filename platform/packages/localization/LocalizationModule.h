/*
 * Declares a final module named NativeLocalization listing locales and calendars, each with a
 * matching change event, onLocalesChange and onCalendarsChange.
 */
#pragma once

// The localisation package: locales and calendars.

#include "platform/modules/Module.h"

namespace packages {

class LocalizationModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "LocalizationModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeLocalization", {"locales", "calendars"}, {"onLocalesChange", "onCalendarsChange"}};
    }
};

} // namespace packages
