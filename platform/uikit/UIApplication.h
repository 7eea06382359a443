#pragma once

// The application object and its main loop. UIApplicationMain is what the process entry point
// hands control to: it reads the simulated device's launch parameters from the command line
// (--help lists them; bad ones exit 2 with a message; a main loop the system refuses what it needs,
// or a reader of the commands, exits 1 with a message), creates the application and its delegate
// from the delegate's class name, sends the launch, and runs the main queue until `quit` on
// standard input, SIGINT, SIGTERM or the end of --run-for. Standard input carries the system's
// events, one command a line.

#include "platform/uikit/SystemCommands.h"
#include "platform/uikit/UIApplicationDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace uikit {

class UIApplication : public UIResponder {
public:
    // The process's application object; present from UIApplicationMain on.
    static UIApplication* sharedApplication();

    const std::shared_ptr<UIApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::shared_ptr<UIApplicationDelegate> delegate_;
};

// principalClassName: nullopt lets the system choose the application class.
int UIApplicationMain(int argc, char* argv[], std::optional<std::string> principalClassName,
                      std::optional<std::string> delegateClassName);

} // namespace uikit
