/*
 * Declares the module registered as NativeStoreReview, with isAvailable and requestReview in its
 * first list and its last list empty.
 */
#pragma once

// The store review package.

#include "platform/modules/Module.h"

namespace packages {

class StoreReviewModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "StoreReviewModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeStoreReview", {"isAvailable", "requestReview"}, {}};
    }
};

} // namespace packages
