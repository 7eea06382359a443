/*
 * A test double for an application-delegate subscriber. respondsToSelector answers true only for
 * the selectors it was built with. Each callback appends "name: event" to the journal, and the
 * bool-returning callbacks hand back the fixed answer. Callbacks that receive an options
 * dictionary or a handler keep the last one in a public field, so a test can inspect it or call
 * the handler later to act as a subscriber that finishes asynchronously.
 */
#pragma once

// A subscriber for tests: implements the callbacks it is given, records what reaches it, and
// answers as told. It shares its journal, so one left in the process-wide list stays harmless.

#include "platform/modules/ApplicationDelegateSubscriber.h"
#include "platform/uikit/UIApplication.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace modules_test {

class RecordingSubscriber : public modules::ApplicationDelegateSubscriber {
public:
    RecordingSubscriber(std::string name, std::shared_ptr<std::vector<std::string>> journal, std::set<std::string_view> implemented,
                        bool answer = false)
        : name_(std::move(name)), journal_(std::move(journal)), implemented_(std::move(implemented)), answer_(answer) {}

    // The views in implemented_ point into the caller's strings, so those strings must outlive the
    // subscriber; the tests pass the selector constants.
    bool respondsToSelector(std::string_view selector) const override { return implemented_.contains(selector); }

    bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication&, const foundation::DictionaryRef& options) override
    {
        record("launch");
        launchOptions = options;
        return answer_;
    }
    bool applicationOpenURLOptions(uikit::UIApplication&, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) override
    {
        // The absolute URL goes into the entry so a test can tell which link reached which
        // subscriber.
        record("open " + url.absoluteString());
        openOptions = options;
        return answer_;
    }
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication&,
                                                           const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler handler) override
    {
        record("activity " + activity->activityType());
        // Kept rather than called, so the test decides when and with what this subscriber reports.
        restorationHandler = std::move(handler);
        return answer_;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication&,
                                                                    const std::vector<std::uint8_t>& token) override
    {
        // Only the byte count is recorded; a token of {1, 2, 3} gives "token 3".
        record("token " + std::to_string(token.size()));
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication&,
                                                                    const foundation::Error& error) override
    {
        record("token failed " + error.message);
    }
    void applicationHandleEventsForBackgroundURLSessionCompletionHandler(uikit::UIApplication&, const std::string& identifier,
                                                                         std::function<void()> handler) override
    {
        record("session " + identifier);
        // Kept uncalled so the test can check the list waits for every subscriber before running
        // its own completion.
        completionHandler = std::move(handler);
    }
    void didCreateRootView(const std::shared_ptr<uikit::UIView>&) override { record("root view"); }

    // These stay empty until the matching callback runs, and each later call overwrites them.
    foundation::DictionaryRef launchOptions;
    foundation::DictionaryRef openOptions;
    uikit::RestorationHandler restorationHandler;
    std::function<void()> completionHandler;

private:
    // The name prefix lets one shared journal show the order across several subscribers.
    void record(const std::string& event) { journal_->push_back(name_ + ": " + event); }

    std::string name_;
    std::shared_ptr<std::vector<std::string>> journal_;
    std::set<std::string_view> implemented_;
    // Returned unchanged by all three bool callbacks.
    bool answer_;
};

} // namespace modules_test
