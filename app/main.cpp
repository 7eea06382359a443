#include "app/AppDelegate.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/uikit/UIApplication.h"

int main(int argc, char* argv[])
{
    // The delegate's class name comes from the class itself, so a rename cannot leave a stale literal.
    std::string delegateClassName = foundation::NSStringFromClass(app::AppDelegate::classObject());
    uikit::UIApplicationMain(argc, argv, std::nullopt, std::move(delegateClassName));
    return 0;
}
