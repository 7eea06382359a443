#pragma once

// The simulated device's view of this app: its data container (NSHomeDirectory: "Documents/",
// "Library/Preferences/") and its app bundle folder (Info.plist, resources). The program sets both
// once, before the application starts; tests point them at temporary folders between cases. The
// standard user defaults, the default file manager and the main bundle are built from the current
// sandbox on first use after each set().

#include <filesystem>
#include <memory>

namespace foundation {

struct SandboxPaths {
    std::filesystem::path container;
    std::filesystem::path appBundle;
};

class Sandbox {
public:
    // Creates the container's folders when missing. Not for use while other threads use the
    // standard instances.
    static void set(SandboxPaths paths);
    static const SandboxPaths& current();
};

std::filesystem::path NSHomeDirectory();

} // namespace foundation
