#pragma once

// A react-delegate handler: a package's chance to take over the runtime's bundle URL (and, on the
// platform, its root view and root view controller). The framework keeps one process-wide list,
// filled at class loading from the manifest and then only read. This app registers none.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/modules/ModulesProviderBase.h"

#include <memory>
#include <optional>
#include <vector>

namespace modules {

class ReactDelegateHandler : public foundation::Object {
public:
    static const foundation::Class& classObject();

    // nullopt leaves the question to the next handler, and finally to the factory delegate.
    virtual std::optional<foundation::URL> bundleURL() { return std::nullopt; }
};

using ReactDelegateHandlers = std::vector<std::shared_ptr<ReactDelegateHandler>>;

// Creates one instance of each entry's handler class and appends it, in entry order (the framework
// has no package priorities of its own to apply). Entries whose class is not a handler are skipped.
void registerReactDelegateHandlers(const std::vector<ReactDelegateHandlerEntry>& entries);
// A snapshot of the list.
std::shared_ptr<const ReactDelegateHandlers> reactDelegateHandlers();

} // namespace modules
