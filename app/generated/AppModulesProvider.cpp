/*
 * Implements the generated module manifest. The class is registered under "AppModulesProvider"
 * with the modules base as its superclass. Each query builds its answer on the spot: module
 * entries and subscriber classes come back as fresh vectors in the fixed order written below.
 * React-delegate handlers come back as the library's shared empty list, and entitlements are
 * decoded from a constant text on each call. No member state is read or written, so calls in any
 * order give the same results.
 */
#include "app/generated/AppModulesProvider.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/packages/applesignin/AppleSignInModule.h"
#include "platform/packages/application/ApplicationInfoModule.h"
#include "platform/packages/asset/AssetModule.h"
#include "platform/packages/av/VideoViewModule.h"
#include "platform/packages/blur/BlurViewModule.h"
#include "platform/packages/clipboard/ClipboardModule.h"
#include "platform/packages/constants/AppConstantsModule.h"
#include "platform/packages/crypto/CryptoModule.h"
#include "platform/packages/device/DeviceModule.h"
#include "platform/packages/documentpicker/DocumentPickerModule.h"
#include "platform/packages/filesystem/FileSystemPackage.h"
#include "platform/packages/font/FontModules.h"
#include "platform/packages/framework/FetchModule.h"
#include "platform/packages/image/ImageModule.h"
#include "platform/packages/inappbrowser/InAppBrowserModule.h"
#include "platform/packages/keepawake/KeepAwakeModule.h"
#include "platform/packages/lineargradient/LinearGradientModule.h"
#include "platform/packages/linking/LinkingPackage.h"
#include "platform/packages/localization/LocalizationModule.h"
#include "platform/packages/network/NetworkModule.h"
#include "platform/packages/notifications/NotificationsPackage.h"
#include "platform/packages/router/RouterPackage.h"
#include "platform/packages/securestorage/SecureStorageModule.h"
#include "platform/packages/sharing/SharingModule.h"
#include "platform/packages/signin/SignInSubscriber.h"
#include "platform/packages/splashscreen/SplashScreenPackage.h"
#include "platform/packages/storereview/StoreReviewModule.h"
#include "platform/packages/systemui/SystemUIModule.h"
#include "platform/packages/tracking/TrackingPermissionModule.h"

namespace app {

namespace {

// Capacity hint for moduleEntries(), equal to its 40 appends. An entry added without raising it
// costs only a reallocation, not a wrong result.
constexpr std::size_t kModuleCount = 40;
// Capacity hint for subscriberClasses(), matching its six appends.
constexpr std::size_t kSubscriberCount = 6;
// The entitlement text handed to the decoder on every call to signingEntitlements().
constexpr std::string_view kSigningEntitlements = "{}";

} // namespace

// Runs at static initialization, so the framework's lookup by the name "AppModulesProvider" finds
// this class without the app referring to it.
FOUNDATION_REGISTER_CLASS("AppModulesProvider", AppModulesProvider::classObject());

const foundation::Class& AppModulesProvider::classObject()
{
    // Naming the base's class object as superclass lets the registry treat this class as a kind of
    // ModulesProviderBase.
    static const foundation::Class cls("AppModulesProvider", &modules::ModulesProviderBase::classObject(),
                                       &foundation::makeInstance<AppModulesProvider>);
    return cls;
}

std::vector<modules::ModuleEntry> AppModulesProvider::moduleEntries() const
{
    using modules::moduleEntry;
    // A new vector on each call; callers own their copy, and nothing here is cached between calls.
    std::vector<modules::ModuleEntry> entries;
    entries.reserve(kModuleCount);
    // The order of these appends is the order of the returned list.
    entries.push_back(moduleEntry<packages::FetchModule>());
    entries.push_back(moduleEntry<packages::AppleSignInModule>());
    entries.push_back(moduleEntry<packages::ApplicationInfoModule>());
    entries.push_back(moduleEntry<packages::AssetModule>());
    entries.push_back(moduleEntry<packages::VideoViewModule>());
    entries.push_back(moduleEntry<packages::BlurViewModule>());
    entries.push_back(moduleEntry<packages::ClipboardModule>());
    entries.push_back(moduleEntry<packages::AppConstantsModule>());
    entries.push_back(moduleEntry<packages::CryptoModule>());
    entries.push_back(moduleEntry<packages::DeviceModule>());
    entries.push_back(moduleEntry<packages::DocumentPickerModule>());
    entries.push_back(moduleEntry<packages::FileSystemModule>());
    // Both file-system modules are listed, each as its own entry.
    entries.push_back(moduleEntry<packages::EarlierFileSystemModule>());
    entries.push_back(moduleEntry<packages::FontLoaderModule>());
    entries.push_back(moduleEntry<packages::FontImageModule>());
    entries.push_back(moduleEntry<packages::ImageModule>());
    entries.push_back(moduleEntry<packages::KeepAwakeModule>());
    entries.push_back(moduleEntry<packages::LinearGradientModule>());
    entries.push_back(moduleEntry<packages::LinkingModule>());
    entries.push_back(moduleEntry<packages::LocalizationModule>());
    entries.push_back(moduleEntry<packages::NetworkModule>());
    entries.push_back(moduleEntry<packages::BackgroundNotificationsModule>());
    entries.push_back(moduleEntry<packages::BadgeCountModule>());
    entries.push_back(moduleEntry<packages::NotificationCategoriesModule>());
    entries.push_back(moduleEntry<packages::NotificationEventsModule>());
    entries.push_back(moduleEntry<packages::ForegroundPresentationModule>());
    entries.push_back(moduleEntry<packages::NotificationPermissionsModule>());
    entries.push_back(moduleEntry<packages::PresentedNotificationsModule>());
    entries.push_back(moduleEntry<packages::PushTokenModule>());
    entries.push_back(moduleEntry<packages::LocalNotificationsModule>());
    entries.push_back(moduleEntry<packages::PushRegistrationModule>());
    entries.push_back(moduleEntry<packages::RouterModule>());
    entries.push_back(moduleEntry<packages::LinkPreviewModule>());
    entries.push_back(moduleEntry<packages::SecureStorageModule>());
    entries.push_back(moduleEntry<packages::SharingModule>());
    entries.push_back(moduleEntry<packages::SplashScreenModule>());
    entries.push_back(moduleEntry<packages::StoreReviewModule>());
    entries.push_back(moduleEntry<packages::SystemUIModule>());
    entries.push_back(moduleEntry<packages::TrackingPermissionModule>());
    entries.push_back(moduleEntry<packages::InAppBrowserModule>());
    return entries;
}

// The list holds pointers to class objects, not instances. Each pointer refers to that class's own
// class object, not to anything owned by this vector.
std::vector<const foundation::Class*> AppModulesProvider::subscriberClasses() const
{
    std::vector<const foundation::Class*> classes;
    classes.reserve(kSubscriberCount);
    classes.push_back(&packages::SignInSubscriber::classObject());
    classes.push_back(&packages::BackgroundTransferSubscriber::classObject());
    classes.push_back(&packages::LinkingSubscriber::classObject());
    classes.push_back(&packages::NotificationsSubscriber::classObject());
    classes.push_back(&packages::RouterSubscriber::classObject());
    classes.push_back(&packages::SplashScreenSubscriber::classObject());
    return classes;
}

const std::vector<modules::ReactDelegateHandlerEntry>& AppModulesProvider::reactDelegateHandlerEntries() const
{
    // Returned by reference to the library's shared empty list, so the app adds no react-delegate
    // handlers and no copy is made.
    return modules::emptyReactDelegateHandlerEntries();
}

modules::SigningEntitlements AppModulesProvider::signingEntitlements() const
{
    // Decoded anew on each call from the constant; nothing is kept.
    return modules::decodeSigningEntitlements(kSigningEntitlements);
}

} // namespace app
