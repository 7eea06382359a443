// The runtime log's writer, kept out of the program and loaded on the first log call: linking glog
// into the executable would run its start-up work (flags, user lookup, three more shared objects) in
// every launch, and a quiet launch logs nothing.

#include <glog/logging.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <string_view>

extern "C" __attribute__((visibility("default"))) void rctLogGlogWrite(int severity, const char* fileName, int lineNumber,
                                                                       const char* message, std::size_t length)
{
    static std::once_flag once;
    std::call_once(once, [] {
        FLAGS_logtostderr = true;
        if (!google::IsGoogleLoggingInitialized())
            google::InitGoogleLogging(program_invocation_short_name);
    });
    google::LogMessage(fileName, lineNumber, severity).stream() << std::string_view(message, length);
}
