#pragma once

// The module framework's main package: native requests and streamed responses behind the JavaScript fetch interface.

#include "platform/modules/Module.h"

namespace packages {

class FetchModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "FetchModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeFetch",
                {"startRequest", "cancelRequest", "streamResponse", "responseBytes", "responseText"},
                {"responseData", "requestDone", "requestFailed"}};
    }
};

} // namespace packages
