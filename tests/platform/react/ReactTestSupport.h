#pragma once

// Shared pieces of the React Native stand-in's tests: a factory delegate whose bundle answers are
// scripted and whose calls are recorded, the JavaScript output captured as parsed lines, and an
// app bundle with or without the architecture switch.

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/react/JavaScriptOutput.h"
#include "platform/react/RCTBridge.h"
#include "platform/react/RCTDefaultReactNativeFactoryDelegate.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/JavaScriptOutputCapture.h"
#include "tests/support/TestSupport.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace react_test {

inline foundation::URL fileURL(const std::filesystem::path& path)
{
    return foundation::URL::fileURLWithPath(path);
}

// Rewrites the sandbox's Info.plist; nullopt leaves "RCTNewArchEnabled" out.
inline void writeInfoPlist(const testing_support::SandboxScope& sandbox, std::optional<bool> newArchEnabled)
{
    std::string entry;
    if (newArchEnabled)
        entry = std::string("  <key>RCTNewArchEnabled</key><") + (*newArchEnabled ? "true" : "false") + "/>\n";
    testing_support::writeFile(sandbox.appBundle() / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.example.shell.tests</string>
)" + entry + R"(</dict>
</plist>
)");
    // The main bundle is read again on its next use.
    foundation::Sandbox::set(foundation::Sandbox::current());
}

class RecordingDelegate : public react::RCTDefaultReactNativeFactoryDelegate {
public:
    // Each bundleURL() call takes the next answer; the last one repeats.
    void setAnswers(std::deque<BundleLocation> answers)
    {
        std::lock_guard lock(mutex_);
        answers_ = std::move(answers);
    }
    // The window whose state bundleURL() records.
    void watchWindow(std::shared_ptr<uikit::UIWindow> window) { window_ = std::move(window); }

    BundleLocation bundleURL() override
    {
        std::lock_guard lock(mutex_);
        std::string state;
        if (window_)
            state = window_->isKeyWindow() || !window_->isHidden() ? " (window shown)" : " (window hidden)";
        events_.push_back("bundleURL" + state);
        bundleURLThreads_.push_back(std::this_thread::get_id());
        if (answers_.empty())
            return std::nullopt;
        BundleLocation answer = answers_.front();
        if (answers_.size() > 1)
            answers_.pop_front();
        return answer;
    }
    BundleLocation sourceURLForBridge(react::RCTBridge& bridge) override
    {
        {
            std::lock_guard lock(mutex_);
            events_.push_back("sourceURLForBridge");
        }
        if (bridge.bundleURL())
            return bridge.bundleURL();
        return bundleURL();
    }
    std::shared_ptr<uikit::UIViewController> createRootViewController() override
    {
        record("createRootViewController");
        return RCTDefaultReactNativeFactoryDelegate::createRootViewController();
    }
    void setRootViewToRootViewController(std::shared_ptr<uikit::UIView> rootView, uikit::UIViewController& controller) override
    {
        record("setRootViewToRootViewController");
        RCTDefaultReactNativeFactoryDelegate::setRootViewToRootViewController(std::move(rootView), controller);
    }

    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::thread::id> bundleURLThreads() const
    {
        std::lock_guard lock(mutex_);
        return bundleURLThreads_;
    }

private:
    void record(std::string event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }

    mutable std::mutex mutex_;
    std::deque<BundleLocation> answers_;
    std::shared_ptr<uikit::UIWindow> window_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> bundleURLThreads_;
};

using OutputCapture = testing_support::JavaScriptOutputCapture;

} // namespace react_test
