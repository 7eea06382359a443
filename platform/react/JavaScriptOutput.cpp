#include "platform/react/JavaScriptOutput.h"

#include <cerrno>
#include <unistd.h>

namespace react {
namespace {

void writeAll(const std::string& line)
{
    // Straight to the descriptor, one write per line: nothing sits in a stdio buffer when stdout
    // is a pipe, and a short write goes on with the rest.
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

JavaScriptOutput& JavaScriptOutput::shared()
{
    // Never destroyed: a runtime thread may still report while the process exits.
    static JavaScriptOutput* const output = new JavaScriptOutput();
    return *output;
}

void JavaScriptOutput::emit(std::string_view event, const nlohmann::json& fields)
{
    nlohmann::json line = nlohmann::json::object();
    line["event"] = event;
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    // Replace, don't throw, on text that is not UTF-8 (a file name, an error from the system).
    write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JavaScriptOutput::emitWithBody(std::string_view event, const nlohmann::json& body)
{
    emit(event, nlohmann::json{{"body", body}});
}

void JavaScriptOutput::setSinkForTesting(std::function<void(const std::string& line)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void JavaScriptOutput::write(const std::string& line)
{
    std::lock_guard lock(mutex_);
    if (sink_) {
        sink_(line);
        return;
    }
    writeAll(line + "\n");
}

} // namespace react
