// Times `app-shell --run-for 0` on the sample bundle against a C++ hello world from the same build,
// interleaved A B A B ... so that the machine's drift cancels, and prints the median of the
// per-round ratios. The target is at most 2x, the aim 1.5x.
//   launch_cost [ROUNDS]   (default 200)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time of one run from spawn to reaped exit; exits the bench when the program fails.
double runMicroseconds(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const auto& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "launch_cost: %s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: launch_cost [ROUNDS]\n");
        return 2;
    }
    char containerTemplate[] = "/tmp/launch-cost-XXXXXX";
    if (!::mkdtemp(containerTemplate)) {
        std::perror("launch_cost: mkdtemp");
        return 1;
    }
    const std::vector<std::string> hello = {HELLO_WORLD_PATH};
    const std::vector<std::string> app = {APP_SHELL_PATH, "--container", containerTemplate, "--app", SAMPLE_APP_PATH,
                                          "--run-for", "0"};

    // The first launch creates the container and its store; like a device, the rounds find them there.
    for (int i = 0; i < 10; ++i) {
        runMicroseconds(hello);
        runMicroseconds(app);
    }
    std::vector<double> helloTimes, appTimes, ratios;
    for (int i = 0; i < rounds; ++i) {
        helloTimes.push_back(runMicroseconds(hello));
        appTimes.push_back(runMicroseconds(app));
        ratios.push_back(appTimes.back() / helloTimes.back());
    }
    std::filesystem::remove_all(containerTemplate);

    std::printf("rounds: %d (interleaved hello world, app-shell --run-for 0)\n", rounds);
    std::printf("hello world: median %.0f us\n", median(helloTimes));
    std::printf("app-shell:   median %.0f us\n", median(appTimes));
    std::printf("median ratio: %.2fx (target at most 2x, aim 1.5x)\n", median(ratios));
    return 0;
}
