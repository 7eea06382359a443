/*
 * Starts a program with posix_spawn, with its standard input, output and error joined to pipes
 * that the test writes and reads under deadlines. Output is taken in through pump and
 * readAvailable: standard output goes into outBuffer_, and readLine cuts it into lines kept in
 * stdoutLines_; standard error is kept whole in stderr_. write also drains both outputs while it
 * waits, so a child blocked on full output cannot stall it. wait collects the remaining output,
 * reaps the child and caches its status in status_; the destructor kills and reaps a child that
 * was never waited for.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so the child inherits the test's environment.
extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : ChildProcess(program, arguments, Options{})
{
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, const Options& options)
{
    // All six ends close on exec. The dup2 copies placed at descriptors 0, 1 and 2 do not, so the
    // child keeps only its standard descriptors, and it sees end of input once in_ is closed.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a file or a closed input, the pipe's write end still exists in the test, but the child
    // never reads from it.
    if (options.inputClosed)
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else if (options.inputFile)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.inputFile->c_str(), O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    // The child's copies of the write ends close on exec, and the parent closes its own below, so
    // out_ and err_ read end-of-file at once.
    if (options.outputClosed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    }

    // The entries point into program and arguments, which outlive the spawn; argv must end with
    // nullptr.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so program must be a path such as /usr/bin/env.
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    // Ours alone (the program's end is another open file): write() waits with poll.
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess()
{
    // status_ is set only by wait(); otherwise the child is killed and reaped so no process or
    // zombie is left behind.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0)
            ::close(fd);
}

void ChildProcess::write(const std::string& text)
{
    // The program reads no more while its output waits for us: take in its output as we go, as a
    // shell's pipeline would, or both sides wait for each other.
    std::size_t written = 0;
    while (written < text.size()) {
        // The poll has no time-out. poll ignores descriptors already set to -1 at their end, and
        // their revents stay 0.
        pollfd fds[3] = {{in_, POLLOUT, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
        const int ready = ::poll(fds, 3, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw std::runtime_error("cannot write to the child's input");
        for (int i = 1; i < 3; ++i)
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                readAvailable(i == 1 ? out_ : err_, i == 1 ? outBuffer_ : stderr_);
        // Error or hang-up on the input also proceeds to the write, so a child that closed its
        // input makes write fail instead of polling forever.
        if (!(fds[0].revents & (POLLOUT | POLLERR | POLLHUP)))
            continue;
        // in_ is non-blocking, so a full pipe gives EAGAIN and the loop polls again; a partial
        // write advances written.
        const ssize_t n = ::write(in_, text.data() + written, text.size() - written);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            throw std::runtime_error("cannot write to the child's input");
        written += static_cast<size_t>(n);
    }
}

std::size_t ChildProcess::writeAvailable(std::string_view text)
{
    // A single non-blocking write: a full pipe returns 0 instead of waiting.
    const ssize_t n = ::write(in_, text.data(), text.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    if (n < 0)
        throw std::runtime_error("cannot write to the child's input");
    return static_cast<std::size_t>(n);
}

void ChildProcess::discardReadyOutput()
{
    for (;;) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        // This stops when poll reports nothing ready, including once both descriptors are -1,
        // which poll ignores.
        if (::poll(fds, 2, 0) <= 0)
            return;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::string dropped;
            readAvailable(out_, dropped);
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            readAvailable(err_, stderr_);
    }
}

void ChildProcess::readAvailable(int& fd, std::string& into)
{
    char buffer[65536];
    // Called only after poll reports the descriptor ready, so the read does not block; one call
    // reads at most 64 KiB.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        ::close(fd);
        // fd is a reference to the member, so later polls skip this output.
        fd = -1;
        return;
    }
    into.append(buffer, static_cast<size_t>(n));
}

void ChildProcess::closeInput()
{
    // Safe to call twice: in_ becomes -1 after the first call.
    if (in_ >= 0)
        ::close(in_);
    in_ = -1;
}

// Reads what is ready on both outputs until a whole stdout line is buffered (untilLine), both
// outputs end, or the deadline passes. True when it stopped for a line.
bool ChildProcess::pump(std::chrono::steady_clock::time_point deadline, bool untilLine)
{
    for (;;) {
        // A line already buffered is returned before any poll, so repeated readLine calls do not
        // wait for data already read.
        if (untilLine && outBuffer_.find('\n') != std::string::npos)
            return true;
        if (out_ < 0 && err_ < 0)
            return false;
        // The remaining time is rounded down to whole milliseconds, so a deadline less than 1 ms
        // away counts as passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                readAvailable(i == 0 ? out_ : err_, i == 0 ? outBuffer_ : stderr_);
        }
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    pump(std::chrono::steady_clock::now() + timeout, true);
    const auto newline = outBuffer_.find('\n');
    // A final piece of output without a line break is never returned, and stays out of
    // stdoutLines().
    if (newline == std::string::npos)
        return std::nullopt;
    std::string line = outBuffer_.substr(0, newline);
    outBuffer_.erase(0, newline + 1);
    stdoutLines_.push_back(line);
    return line;
}

bool ChildProcess::waitForOutput(const std::string& needle, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The time left is recomputed for each line; lines that do not match are still stored by
        // readLine.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto line = readLine(std::max(left, std::chrono::milliseconds(0)));
        if (!line)
            return false;
        if (line->find(needle) != std::string::npos)
            return true;
    }
}

void ChildProcess::kill(int signal)
{
    ::kill(pid_, signal);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout, bool readOutput)
{
    // The cached status is returned on every later call.
    if (status_)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (readOutput) {
        // This reads until both outputs end or the deadline passes; the readLine(0) loop then
        // moves every complete buffered line into stdoutLines_.
        pump(deadline, false);
        while (readLine(std::chrono::milliseconds(0))) {
        }
    }
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // For example, exit(2) gives 2, and SIGTERM gives 128 + 15 = 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // The child is checked with WNOHANG every 2 ms until the shared deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace testing_support
