#include "platform/react/JavaScriptOutput.h"

#include "platform/foundation/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace react {
namespace {


} // namespace

JavaScriptOutput& JavaScriptOutput::shared()
{
    // Never destroyed: a runtime thread may still report while the process exits.
    static JavaScriptOutput* const output = new JavaScriptOutput();
    return *output;
}

void JavaScriptOutput::emit(std::string_view event, const nlohmann::ordered_json& fields)
{
    // "event" first, as a person reading the stream expects.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["event"] = event;
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    // Replace, don't throw, on text that is not UTF-8 (a file name, an error from the system).
    write(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void JavaScriptOutput::emitWithBody(std::string_view event, const nlohmann::json& body)
{
    emit(event, nlohmann::ordered_json{{"body", nlohmann::ordered_json(body)}});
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
    foundation::writeFully(STDOUT_FILENO, line + "\n");
}

} // namespace react
