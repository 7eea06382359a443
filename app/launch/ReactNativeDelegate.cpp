#include "app/launch/ReactNativeDelegate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/react/RCTBridge.h"

#include <filesystem>
#include <optional>
#include <string>

namespace app {

namespace {

void scheduleStabilityReset()
{
    // Never cancelled: each choice gets its own reset, which runs once if the process lives on.
    foundation::MainQueue::main().after(kStabilityDelay, [] {
        (void)foundation::UserDefaults::standardUserDefaults().setIntegerForKey(0, kCrashCounterKey);
        foundation::NSLog("[OTA] App stable \u2014 crash counter reset");
    });
}

// The downloaded bundle's URL and path derive from the documents folder alone. Each thread that
// asks keeps them while that folder stays the same, so a selection costs its system calls only.
struct DownloadedBundle {
    foundation::URL documents;
    foundation::URL bundle;
    std::filesystem::path bundlePath;
};

const DownloadedBundle& downloadedBundleIn(const foundation::URL& documents)
{
    thread_local std::optional<DownloadedBundle> cached;
    if (!cached || cached->documents != documents) {
        auto bundle = documents.URLByAppendingPathComponent(kDownloadedBundlePath);
        auto bundlePath = bundle.path();
        cached = DownloadedBundle{documents, std::move(bundle), std::move(bundlePath)};
    }
    return *cached;
}

ReactNativeDelegate::BundleLocation embeddedBundle()
{
    return foundation::Bundle::mainBundle().URLForResourceWithExtension("main", "jsbundle");
}

} // namespace

ReactNativeDelegate::BundleLocation ReactNativeDelegate::bundleURL()
{
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    auto& fileManager = foundation::FileManager::defaultManager();
    const std::int64_t crashes = defaults.integerForKey(kCrashCounterKey);

    const auto documents = fileManager.URLsForDirectoryInDomains(foundation::SearchPathDirectory::Document,
                                                                 foundation::SearchPathDomainMask::User);
    if (documents.empty())
        return embeddedBundle();
    const foundation::URL& documentsURL = documents.front();
    const DownloadedBundle& downloaded = downloadedBundleIn(documentsURL);
    const auto& downloadedPath = downloaded.bundlePath;

    if (!fileManager.fileExistsAtPath(downloadedPath))
        return embeddedBundle();
    const auto attributes = fileManager.attributesOfItemAtPath(downloadedPath);
    if (!attributes || !attributes->fileSize || *attributes->fileSize == 0)
        return embeddedBundle();

    if (crashes >= kCrashLoopThreshold) {
        // The full 64-bit value: a counter past INT_MAX must not print as a small or negative number.
        foundation::NSLog("[OTA] Crash loop detected (" + std::to_string(crashes) + " crashes). Deleting OTA bundle.");
        (void)fileManager.removeItemAtURL(documentsURL.URLByAppendingPathComponent(kDownloadedBundleFolder));
        (void)defaults.setIntegerForKey(0, kCrashCounterKey);
        return embeddedBundle();
    }

    (void)defaults.setIntegerForKey(crashes + 1, kCrashCounterKey);
    scheduleStabilityReset();
    return downloaded.bundle;
}

ReactNativeDelegate::BundleLocation ReactNativeDelegate::sourceURLForBridge(react::RCTBridge& bridge)
{
    if (bridge.bundleURL())
        return bridge.bundleURL();
    return bundleURL();
}

} // namespace app
