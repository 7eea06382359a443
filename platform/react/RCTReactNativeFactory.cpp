/*
 * Connects the app's delegate to the runtime. Every answer reads the delegate through a weak
 * pointer, and the root view factory is built lazily with this factory as its module delegate.
 * ImageLoader and Networking are the only classes it builds itself; each gets providers that
 * resolve the dependency provider's class-name lists against the registry when first asked. The
 * component provider and the configuration blocks hold only weak references, so once the delegate
 * is gone they give empty answers or default loading. A shared_ptr must own the factory before
 * rootViewFactory or start runs.
 */
#include "platform/react/RCTReactNativeFactory.h"

#include "platform/react/RCTImageLoader.h"
#include "platform/react/RCTNetworking.h"
#include "platform/react/fabric/RCTComponentViewFactory.h"
#include "platform/uikit/UIWindow.h"

namespace react {
namespace {

const RCTComponentViewClassMap& componentsOf(const std::shared_ptr<RCTDefaultReactNativeFactoryDelegate>& delegate)
{
    // A missing delegate, for example one the app has released, yields the shared empty map.
    return delegate ? delegate->thirdPartyFabricComponents() : RCTComponentViewClassMap::emptyMap();
}

// Keeps, in list order, the modules named in a class-name list that conform to Protocol.
template <typename Protocol>
RCTModulesProvider conformingModules(std::shared_ptr<RCTDependencyProvider> dependencyProvider,
                                     const RCTStringList& (RCTDependencyProvider::*list)() const)
{
    // The provider captures the dependency provider and the member pointer, not the factory, so it
    // can run later against the registry alone.
    return [dependencyProvider = std::move(dependencyProvider), list](RCTTurboModuleManager& registry) {
        std::vector<std::shared_ptr<foundation::Object>> modules;
        // Names that resolve to no module or to one not implementing Protocol are skipped; for
        // example, names [A, B] where only B conforms give [B].
        const RCTStringList& names = dependencyProvider ? ((*dependencyProvider).*list)() : RCTEmptyStringList();
        for (const auto& name : names) {
            auto module = registry.moduleForName(name);
            if (module && dynamic_cast<Protocol*>(module.get()))
                modules.push_back(std::move(module));
        }
        return modules;
    };
}

} // namespace

// What the component view factory holds weakly. The factory cannot hand out a weak pointer to
// itself while it is being constructed, so it installs this member, which answers for it and
// lapses with it. It holds only the delegate (weakly), so a renderer thread that still holds it
// after the factory is gone never reaches a destroyed factory.
class RCTReactNativeFactory::ComponentProviderInstallation : public RCTComponentViewFactoryComponentProvider {
public:
    explicit ComponentProviderInstallation(std::weak_ptr<RCTDefaultReactNativeFactoryDelegate> delegate)
        : delegate_(std::move(delegate))
    {
    }
    // Locks the delegate on every call, so once it is gone the renderer gets the empty map.
    const RCTComponentViewClassMap& thirdPartyFabricComponents() const override { return componentsOf(delegate_.lock()); }

private:
    std::weak_ptr<RCTDefaultReactNativeFactoryDelegate> delegate_;
};

RCTReactNativeFactory::RCTReactNativeFactory(const std::shared_ptr<RCTDefaultReactNativeFactoryDelegate>& delegate)
    : delegate_(delegate)
{
    // Only with the new architecture or Fabric on; otherwise componentProvider_ stays null and the
    // global component view factory is untouched.
    if (delegate && (delegate->newArchEnabled() || delegate->fabricEnabled())) {
        // This member is the only owner; the component view factory holds it weakly, so it lapses
        // when this factory is destroyed.
        componentProvider_ = std::make_shared<ComponentProviderInstallation>(delegate);
        RCTComponentViewFactory::currentComponentViewFactory().setThirdPartyFabricComponentsProvider(componentProvider_);
    }
}

RCTReactNativeFactory::~RCTReactNativeFactory() = default;

void RCTReactNativeFactory::startReactNativeWithModuleNameInWindowLaunchOptions(std::string_view moduleName,
                                                                                const std::shared_ptr<uikit::UIWindow>& window,
                                                                                const foundation::DictionaryRef& launchOptions)
{
    // Builds rootViewFactory on first use, which calls shared_from_this; creating the view also
    // starts the runtime if none exists.
    auto rootView = rootViewFactory().viewWithModuleNameInitialPropertiesLaunchOptions(moduleName, nullptr, launchOptions);
    auto delegate = delegate_.lock();
    std::shared_ptr<uikit::UIViewController> rootViewController;
    if (delegate) {
        rootViewController = delegate->createRootViewController();
        delegate->setRootViewToRootViewController(rootView, *rootViewController);
    } else {
        // Without a delegate, a plain controller takes the root view directly as its view.
        rootViewController = std::make_shared<uikit::UIViewController>();
        rootViewController->setView(rootView);
    }
    window->setRootViewController(std::move(rootViewController));
    window->makeKeyAndVisible();
}

RCTRootViewFactory& RCTReactNativeFactory::rootViewFactory()
{
    if (!rootViewFactory_)
        rootViewFactory_ = createRootViewFactory();
    return *rootViewFactory_;
}

const RCTComponentViewClassMap& RCTReactNativeFactory::thirdPartyFabricComponents() const
{
    return componentsOf(delegate_.lock());
}

std::shared_ptr<foundation::Object> RCTReactNativeFactory::getModuleProvider(const char* name)
{
    auto delegate = delegate_.lock();
    return delegate ? delegate->getModuleProvider(name) : nullptr;
}

std::shared_ptr<foundation::Object> RCTReactNativeFactory::getModuleInstanceFromClass(const foundation::Class& moduleClass)
{
    auto delegate = delegate_.lock();
    // A null dependency provider makes both image lists and the handler list empty.
    auto dependencyProvider = delegate ? delegate->dependencyProvider() : nullptr;
    // Compared by object identity with the class objects; any other class gets null here.
    if (&moduleClass == &RCTImageLoader::classObject()) {
        return std::make_shared<RCTImageLoader>(
            conformingModules<RCTImageURLLoader>(dependencyProvider, &RCTDependencyProvider::imageURLLoaderClassNames),
            conformingModules<RCTImageDataDecoder>(dependencyProvider, &RCTDependencyProvider::imageDataDecoderClassNames));
    }
    if (&moduleClass == &RCTNetworking::classObject()) {
        return std::make_shared<RCTNetworking>(
            conformingModules<RCTURLRequestHandler>(dependencyProvider, &RCTDependencyProvider::URLRequestHandlerClassNames));
    }
    return nullptr;
}

const RCTStringList& RCTReactNativeFactory::unstableModulesRequiringMainQueueSetup()
{
    auto delegate = delegate_.lock();
    return delegate ? delegate->unstableModulesRequiringMainQueueSetup() : RCTEmptyStringList();
}

std::shared_ptr<RCTRootViewFactory> RCTReactNativeFactory::createRootViewFactory()
{
    return std::make_shared<RCTRootViewFactory>(defaultRootViewFactoryConfiguration(), turboModuleManagerDelegate());
}

RCTRootViewFactoryConfiguration RCTReactNativeFactory::defaultRootViewFactoryConfiguration() const
{
    RCTRootViewFactoryConfiguration configuration;
    // Captures the weak delegate rather than the factory, so the root view factory keeps neither
    // alive; a gone delegate gives no bundle URL.
    configuration.bundleURLBlock = [weak = delegate_]() -> std::optional<foundation::URL> {
        auto delegate = weak.lock();
        return delegate ? delegate->bundleURL() : std::nullopt;
    };
    configuration.loadSourceForBridge = [weak = delegate_](RCTBridge& bridge, const RCTSourceLoadProgressBlock& onProgress,
                                                           const RCTSourceLoadBlock& onComplete) {
        if (auto delegate = weak.lock())
            delegate->loadSourceForBridgeOnProgressOnComplete(bridge, onProgress, onComplete);
        else
            onComplete(RCTJavaScriptLoader::loadBundleAtURL(bridge.bundleURL()));
    };
    auto delegate = delegate_.lock();
    // No delegate means the old architecture, so the root view factory later makes a bridge.
    configuration.newArchEnabled = delegate && delegate->newArchEnabled();
    return configuration;
}

std::weak_ptr<RCTTurboModuleManagerDelegate> RCTReactNativeFactory::turboModuleManagerDelegate()
{
    // Throws std::bad_weak_ptr unless a shared_ptr owns this factory; the weak result lapses with
    // the factory.
    return std::static_pointer_cast<RCTReactNativeFactory>(shared_from_this());
}

} // namespace react
