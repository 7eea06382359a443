/*
 * While it lives, the capture installs a sink on the shared JavaScriptOutput. The sink parses each
 * line as JSON and stores it under a mutex. The destructor removes the sink, and lines() returns a
 * copy.
 */
#pragma once

// Collects what the JavaScript side receives (one JSON object a line) while it lives.

#include "platform/react/JavaScriptOutput.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

class JavaScriptOutputCapture {
public:
    JavaScriptOutputCapture()
    {
        react::JavaScriptOutput::shared().setSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            // nlohmann::json::parse throws on a line that is not valid JSON.
            lines_.push_back(nlohmann::json::parse(line));
        });
    }
    ~JavaScriptOutputCapture() { react::JavaScriptOutput::shared().setSinkForTesting(nullptr); }
    JavaScriptOutputCapture(const JavaScriptOutputCapture&) = delete;
    JavaScriptOutputCapture& operator=(const JavaScriptOutputCapture&) = delete;

    std::vector<nlohmann::json> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> lines_;
};

} // namespace testing_support
