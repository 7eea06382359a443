/*
 * Tests SubscriberList, which fans application-delegate callbacks out over a shared immutable list
 * of subscribers. Only subscribers whose respondsToSelector covers a callback receive it, in list
 * order, and the shared journal records who was called. Bool answers are combined across the asked
 * subscribers. For the activity and background-session callbacks, the list wraps the caller's
 * handler so it runs once, only after every asked subscriber has reported.
 */
#include "RecordingSubscriber.h"

#include "platform/modules/SubscriberList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using modules::SubscriberList;
using modules::Subscribers;
using modules_test::RecordingSubscriber;
namespace sel = uikit::selectors;

// A fresh Fixture per test or case keeps the journal empty at the start; make gives every
// subscriber this fixture's journal.
struct Fixture {
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    uikit::UIApplication application;

    std::shared_ptr<RecordingSubscriber> make(std::string name, std::set<std::string_view> implemented, bool answer = false)
    {
        return std::make_shared<RecordingSubscriber>(std::move(name), journal, std::move(implemented), answer);
    }
};

// SubscriberList takes the subscribers as a shared pointer to a const Subscribers.
SubscriberList listOf(std::initializer_list<std::shared_ptr<RecordingSubscriber>> subscribers)
{
    return SubscriberList(std::make_shared<const Subscribers>(subscribers.begin(), subscribers.end()));
}

foundation::URL url(const char* text)
{
    // value() assumes the text parses as a URL; every test string here does.
    return foundation::URL::URLWithString(text).value();
}

TEST(SubscriberList, LaunchPassesTheSameOptionsObjectToEveryResponderAndAnswersTrue)
{
    struct Case {
        const char* name;
        foundation::DictionaryRef options;
    };
    const Case cases[] = {
        {"nil options", nullptr},
        {"empty options", foundation::makeDictionary()},
        {"options with a URL", foundation::makeDictionary({{"UIApplicationLaunchOptionsURLKey", "shell://x"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto first = f.make("first", {sel::didFinishLaunching}, false);  // NO does not stop the others
        // Implements only openURL, so it must not appear in the journal for a launch.
        auto silent = f.make("silent", {sel::openURL});
        auto last = f.make("last", {sel::didFinishLaunching}, true);
        // The list answers true although first answered false.
        EXPECT_TRUE(listOf({first, silent, last}).applicationDidFinishLaunchingWithOptions(f.application, c.options));
        EXPECT_EQ(*f.journal, (std::vector<std::string>{"first: launch", "last: launch"}));
        EXPECT_EQ(first->launchOptions, c.options);
        EXPECT_EQ(last->launchOptions, c.options);
    }
}

TEST(SubscriberList, LaunchAnswersTrueWithNoResponder)
{
    Fixture f;
    EXPECT_TRUE(listOf({}).applicationDidFinishLaunchingWithOptions(f.application, nullptr));
    // A non-responder answering true is never asked, so the result cannot come from it.
    EXPECT_TRUE(listOf({f.make("other", {sel::openURL}, true)}).applicationDidFinishLaunchingWithOptions(f.application, nullptr));
    EXPECT_TRUE(f.journal->empty());
}

TEST(SubscriberList, OpenURLAsksEveryHandlerAndAnswersWhetherAnyClaimedIt)
{
    struct Case {
        const char* name;
        bool firstAnswer;
        bool secondAnswer;
        bool expected;
    };
    const Case cases[] = {
        {"none claims", false, false, false},
        {"first claims, second still asked", true, false, true},
        {"second claims", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto first = f.make("first", {sel::openURL}, c.firstAnswer);
        auto second = f.make("second", {sel::openURL}, c.secondAnswer);
        auto options = foundation::makeDictionary({{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.example"}});
        // "launch only" would answer true but is not asked for openURL, which is why "none claims"
        // still expects false.
        EXPECT_EQ(listOf({first, f.make("launch only", {sel::didFinishLaunching}, true), second})
                      .applicationOpenURLOptions(f.application, url("shell://path"), options),
                  c.expected);
        // The second handler is asked even when the first has already claimed the URL.
        EXPECT_EQ(*f.journal, (std::vector<std::string>{"first: open shell://path", "second: open shell://path"}));
        EXPECT_EQ(second->openOptions, options);
    }
    Fixture f;
    // An empty list claims no URL.
    EXPECT_FALSE(listOf({}).applicationOpenURLOptions(f.application, url("shell://x"), nullptr));
}

// Exists only to make distinct restorable objects whose identity the joined list can be compared
// by.
class RestorableObject : public uikit::UIUserActivityRestoring {};

TEST(SubscriberList, UserActivityHandlerRunsOnceWithTheJoinedListWhenEveryoneHasReported)
{
    Fixture f;
    auto first = f.make("first", {sel::continueUserActivity}, false);
    auto second = f.make("second", {sel::continueUserActivity}, true);
    int calls = 0;
    std::optional<uikit::RestorableObjects> received;
    auto activity = std::make_shared<foundation::NSUserActivity>("route");
    // True because second answered true, although first answered false.
    EXPECT_TRUE(listOf({first, f.make("urls", {sel::openURL}), second})
                    .applicationContinueUserActivityRestorationHandler(f.application, activity,
                                                                       [&](const std::optional<uikit::RestorableObjects>& objects) {
                                                                           ++calls;
                                                                           received = objects;
                                                                       }));
    EXPECT_EQ(*f.journal, (std::vector<std::string>{"first: activity route", "second: activity route"}));

    const uikit::RestorableObjects reported{std::make_shared<RestorableObject>(), std::make_shared<RestorableObject>()};
    // Only the two asked subscribers are counted, not the three listed, so the handler waits for
    // one more report.
    first->restorationHandler(reported);
    EXPECT_EQ(calls, 0);
    second->restorationHandler(std::nullopt);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(received.has_value());
    // first's two objects, plus nothing from second's nullopt, make the joined list.
    EXPECT_EQ(*received, reported);

    second->restorationHandler(reported);  // reports past the count change nothing
    EXPECT_EQ(calls, 1);
}

TEST(SubscriberList, UserActivityHandlerGetsAnEmptyListWhenNoReportCarriesOne)
{
    Fixture f;
    auto only = f.make("only", {sel::continueUserActivity});
    std::optional<uikit::RestorableObjects> received;
    listOf({only}).applicationContinueUserActivityRestorationHandler(
        f.application, std::make_shared<foundation::NSUserActivity>("x"),
        [&](const std::optional<uikit::RestorableObjects>& objects) { received = objects; });
    // A single nullopt report still gives an engaged, empty list rather than nullopt.
    only->restorationHandler(std::nullopt);
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(received->empty());
}

TEST(SubscriberList, UserActivityHandlerIsNeverCalledWhenNobodyIsAskedOrOneNeverReports)
{
    Fixture f;
    int calls = 0;
    auto handler = [&](const std::optional<uikit::RestorableObjects>&) { ++calls; };
    auto activity = std::make_shared<foundation::NSUserActivity>("x");
    // No subscriber is asked, so the answer is false and nothing is left waiting.
    EXPECT_FALSE(listOf({f.make("urls", {sel::openURL})}).applicationContinueUserActivityRestorationHandler(f.application, activity, handler));

    auto reporting = f.make("reporting", {sel::continueUserActivity});
    auto silent = f.make("silent", {sel::continueUserActivity});
    listOf({reporting, silent}).applicationContinueUserActivityRestorationHandler(f.application, activity, handler);
    // silent never reports, so the count of two is never reached.
    reporting->restorationHandler(uikit::RestorableObjects{});
    EXPECT_EQ(calls, 0);
}

TEST(SubscriberList, UserActivityReportsFromManyThreadsCallTheHandlerOnce)
{
    Fixture f;
    std::vector<std::shared_ptr<RecordingSubscriber>> subscribers;
    for (int i = 0; i < 8; ++i)
        subscribers.push_back(f.make(std::string("s").append(std::to_string(i)), {sel::continueUserActivity}));
    std::atomic<int> calls{0};
    // A plain size_t is enough: only the single handler call writes it, and it is read after every
    // thread has joined.
    std::size_t joined = 0;
    SubscriberList(std::make_shared<const Subscribers>(subscribers.begin(), subscribers.end()))
        .applicationContinueUserActivityRestorationHandler(
            f.application, std::make_shared<foundation::NSUserActivity>("x"),
            [&](const std::optional<uikit::RestorableObjects>& objects) {
                ++calls;
                joined = objects->size();
            });
    std::vector<std::thread> threads;
    for (auto& subscriber : subscribers)
        threads.emplace_back([handler = subscriber->restorationHandler] {
            handler(uikit::RestorableObjects{std::make_shared<RestorableObject>()});
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(joined, subscribers.size());
}

TEST(SubscriberList, BackgroundSessionCompletionRunsOnceAfterEveryHandlerHasRun)
{
    Fixture f;
    int completions = 0;
    // An empty list calls the completion at once.
    listOf({}).applicationHandleEventsForBackgroundURLSessionCompletionHandler(f.application, "s", [&] { ++completions; });
    EXPECT_EQ(completions, 1) << "with no subscriber the system's handler must not be left waiting";

    auto first = f.make("first", {sel::handleEventsForBackgroundURLSession});
    auto second = f.make("second", {sel::handleEventsForBackgroundURLSession});
    listOf({first, second}).applicationHandleEventsForBackgroundURLSessionCompletionHandler(f.application, "s", [&] { ++completions; });
    first->completionHandler();
    EXPECT_EQ(completions, 1);
    second->completionHandler();
    second->completionHandler();
    // 2 is one run from the empty list plus one for this pair; the repeated call from second adds
    // nothing.
    EXPECT_EQ(completions, 2);
}

TEST(SubscriberList, OtherEventsReachOnlyTheirResponders)
{
    Fixture f;
    auto notifications = f.make("notifications",
                                {sel::didRegisterForRemoteNotifications, sel::didFailToRegisterForRemoteNotifications});
    auto splash = f.make("splash", {modules::selectors::didCreateRootView});
    auto list = listOf({notifications, splash});
    // {1, 2, 3} becomes "token 3" in the journal.
    list.applicationDidRegisterForRemoteNotificationsWithDeviceToken(f.application, {1, 2, 3});
    list.applicationDidFailToRegisterForRemoteNotificationsWithError(f.application, foundation::Error{"denied"});
    list.didCreateRootView(std::make_shared<uikit::UIView>());
    // Each event reached only the subscriber that claimed its selector.
    EXPECT_EQ(*f.journal, (std::vector<std::string>{"notifications: token 3", "notifications: token failed denied",
                                                    "splash: root view"}));
}

} // namespace
