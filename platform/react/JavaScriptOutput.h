#pragma once

// What the JavaScript side sees, as one JSON object a line on standard output, each line flushed
// as it is written (also into a pipe). Lines from several threads never interleave.
//   {"event":"bundle-loaded","url":"<absoluteString>","bytes":N}
//   {"event":"bundle-load-failed","error":"..."}
// An event sent through the device event emitter is {"event":"<name>","body":{...}}.

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace react {

class JavaScriptOutput {
public:
    static JavaScriptOutput& shared();

    // Writes {"event":event, ...fields} with the fields in the order given; fields must be a JSON
    // object (or null for none).
    void emit(std::string_view event, const nlohmann::ordered_json& fields = nullptr);
    // Writes {"event":event,"body":body}.
    void emitWithBody(std::string_view event, const nlohmann::json& body);

    // Tests: each line goes to sink instead of standard output; an empty function restores it.
    void setSinkForTesting(std::function<void(const std::string& line)> sink);

    JavaScriptOutput(const JavaScriptOutput&) = delete;
    JavaScriptOutput& operator=(const JavaScriptOutput&) = delete;

private:
    JavaScriptOutput() = default;
    void write(const std::string& line);

    std::mutex mutex_;
    std::function<void(const std::string&)> sink_;
};

} // namespace react
