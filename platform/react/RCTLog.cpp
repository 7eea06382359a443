#include "platform/react/RCTLog.h"

#include <glog/logging.h>

#include <cerrno>
#include <mutex>

namespace react {
namespace {

struct ObserverSlot {
    std::mutex mutex;
    std::function<void(const RCTLogRecord&)> observer;
};

ObserverSlot& observerSlot()
{
    // Never destroyed: threads may still log while the process exits.
    static ObserverSlot* const slot = new ObserverSlot();
    return *slot;
}

void initializeLoggingOnce()
{
    // Lazily: setting glog up costs launch time that a quiet launch never needs to pay.
    static std::once_flag once;
    std::call_once(once, [] {
        FLAGS_logtostderr = true;
        if (!google::IsGoogleLoggingInitialized())
            google::InitGoogleLogging(program_invocation_short_name);
    });
}

google::LogSeverity severityFor(RCTLogLevel level)
{
    switch (level) {
    case RCTLogLevel::Trace:
    case RCTLogLevel::Info:
        return google::GLOG_INFO;
    case RCTLogLevel::Warning:
        return google::GLOG_WARNING;
    case RCTLogLevel::Error:
    case RCTLogLevel::Fatal:
        // A fatal record is reported, not turned into an abort: the runtime decides what follows.
        return google::GLOG_ERROR;
    }
    return google::GLOG_ERROR;
}

} // namespace

void _RCTLogNativeInternal(RCTLogLevel level, const char* fileName, int lineNumber, std::string_view message)
{
    initializeLoggingOnce();
    google::LogMessage(fileName, lineNumber, severityFor(level)).stream() << message;

    auto& slot = observerSlot();
    std::lock_guard lock(slot.mutex);
    if (slot.observer)
        slot.observer(RCTLogRecord{level, fileName, lineNumber, std::string(message)});
}

void setRCTLogObserverForTesting(std::function<void(const RCTLogRecord&)> observer)
{
    auto& slot = observerSlot();
    std::lock_guard lock(slot.mutex);
    slot.observer = std::move(observer);
}

} // namespace react
