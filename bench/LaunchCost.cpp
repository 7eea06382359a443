// Times `app-shell --run-for 0` on the sample bundle against two baselines from the same build:
//   plain launch  bench/PlainLaunch.cpp, the launch's own work as a plain program with the same
//                 libraries and a default link; the target is to cost no more than it;
//   hello world   bench/HelloWorld.cpp, a process that starts and ends; for reference only, since
//                 that ratio moves with what process start-up costs on the machine.
// in three situations a device meets:
//   warm        the container and its store exist from earlier launches, nothing is downloaded;
//   downloaded  a usable downloaded bundle is there and chosen (a fresh copy of a prepared container
//               each round, so that the crash-loop guard never trips);
//   fresh       the first launch: an empty container folder.
// The app and the plain launch each have their own containers, prepared the same way by their own
// runs. Each round runs every situation as hello world, then the app and the plain launch (which of
// the two first alternates), so that the machine's drift cancels; each line gives the medians of
// the per-round ratios. Containers are made, synced to disk as a device leaves them, and removed
// outside the timed part.
//   launch_cost [ROUNDS]   (default 200)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "launch_cost: %s\n", message.c_str());
    std::exit(1);
}

// Wall time of one run from spawn to reaped exit, standard output to outputFile; exits the bench
// when the program fails.
double runMicroseconds(const std::vector<std::string>& command, const char* outputFile = "/dev/null")
{
    std::vector<char*> argv;
    for (const auto& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input at its end, as under CI: a terminal or a pipe would time another way of reading commands.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(std::string(argv[0]) + " failed");
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The value below which a fraction q of values lie (linear between neighbours).
double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    if (below + 1 >= values.size())
        return values.back();
    return values[below] + (at - static_cast<double>(below)) * (values[below + 1] - values[below]);
}

double median(const std::vector<double>& values)
{
    return quantile(values, 0.5);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fsyncPath(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        die("cannot sync " + path.string());
    ::close(fd);
}

// A container as a device leaves it: every file and folder in it, and its entry in its parent, on
// disk. A copy left dirty would be written by the first fsync of the timed launch (on ext4 a
// journal commit also writes the data of files it names), which a device never pays.
void syncToDisk(const fs::path& container)
{
    for (const auto& entry : fs::recursive_directory_iterator(container)) {
        if (entry.is_regular_file())
            fsyncPath(entry.path(), O_RDONLY);
        else if (entry.is_directory())
            fsyncPath(entry.path(), O_RDONLY | O_DIRECTORY);
    }
    fsyncPath(container, O_RDONLY | O_DIRECTORY);
    fsyncPath(container.parent_path(), O_RDONLY | O_DIRECTORY);
}

struct Program {
    const char* name;
    const char* path;
    std::vector<std::string> command(const fs::path& container) const
    {
        return {path, "--container", container.string(), "--app", SAMPLE_APP_PATH, "--run-for", "0"};
    }
};

// One launching program's containers: prepared holds a downloaded bundle and a store that two
// launches have written (the first creates it, the second writes to it again), so that the rounds'
// third launch still chooses the download; warm is the same store with nothing downloaded any more.
struct Containers {
    fs::path prepared, warm;
};

Containers prepareContainers(const Program& program, const fs::path& folder)
{
    Containers containers{folder / "prepared", folder / "warm"};
    fs::create_directories(containers.prepared / "Documents/ota/active");
    fs::copy_file(fs::path(SAMPLE_APP_PATH) / "main.jsbundle", containers.prepared / "Documents/ota/active/index.bundle");
    runMicroseconds(program.command(containers.prepared));
    runMicroseconds(program.command(containers.prepared));
    fs::copy(containers.prepared, containers.warm, fs::copy_options::recursive);
    fs::remove_all(containers.warm / "Documents/ota");
    syncToDisk(containers.warm);
    return containers;
}

// Situations, in the order each round runs them.
enum Situation { Warm, Downloaded, Fresh, kSituations };
constexpr const char* kSituationNames[kSituations] = {"warm container", "downloaded bundle", "fresh container"};

// The container a situation runs in, made fresh where it is used up by the run.
fs::path containerFor(Situation situation, const Containers& containers, const fs::path& target)
{
    switch (situation) {
    case Warm:
        return containers.warm;
    case Downloaded:
        fs::copy(containers.prepared, target, fs::copy_options::recursive);
        break;
    case Fresh:
    case kSituations:
        fs::create_directory(target);
        break;
    }
    syncToDisk(target);
    return target;
}

struct Times {
    std::vector<double> hello, plain, app;
};

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: launch_cost [ROUNDS]\n");
        return 2;
    }
    char workTemplate[] = "/tmp/launch-cost-XXXXXX";
    if (!::mkdtemp(workTemplate))
        die("cannot make a work folder");
    const fs::path work = workTemplate;
    const fs::path output = work / "output.txt";
    const std::vector<std::string> hello = {HELLO_WORLD_PATH};
    const Program app{"app-shell", APP_SHELL_PATH};
    const Program plain{"plain launch", PLAIN_LAUNCH_PATH};
    const Containers appContainers = prepareContainers(app, work / "app");
    const Containers plainContainers = prepareContainers(plain, work / "plain");

    // Both programs must do the same thing in each situation: the same line with their own
    // container's path in it, and in the downloaded situation the downloaded bundle loaded.
    for (int s = 0; s < kSituations; ++s) {
        const auto situation = static_cast<Situation>(s);
        std::string lines[2];
        const Program* programs[2] = {&app, &plain};
        const Containers* containers[2] = {&appContainers, &plainContainers};
        for (int p = 0; p < 2; ++p) {
            const fs::path container = containerFor(situation, *containers[p], work / "check");
            runMicroseconds(programs[p]->command(container), output.c_str());
            lines[p] = readFile(output);
            const std::string prefix = "file://" + container.string() + "/";
            if (const auto at = lines[p].find(prefix); at != std::string::npos)
                lines[p].replace(at, prefix.size(), "file://CONTAINER/");
            if (situation != Warm)
                fs::remove_all(container);
        }
        if (lines[0] != lines[1])
            die(std::string(kSituationNames[s]) + ": app-shell printed " + lines[0] + " the plain launch " + lines[1]);
        if (situation == Downloaded && lines[0].find("file://CONTAINER/Documents/ota/active/index.bundle") == std::string::npos)
            die("the downloaded bundle was not chosen");
    }

    // Warm-up: the page cache fills.
    for (int i = 0; i < 10; ++i) {
        runMicroseconds(hello);
        runMicroseconds(plain.command(plainContainers.warm));
        runMicroseconds(app.command(appContainers.warm));
    }

    const std::string loadBefore = readFile("/proc/loadavg");
    Times times[kSituations];
    for (int i = 0; i < rounds; ++i) {
        fs::path appContainer[kSituations], plainContainer[kSituations];
        for (int s = 0; s < kSituations; ++s) {
            const auto situation = static_cast<Situation>(s);
            const std::string suffix = std::to_string(s) + "-" + std::to_string(i);
            appContainer[s] = containerFor(situation, appContainers, work / ("app-" + suffix));
            plainContainer[s] = containerFor(situation, plainContainers, work / ("plain-" + suffix));
        }
        for (int s = 0; s < kSituations; ++s) {
            Times& t = times[s];
            t.hello.push_back(runMicroseconds(hello));
            if (i % 2 == 0) {
                t.app.push_back(runMicroseconds(app.command(appContainer[s])));
                t.plain.push_back(runMicroseconds(plain.command(plainContainer[s])));
            } else {
                t.plain.push_back(runMicroseconds(plain.command(plainContainer[s])));
                t.app.push_back(runMicroseconds(app.command(appContainer[s])));
            }
        }
        for (int s = 0; s < kSituations; ++s) {
            if (s != Warm) {
                fs::remove_all(appContainer[s]);
                fs::remove_all(plainContainer[s]);
            }
        }
    }
    const std::string loadAfter = readFile("/proc/loadavg");
    fs::remove_all(work);

    constexpr double kAtMostPlain = 1.0;
    std::printf("rounds: %d; in each, per situation: hello world, then app-shell and the plain launch in turns "
                "(all with --run-for 0 where they take it)\n",
                rounds);
    std::printf("baseline, with target: plain launch (bench/PlainLaunch.cpp), the launch's work as one plain function: "
                "CLI11, libplist, SQLite in WAL mode, nlohmann-json, as shared libraries with a default link\n");
    std::printf("baseline, for reference: hello world (bench/HelloWorld.cpp), process start-up alone; no target, since "
                "it moves with the machine\n");
    std::printf("load average (1, 5, 15 min) before: %.14s  after: %.14s\n", loadBefore.c_str(), loadAfter.c_str());
    for (int s = 0; s < kSituations; ++s) {
        const Times& t = times[s];
        std::vector<double> toPlain, toHello;
        for (std::size_t r = 0; r < t.app.size(); ++r) {
            toPlain.push_back(t.app[r] / t.plain[r]);
            toHello.push_back(t.app[r] / t.hello[r]);
        }
        const double ratio = median(toPlain);
        std::printf("%-18s app-shell %5.0f us  plain launch %5.0f us  hello world %5.0f us  |  app/plain %.2fx "
                    "(middle half %.2f-%.2fx; target at most %.1fx)%s  app/hello world %.2fx\n",
                    kSituationNames[s], median(t.app), median(t.plain), median(t.hello), ratio, quantile(toPlain, 0.25),
                    quantile(toPlain, 0.75), kAtMostPlain, ratio <= kAtMostPlain ? "" : " MISSED", median(toHello));
    }
    return 0;
}
