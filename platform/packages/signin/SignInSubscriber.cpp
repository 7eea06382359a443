/*
 * Routes every URL the application opens to the shared sign-in client. The client claims a URL
 * only when its scheme equals the redirect scheme, ignoring ASCII case.
 */
#include "platform/packages/signin/SignInSubscriber.h"

#include "platform/foundation/Bundle.h"

#include <algorithm>

namespace packages {

namespace {

// Only A to Z are folded, so "MyApp" equals "myapp" while other bytes compare exactly; strings of
// different lengths are unequal before any character is compared.
bool equalIgnoringASCIICase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

SignInClient& SignInClient::shared()
{
    // Heap-allocated and never deleted, so the shared client outlives static destruction.
    static auto* const client = new SignInClient;
    return *client;
}

bool SignInClient::handleURL(const foundation::URL& url) const
{
    // Read when asked: the main bundle is the app's only once the application has started.
    const auto scheme = foundation::Bundle::mainBundle().objectForInfoDictionaryKey(kSignInRedirectSchemeKey);
    // A missing entry and an empty string both make the client claim nothing.
    return scheme && !scheme->empty() && equalIgnoringASCIICase(url.scheme(), *scheme);
}

bool SignInSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::openURL || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

bool SignInSubscriber::applicationOpenURLOptions(uikit::UIApplication&, const foundation::URL& url,
                                                 const foundation::DictionaryRef&)
{
    return SignInClient::shared().handleURL(url);
}

} // namespace packages
