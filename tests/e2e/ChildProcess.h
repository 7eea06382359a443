#pragma once

// Runs a program as a person would from a shell: its standard input, output and error are pipes
// that the test writes and reads. Reads wait at most a given time, so a hung child fails the test
// instead of hanging it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class ChildProcess {
public:
    // Where the program's standard descriptors lead when not to the test's pipes.
    struct Options {
        std::optional<std::string> inputFile; // standard input read from this file
        bool inputClosed = false;             // started with standard input closed (<&-)
        bool outputClosed = false;            // started with standard output and error closed
    };

    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Writes all of text, taking in the program's output meanwhile.
    void write(const std::string& text);
    // Writes what the input pipe takes at once, without reading any output; returns how much.
    std::size_t writeAvailable(std::string_view text);
    // Reads what both outputs hold now, without waiting; standard output is dropped unread.
    void discardReadyOutput();
    void closeInput();
    // The next line of standard output (without its line break), or nullopt at end or time-out.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Waits until a stdout line contains needle; the lines read on the way are kept in stdoutLines().
    bool waitForOutput(const std::string& needle, std::chrono::milliseconds timeout);
    void kill(int signal);
    // Waits for the end and collects what remains of both outputs (unless readOutput is false:
    // then nobody reads them). The exit status, or 128 + the signal that ended it; nullopt on
    // time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout, bool readOutput = true);

    const std::vector<std::string>& stdoutLines() const { return stdoutLines_; }
    const std::string& standardError() const { return stderr_; }

private:
    bool pump(std::chrono::steady_clock::time_point deadline, bool untilLine);
    // Appends what one read of fd gives; closes fd and sets it to -1 at its end.
    static void readAvailable(int& fd, std::string& into);
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outBuffer_;
    std::string stderr_;
    std::vector<std::string> stdoutLines_;
    std::optional<int> status_;
};

} // namespace testing_support
