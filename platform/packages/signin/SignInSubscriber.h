#pragma once

// The account sign-in package's subscriber and its sign-in client. The client claims the URLs of
// its redirect scheme, which the app's Info.plist names under "SignInRedirectScheme"; without that
// entry it claims none. The subscriber hands every opened URL to the client and answers for it.

#include "platform/foundation/URL.h"
#include "platform/modules/ApplicationDelegateSubscriber.h"

#include <string_view>

namespace packages {

inline constexpr std::string_view kSignInRedirectSchemeKey = "SignInRedirectScheme";

class SignInClient {
public:
    static SignInClient& shared();

    // True when url's scheme is the redirect scheme (schemes compare without case).
    bool handleURL(const foundation::URL& url) const;
};

class SignInSubscriber final : public modules::ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "SignInSubscriber";
    static const foundation::Class& classObject() { return modules::subscriberClassObject<SignInSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) override;
};

} // namespace packages
