// Times `app-shell --run-for 0` on the sample bundle against a C++ hello world from the same build,
// in three situations a device meets:
//   warm        the container and its store exist from earlier launches, nothing is downloaded;
//   downloaded  a usable downloaded bundle is there and chosen (a fresh copy of a prepared container
//               each round, so that the crash-loop guard never trips);
//   fresh       the first launch: an empty container folder.
// Every app run is paired with a hello world run just before it (H W H D H F ...), so that the
// machine's drift cancels; each line is the median of the per-round ratios. Containers are made
// and removed outside the timed part.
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<std::string> appCommand(const fs::path& container)
{
    return {APP_SHELL_PATH, "--container", container.string(), "--app", SAMPLE_APP_PATH, "--run-for", "0"};
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Situation {
    const char* name;
    double atMost;
    const char* aim;
    std::vector<double> helloTimes, appTimes, ratios;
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
    const fs::path warm = work / "warm";
    const fs::path prepared = work / "prepared";
    const fs::path output = work / "output.txt";
    const std::vector<std::string> hello = {HELLO_WORLD_PATH};

    // The prepared container, as a device keeps it: a download in place and a store that two
    // launches have written (the first creates it, the second starts its log). The rounds' third
    // launch still chooses the download.
    fs::create_directories(prepared / "Documents/ota/active");
    fs::copy_file(fs::path(SAMPLE_APP_PATH) / "main.jsbundle", prepared / "Documents/ota/active/index.bundle");
    runMicroseconds(appCommand(prepared));
    runMicroseconds(appCommand(prepared));
    // The warm container: the same store, nothing downloaded any more.
    fs::copy(prepared, warm, fs::copy_options::recursive);
    fs::remove_all(warm / "Documents/ota");

    // Each round's containers, made before and removed after the timed runs.
    int serial = 0;
    auto freshCopyOfPrepared = [&] {
        const fs::path copy = work / ("downloaded-" + std::to_string(serial++));
        fs::copy(prepared, copy, fs::copy_options::recursive);
        return copy;
    };
    auto emptyContainer = [&] {
        const fs::path folder = work / ("fresh-" + std::to_string(serial++));
        fs::create_directory(folder);
        return folder;
    };

    // The downloaded bundle must be the one that loads, or that line would time the embedded one.
    {
        const fs::path copy = freshCopyOfPrepared();
        runMicroseconds(appCommand(copy), output.c_str());
        if (readFile(output).find("ota/active/index.bundle") == std::string::npos)
            die("the downloaded bundle was not chosen");
        fs::remove_all(copy);
    }

    // Warm-up: the page cache fills.
    for (int i = 0; i < 10; ++i) {
        runMicroseconds(hello);
        runMicroseconds(appCommand(warm));
    }

    Situation situations[] = {
        {"warm container", 2.4, "aim 2.0x", {}, {}, {}},
        {"downloaded bundle", 2.7, "", {}, {}, {}},
        {"fresh container", 3.0, "", {}, {}, {}},
    };
    for (int i = 0; i < rounds; ++i) {
        const fs::path downloaded = freshCopyOfPrepared();
        const fs::path fresh = emptyContainer();
        const fs::path containers[] = {warm, downloaded, fresh};
        for (std::size_t s = 0; s < std::size(situations); ++s) {
            Situation& situation = situations[s];
            situation.helloTimes.push_back(runMicroseconds(hello));
            situation.appTimes.push_back(runMicroseconds(appCommand(containers[s])));
            situation.ratios.push_back(situation.appTimes.back() / situation.helloTimes.back());
        }
        fs::remove_all(downloaded);
        fs::remove_all(fresh);
    }
    fs::remove_all(work);

    std::printf("rounds: %d (app-shell --run-for 0, each run right after a hello world run)\n", rounds);
    for (const Situation& situation : situations) {
        const double ratio = median(situation.ratios);
        std::printf("%-18s hello world %5.0f us  app-shell %6.0f us  median ratio %.2fx (target at most %.1fx%s%s)%s\n",
                    situation.name, median(situation.helloTimes), median(situation.appTimes), ratio,
                    situation.atMost, *situation.aim ? ", " : "", situation.aim, ratio <= situation.atMost ? "" : "  MISSED");
    }
    return 0;
}
