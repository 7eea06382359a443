#include "platform/foundation/Sandbox.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MessageText.h"
#include "platform/foundation/StandardInstances.h"

#include <system_error>

namespace foundation {
namespace {

// Set before the application starts and between test cases, never while other threads read it
// (see Sandbox.h), so it needs no lock.
SandboxPaths& sandboxPaths()
{
    // Never destroyed: the standard instances may be asked for while the process exits.
    static SandboxPaths* const paths = new SandboxPaths();
    return *paths;
}

void createFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        NSLog("Sandbox: cannot create " + escapeForMessage(folder.native()) + ": " + error.message());
}

} // namespace

void Sandbox::set(SandboxPaths paths)
{
    sandboxPaths() = std::move(paths);
    const auto& container = sandboxPaths().container;
    if (!container.empty()) {
        createFolder(container / "Documents");
        createFolder(container / "Library" / "Preferences");
    }
    detail::resetStandardUserDefaults();
    detail::resetMainBundle();
}

const SandboxPaths& Sandbox::current()
{
    return sandboxPaths();
}

std::filesystem::path NSHomeDirectory()
{
    return Sandbox::current().container;
}

} // namespace foundation
