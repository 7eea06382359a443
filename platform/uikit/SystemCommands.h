#pragma once

// The simulated system's commands on standard input, one a line ("quit", "reload", "open URL",
// ...). Each runs on the main thread with the rest of its line. Platform layers add theirs while
// the application starts; lines are dispatched on the main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uikit {

inline constexpr std::size_t kMaxCommandLineLength = 4096;

class SystemCommands {
public:
    // A handler that cannot act on its arguments answers an error that says why.
    using Handler = std::function<foundation::Expected<void>(std::string_view arguments)>;

    static SystemCommands& shared();

    // A later handler of the same name replaces the earlier one.
    void add(std::string name, Handler handler);
    // Runs the command of one line (without its line break). An empty, overlong or malformed line
    // (control bytes, invalid UTF-8) or an unknown command is an error, and nothing runs.
    foundation::Expected<void> dispatch(std::string_view line) const;

private:
    std::vector<std::pair<std::string, Handler>> handlers_;
};

// The arguments of "open URL": one URL.
foundation::Expected<foundation::URL> parseOpenArguments(std::string_view arguments);

// The arguments of "activity TYPE [URL]". type views into the arguments.
struct ActivityArguments {
    std::string_view type;
    std::optional<foundation::URL> webpageURL;
};
foundation::Expected<ActivityArguments> parseActivityArguments(std::string_view arguments);

} // namespace uikit
