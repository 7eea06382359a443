/*
 * Checks when and where the React host asks the factory delegate for its bundle location: once at
 * start, once per reload, on the thread that reloads, through the system reload command, not after
 * the host is destroyed, and once for each racing reload. Each test starts a HostFixture, fires
 * reloads, then compares the delegate's recorded questions with the captured output lines.
 */
#include "ReactTestSupport.h"

#include "platform/react/RCTHost.h"
#include "platform/react/RCTReactNativeFactory.h"
#include "platform/uikit/SystemCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using react_test::OutputCapture;
using react_test::RecordingDelegate;
using testing_support::SandboxScope;

using Location = std::optional<foundation::URL>;

// The sandbox is declared first, so it is built before the delegate and factory and outlives them.
struct HostFixture {
    HostFixture() : delegate(std::make_shared<RecordingDelegate>()), factory(std::make_shared<react::RCTReactNativeFactory>(delegate)) {}

    void start() { factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", std::make_shared<uikit::UIWindow>(uikit::CGRect{}), nullptr); }
    // Dereferences without a check, so it needs the path that makes a host; the legacy bridge path
    // leaves reactHost() null.
    react::RCTHost& host() { return *factory->rootViewFactory().reactHost(); }

    SandboxScope sandbox;
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<react::RCTReactNativeFactory> factory;
};

TEST(RCTHost, AsksAtStartAndEveryReloadKeepingTheLastPresentAnswer)
{
    HostFixture fixture;
    const auto a = react_test::fileURL(fixture.sandbox.appBundle() / "a.jsbundle");
    const auto b = react_test::fileURL(fixture.sandbox.appBundle() / "b.jsbundle");
    testing_support::writeFile(a.path(), "aaaa");
    testing_support::writeFile(b.path(), "bb");

    struct Step {
        const char* name;
        Location answer;
        Location expected;
    };
    // A step with no answer keeps the URL from the step before, so only the start step ends with
    // none.
    const Step steps[] = {
        {"start, no answer", std::nullopt, std::nullopt},
        {"reload, first answer", a, a},
        {"reload, same answer", a, a},
        {"reload, no answer keeps it", std::nullopt, a},
        {"reload, new answer", b, b},
        {"reload, earlier answer again", a, a},
    };
    std::deque<Location> answers;
    for (const auto& step : steps)
        answers.push_back(step.answer);
    // The delegate repeats its last answer, so this extra entry gives any seventh question no
    // answer rather than a again.
    answers.push_back(std::nullopt);
    fixture.delegate->setAnswers(answers);

    OutputCapture output;
    fixture.start();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        // Step zero is the start itself and each later step is one reload, so after step i there
        // have been i + 1 questions.
        if (i > 0)
            react::RCTTriggerReloadCommandListeners("test");
        EXPECT_EQ(fixture.delegate->bundleURLThreads().size(), i + 1) << "one question per start or reload";
        EXPECT_EQ(fixture.host().bundleURL(), steps[i].expected);
        // Every start or reload writes one line, so the last line is this step's: loaded for a
        // held URL, failed at the start step.
        const auto last = output.lines().back();
        if (steps[i].expected) {
            EXPECT_EQ(last["event"], "bundle-loaded");
            EXPECT_EQ(last["url"], steps[i].expected->absoluteString());
        } else {
            EXPECT_EQ(last["event"], "bundle-load-failed");
        }
    }
    EXPECT_EQ(output.lines().size(), std::size(steps));
}

TEST(RCTHost, ReloadAsksOnTheThreadThatRequestedIt)
{
    HostFixture fixture;
    fixture.start();
    std::thread::id reloadThread;
    std::thread([&] {
        reloadThread = std::this_thread::get_id();
        react::RCTTriggerReloadCommandListeners("test");
    }).join();
    const auto threads = fixture.delegate->bundleURLThreads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[1], reloadThread);
}

TEST(RCTHost, SystemReloadCommandReloadsAndRefusesArguments)
{
    HostFixture fixture;
    fixture.start();
    EXPECT_TRUE(uikit::SystemCommands::shared().dispatch("reload").has_value());
    EXPECT_EQ(fixture.delegate->bundleURLThreads().size(), 2u);
    // With an argument, dispatch refuses with an empty result and asks nothing, leaving the two
    // questions from start and the first reload.
    EXPECT_FALSE(uikit::SystemCommands::shared().dispatch("reload now").has_value());
    EXPECT_EQ(fixture.delegate->bundleURLThreads().size(), 2u);
}

TEST(RCTHost, ADestroyedHostNoLongerListens)
{
    auto fixture = std::make_unique<HostFixture>();
    fixture->start();
    // Keeps the delegate alive past reset(), which destroys the factory, host and sandbox, so its
    // record can still be read.
    auto keep = fixture->delegate;
    fixture.reset();
    react::RCTTriggerReloadCommandListeners("test");
    EXPECT_EQ(keep->bundleURLThreads().size(), 1u);
}

TEST(RCTHost, ConcurrentReloadsEachAskOnceAndLeaveOneInstance)
{
    HostFixture fixture;
    // The one answer names a file that is never written and repeats for every question; start plus
    // four racing reloads make five questions and five output lines.
    fixture.delegate->setAnswers({react_test::fileURL(fixture.sandbox.appBundle() / "none.jsbundle")});
    OutputCapture output;
    fixture.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { react::RCTTriggerReloadCommandListeners("test"); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(fixture.delegate->bundleURLThreads().size(), 5u);
    EXPECT_EQ(output.lines().size(), 5u);
    EXPECT_NE(fixture.host().instance(), nullptr);
}

} // namespace
