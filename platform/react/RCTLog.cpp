#include "platform/react/RCTLog.h"

#include "platform/foundation/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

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

using BackendWrite = void (*)(int severity, const char* fileName, int lineNumber, const char* message, std::size_t length);

std::atomic<bool> backendLoaded{false};

// glog's severities: INFO, WARNING, ERROR. A fatal record is reported, not turned into an abort:
// the runtime decides what follows.
int severityFor(RCTLogLevel level)
{
    switch (level) {
    case RCTLogLevel::Trace:
    case RCTLogLevel::Info:
        return 0;
    case RCTLogLevel::Warning:
        return 1;
    case RCTLogLevel::Error:
    case RCTLogLevel::Fatal:
        return 2;
    }
    return 2;
}

// The glog writer lives in a shared object of its own, loaded on the first log call: beside the
// executable when installed, else where the build put it.
BackendWrite loadBackend()
{
    static const BackendWrite write = [] () -> BackendWrite {
        std::vector<std::string> candidates;
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            candidates.push_back((self.parent_path() / RCT_LOG_BACKEND_FILE_NAME).string());
        candidates.push_back(RCT_LOG_BACKEND_BUILD_PATH);
        for (const auto& candidate : candidates) {
            if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                if (auto symbol = reinterpret_cast<BackendWrite>(::dlsym(handle, "rctLogGlogWrite"))) {
                    backendLoaded.store(true);
                    return symbol;
                }
            }
        }
        return nullptr;
    }();
    return write;
}

// Without the writer the record still reaches standard error, in glog's layout.
void writeWithoutBackend(RCTLogLevel level, const char* fileName, int lineNumber, std::string_view message)
{
    static constexpr char kLetters[] = "IWE";
    const char* base = std::strrchr(fileName, '/');
    std::string line(1, kLetters[severityFor(level)]);
    line += " " + std::to_string(::getpid()) + " " + (base ? base + 1 : fileName) + ":" + std::to_string(lineNumber) + "] ";
    line.append(message);
    line += "\n";
    foundation::writeFully(STDERR_FILENO, line);
}

} // namespace

void _RCTLogNativeInternal(RCTLogLevel level, const char* fileName, int lineNumber, std::string_view message)
{
    if (BackendWrite write = loadBackend())
        write(severityFor(level), fileName, lineNumber, message.data(), message.size());
    else
        writeWithoutBackend(level, fileName, lineNumber, message);

    auto& slot = observerSlot();
    std::lock_guard lock(slot.mutex);
    if (slot.observer)
        slot.observer(RCTLogRecord{level, fileName, lineNumber, std::string(message)});
}

bool RCTLogBackendLoadedForTesting()
{
    return backendLoaded.load();
}

void setRCTLogObserverForTesting(std::function<void(const RCTLogRecord&)> observer)
{
    auto& slot = observerSlot();
    std::lock_guard lock(slot.mutex);
    slot.observer = std::move(observer);
}

} // namespace react
