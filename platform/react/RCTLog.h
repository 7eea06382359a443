#pragma once

// React Native's native log call: a level, the source file and line, and a message, written
// through glog to standard error. glog is loaded and set up on the first log call, not at process
// start, since it costs launch time that a quiet launch never needs. Safe from any thread.

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace react {

enum class RCTLogLevel { Trace = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

void _RCTLogNativeInternal(RCTLogLevel level, const char* fileName, int lineNumber, std::string_view message);

struct RCTLogRecord {
    RCTLogLevel level;
    std::string fileName;
    int lineNumber;
    std::string message;
};

// Tests: whether the glog writer has been loaded.
bool RCTLogBackendLoadedForTesting();

// Tests: also hands every record to observer, on the logging thread; an empty function removes it.
void setRCTLogObserverForTesting(std::function<void(const RCTLogRecord&)> observer);

} // namespace react

#define RCTLogError(message) ::react::_RCTLogNativeInternal(::react::RCTLogLevel::Error, __FILE__, __LINE__, (message))
#define RCTLogWarn(message) ::react::_RCTLogNativeInternal(::react::RCTLogLevel::Warning, __FILE__, __LINE__, (message))
// A broken invariant of the runtime: logged at error level, then the process stops.
#define RCTAssert(condition, message)                                                                     \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            ::react::_RCTLogNativeInternal(::react::RCTLogLevel::Fatal, __FILE__, __LINE__, (message));   \
            ::abort();                                                                                   \
        }                                                                                                \
    } while (false)
#define RCTLogInfo(message) ::react::_RCTLogNativeInternal(::react::RCTLogLevel::Info, __FILE__, __LINE__, (message))
