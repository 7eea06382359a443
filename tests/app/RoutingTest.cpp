// Opened URLs and continued user activities, from the application delegate to the registered
// subscribers and to React Native's linking, which turns them into "url" events for JavaScript.

#include "app/AppDelegate.h"

#include "JavaScriptOutputCapture.h"
#include "TestSupport.h"
#include "platform/modules/SubscriberManager.h"
#include "platform/react/JavaScriptOutput.h"
#include "platform/react/RCTLinkingManager.h"
#include "platform/uikit/UIApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

// The sandbox's plist sets this as SignInRedirectScheme; URLs with this scheme are the ones
// sign-in claims.
constexpr const char* kSignInScheme = "com.example.shell.signin";

using JavaScriptEvents = testing_support::JavaScriptOutputCapture;

// A subscriber after the app's own seven, recording what reaches it and what JavaScript had seen by then.
class Witness : public modules::ApplicationDelegateSubscriber {
public:
    // Holds a reference to the fixture's static pointer, so it always reads the current test's
    // capture, or null between tests.
    explicit Witness(const JavaScriptEvents*& events) : events_(events) {}
    bool respondsToSelector(std::string_view selector) const override
    {
        return selector == uikit::selectors::openURL || selector == uikit::selectors::continueUserActivity;
    }
    // Records the URL and the options, then declines, so that the delegate's true result cannot
    // have come from this subscriber.
    bool applicationOpenURLOptions(uikit::UIApplication&, const foundation::URL& url, const foundation::DictionaryRef& options) override
    {
        urls.push_back(url.absoluteString());
        lastOptions = options;
        return false;
    }
    // Records the activity type and how many JavaScript events had been captured when it was
    // asked. It never calls the restoration handler and it declines.
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication&, const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler) override
    {
        activities.push_back(activity->activityType());
        // Between tests the pointer is null, and then the count is 0.
        eventsWhenAsked = events_ ? events_->lines().size() : 0;
        return false;
    }

    std::vector<std::string> urls;
    std::vector<std::string> activities;
    foundation::DictionaryRef lastOptions;
    size_t eventsWhenAsked = 0;

private:
    const JavaScriptEvents*& events_;
};

class Routing : public testing::Test {
protected:
    // One witness is kept for the whole suite, since registration is not undone between tests.
    static void SetUpTestSuite()
    {
        witness_ = std::make_shared<Witness>(currentEvents_);
        modules::SubscriberManager::registerSubscriber(witness_);
    }
    static void TearDownTestSuite() { witness_.reset(); }

    // Points the witness at this test's capture and clears what earlier tests left in it. The
    // "url" listener makes linking emit events to the capture.
    Routing()
    {
        currentEvents_ = &events_;
        linking_->addListener("url");
        witness_->urls.clear();
        witness_->activities.clear();
        witness_->lastOptions = nullptr;
    }
    // Runs before the events_ member is destroyed, so a late call reads null instead of a
    // destroyed capture.
    ~Routing() override { currentEvents_ = nullptr; }

    nlohmann::json urlEvent(const std::string& url) const { return {{"event", "url"}, {"body", {{"url", url}}}}; }

    // Sandbox with its own bundle identifier and a plist fragment that sets the sign-in redirect
    // scheme.
    testing_support::SandboxScope sandbox_{"com.example.routing",
                                           std::string("<key>SignInRedirectScheme</key><string>") + kSignInScheme + "</string>"};
    JavaScriptEvents events_;
    uikit::UIApplication application_;
    app::AppDelegate delegate_;
    // Each test gets a new linking manager with a single "url" listener.
    std::shared_ptr<react::RCTLinkingManager> linking_ = std::make_shared<react::RCTLinkingManager>();
    static inline std::shared_ptr<Witness> witness_;
    static inline const JavaScriptEvents* currentEvents_ = nullptr;
};

TEST_F(Routing, AnUnclaimedURLReachesJavaScriptAsAURLEvent)
{
    const auto url = foundation::URL::URLWithString("appshell://items/42?ref=mail").value();
    const auto options = foundation::makeDictionary({{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.example.mail"}});

    // The delegate reports the URL as handled even though the witness declined it.
    EXPECT_TRUE(delegate_.applicationOpenURLOptions(application_, url, options));
    EXPECT_THAT(events_.lines(), ElementsAre(urlEvent("appshell://items/42?ref=mail")));
    EXPECT_THAT(witness_->urls, ElementsAre("appshell://items/42?ref=mail"));
    // The witness gets the options the delegate was given.
    EXPECT_EQ(witness_->lastOptions, options);
}

TEST_F(Routing, AURLClaimedBySignInStillReachesLaterSubscribersButNotJavaScript)
{
    // Builds a URL of the form com.example.shell.signin:/signed-in?code=abc.
    const auto url = foundation::URL::URLWithString(std::string(kSignInScheme) + ":/signed-in?code=abc").value();

    EXPECT_TRUE(delegate_.applicationOpenURLOptions(application_, url, foundation::makeDictionary()));
    // Sign-in takes the URL, so no event is posted, yet the witness after it still receives it.
    EXPECT_THAT(events_.lines(), IsEmpty());
    EXPECT_THAT(witness_->urls, ElementsAre(url.absoluteString()));
}

TEST_F(Routing, UserActivitiesGoToLinkingFirstThenAlwaysToTheSubscribers)
{
    struct Case {
        const char* name;
        std::string type;
        std::optional<std::string> webpage;
        bool event;
    };
    // Only a browsing-web activity that carries a webpage yields a url event; one with no page, or
    // an activity of another type, yields none.
    const Case cases[] = {
        {"universal link", std::string(foundation::NSUserActivityTypeBrowsingWeb), "https://example.com/items/7", true},
        {"web browsing without a page", std::string(foundation::NSUserActivityTypeBrowsingWeb), std::nullopt, false},
        {"another activity type", "com.example.routing.view-item", "https://example.com/items/8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        witness_->activities.clear();
        // Events build up across the cases, so each case counts only the lines added after this
        // point.
        const size_t before = events_.lines().size();
        std::optional<foundation::URL> webpage;
        if (c.webpage)
            webpage = foundation::URL::URLWithString(*c.webpage).value();
        auto activity = std::make_shared<foundation::NSUserActivity>(c.type, webpage);
        int restorations = 0;

        EXPECT_TRUE(delegate_.applicationContinueUserActivityRestorationHandler(application_, activity,
                                                                               [&](const auto&) { ++restorations; }));
        const auto lines = events_.lines();
        // Exactly one new line for the universal link, and none in any other case.
        ASSERT_EQ(lines.size(), before + (c.event ? 1 : 0));
        if (c.event) {
            EXPECT_EQ(lines.back(), urlEvent(*c.webpage));
            // Posted before any subscriber was asked.
            EXPECT_EQ(witness_->eventsWhenAsked, before + 1);
        }
        // The list was cleared for this case, so it holds only this case's type, proving that
        // subscribers are asked even when linking posted nothing.
        EXPECT_THAT(witness_->activities, ElementsAre(c.type));
        // The app's subscribers never report, so the system's handler is never called.
        EXPECT_EQ(restorations, 0);
    }
}

TEST_F(Routing, NoEventWhileJavaScriptIsNotListening)
{
    // Removes the fixture's only listener, which leaves linking with nobody to post to.
    linking_->removeListeners(1);
    const auto url = foundation::URL::URLWithString("appshell://quiet").value();
    // The open is still reported as handled.
    EXPECT_TRUE(delegate_.applicationOpenURLOptions(application_, url, foundation::makeDictionary()));
    EXPECT_THAT(events_.lines(), IsEmpty());
}

// The wrapper must pass each list through as it came: no list, an empty list, or two objects in
// order. Its copies share one captured callback, which stays alive until the last copy is cleared.
TEST(ForwardingRestorationHandler, PassesTheListThroughAndHoldsOneCopy)
{
    class Restorer : public uikit::UIUserActivityRestoring {};
    std::vector<std::optional<uikit::RestorableObjects>> calls;
    // The token exists only so its lifetime can be watched through the weak pointer.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> copyAlive = token;

    auto forwarding = app::makeForwardingRestorationHandler(
        [&calls, token = std::move(token)](const std::optional<uikit::RestorableObjects>& objects) { calls.push_back(objects); });
    const auto first = std::make_shared<Restorer>();
    const auto second = std::make_shared<Restorer>();
    forwarding(std::nullopt);
    forwarding(uikit::RestorableObjects{});
    forwarding(uikit::RestorableObjects{first, second});

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].has_value());
    ASSERT_TRUE(calls[1].has_value());
    EXPECT_TRUE(calls[1]->empty());
    EXPECT_THAT(*calls[2], ElementsAre(first, second));

    // After the original is cleared, the copy still keeps the token alive; clearing the copy frees
    // it.
    auto anotherHolder = forwarding;
    forwarding = nullptr;
    EXPECT_FALSE(copyAlive.expired());
    anotherHolder = nullptr;
    EXPECT_TRUE(copyAlive.expired());
}

} // namespace
