// Files the real program reads, as a broken or hostile device may leave them: the Info.plist, the
// cloud settings file and the downloaded bundle as folders, FIFOs, devices, unreadable files, lists
// nested 30,000 deep and a 10 GB bundle. Each launch goes on: one line says what was wrong, the
// runtime reports its bundle (the embedded one, or the failed load), and the app ends when asked.

#include "PropertyListBytes.h"
#include "ShellRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace {

using testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::Container;
using testing_support::fileURL;
using testing_support::kRunTimeout;
using testing_support::nextBundleEvent;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The file a row puts in place.
enum class Target { InfoPlist, CloudSettings, DownloadedBundle };
// How the row asks the app to end.
enum class Ending { Quit, RunFor, Terminate };

// A copy of the sample app bundle beside a fresh container, for one launch.
class Device {
public:
    Device() { fs::copy(SAMPLE_APP_PATH, app_, fs::copy_options::recursive); }

    const fs::path& app() const { return app_; }
    const Container& container() const { return container_; }
    fs::path path(Target target) const
    {
        switch (target) {
        case Target::InfoPlist:
            return app_ / "Info.plist";
        case Target::CloudSettings:
            return app_ / "CloudServices.plist";
        case Target::DownloadedBundle:
            break;
        }
        return container_.downloadedBundle();
    }
    // Clears the way for something else at target's path.
    fs::path replace(Target target) const
    {
        const auto file = path(target);
        fs::create_directories(file.parent_path());
        fs::remove(file);
        return file;
    }
    std::string embeddedURL() const { return fileURL(app_ / "main.jsbundle"); }

    // wrapper: a program and its arguments that run app-shell (prlimit), or none. Without
    // --container the program reads the Info.plist once more, for the folder's name.
    std::unique_ptr<ChildProcess> launch(Ending ending, std::vector<std::string> wrapper = {}, bool defaultContainer = false) const
    {
        std::vector<std::string> arguments = {"--container", container_.path().string(), "--app", app_.string()};
        if (defaultContainer) {
            arguments.erase(arguments.begin(), arguments.begin() + 2);
            wrapper.insert(wrapper.begin(), {"/usr/bin/env", "XDG_DATA_HOME=" + container_.path().string()});
        }
        if (ending == Ending::RunFor)
            arguments.insert(arguments.end(), {"--run-for", "0.2"});
        if (wrapper.empty())
            return std::make_unique<ChildProcess>(APP_SHELL_PATH, arguments);
        wrapper.push_back(APP_SHELL_PATH);
        wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
        const std::string program = wrapper.front();
        return std::make_unique<ChildProcess>(program, std::vector<std::string>(wrapper.begin() + 1, wrapper.end()));
    }

private:
    TempDir dir_;
    fs::path app_ = dir_.path() / "app";
    Container container_;
};

// Ends the app as asked and expects a clean exit.
void end(ChildProcess& app, Ending ending)
{
    if (ending == Ending::Quit)
        app.write("quit\n");
    else if (ending == Ending::Terminate)
        app.kill(SIGTERM);
    EXPECT_EQ(app.wait(kRunTimeout), 0) << app.standardError();
}

// The log lines that name file.
std::vector<std::string> linesNaming(const std::string& log, const fs::path& file)
{
    std::vector<std::string> lines;
    std::string_view rest = log;
    while (!rest.empty()) {
        const auto end = std::min(rest.find('\n'), rest.size());
        const auto line = rest.substr(0, end);
        if (line.find(file.string()) != std::string_view::npos)
            lines.emplace_back(line);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return lines;
}

struct Row {
    const char* name;
    Target target;
    std::function<void(const fs::path&)> place; // puts the hostile item at the path
    const char* reason;                          // in the one line, or in the failed load's error
    Ending ending = Ending::Quit;
    bool defaultContainer = false;
};

// A property list refused: one line names it and why; the embedded bundle loads. A downloaded
// bundle refused: the load fails with the reason, and nothing is logged about it.
void expectRefused(const Row& row)
{
    SCOPED_TRACE(row.name);
    Device device;
    const auto file = device.replace(row.target);
    row.place(file);
    auto app = device.launch(row.ending, {}, row.defaultContainer);
    const auto event = nextBundleEvent(*app);
    ASSERT_TRUE(event.is_object()) << "no bundle event: " << app->standardError();
    end(*app, row.ending);
    const auto lines = linesNaming(app->standardError(), file);
    if (row.target == Target::DownloadedBundle) {
        EXPECT_EQ(event["event"], "bundle-load-failed");
        EXPECT_THAT(event.value("error", ""), HasSubstr(file.string() + ": " + row.reason));
        EXPECT_TRUE(lines.empty()) << app->standardError();
        return;
    }
    EXPECT_EQ(event["event"], "bundle-loaded");
    EXPECT_EQ(event["url"], device.embeddedURL());
    ASSERT_EQ(lines.size(), 1u) << app->standardError();
    EXPECT_THAT(lines[0], HasSubstr(row.reason));
}

auto folder = [](const fs::path& file) { fs::create_directory(file); };
auto linkTo(fs::path target)
{
    return [target](const fs::path& file) { fs::create_symlink(target, file); };
}
auto fifo = [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); };
auto linkToFifo = [](const fs::path& file) {
    const auto target = file.parent_path() / "pipe";
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    fs::create_symlink(target, file);
};
auto linkToFolder = [](const fs::path& file) {
    fs::create_directory(file.parent_path() / "elsewhere");
    fs::create_symlink(file.parent_path() / "elsewhere", file);
};

TEST(HostileFile, ReadErrorsAreReportedAndTheLaunchGoesOn)
{
    const Row rows[] = {
        {"Info.plist is a folder", Target::InfoPlist, folder, "it is a directory"},
        {"Info.plist links to /proc/self/mem", Target::InfoPlist, linkTo("/proc/self/mem"), "Input/output error"},
        {"Info.plist is a folder, default container", Target::InfoPlist, folder, "it is a directory", Ending::Quit, true},
        {"settings file is a folder", Target::CloudSettings, folder, "it is a directory"},
        {"settings file links to /proc/self/mem", Target::CloudSettings, linkTo("/proc/self/mem"), "Input/output error"},
        {"bundle links to a folder", Target::DownloadedBundle, linkToFolder, "it is a directory"},
        {"bundle links to /proc/self/mem", Target::DownloadedBundle, linkTo("/proc/self/mem"), "Input/output error"},
    };
    for (const auto& row : rows)
        expectRefused(row);
}

TEST(HostileFile, DeepOrUndecodablePropertyListsAreMalformed)
{
    using testing_support::nestedArraysBinary;
    using testing_support::nestedArraysXML;
    auto write = [](std::string contents) {
        return [contents = std::move(contents)](const fs::path& file) { testing_support::writeFile(file, contents); };
    };
    const char* tooDeep = "is malformed: nested deeper than 256 levels";
    const Row rows[] = {
        {"Info.plist, XML, 30000 deep", Target::InfoPlist, write(nestedArraysXML(30000)), tooDeep},
        {"Info.plist, binary, 30000 deep", Target::InfoPlist, write(nestedArraysBinary(30000)), tooDeep},
        {"settings file, XML, 30000 deep", Target::CloudSettings, write(nestedArraysXML(30000)), tooDeep},
        {"settings file, binary, 30000 deep", Target::CloudSettings, write(nestedArraysBinary(30000)), tooDeep},
        {"Info.plist, binary, 300 deep", Target::InfoPlist, write(nestedArraysBinary(300)), tooDeep},
        // 1 MB on disk, 1 GB once each reference is a copy.
        {"Info.plist, binary, a 1 MB string shared 1,000 times", Target::InfoPlist,
         write(testing_support::binaryPropertyList({testing_support::arrayOf(1000, 1), testing_support::asciiText(1 << 20)})),
         "is malformed: values of more than"},
        // Read by module set-up, which writes it out as JSON: bytes that are not UTF-8 would throw.
        {"Info.plist, a bundle name that is not UTF-8", Target::InfoPlist,
         write("<plist><dict><key>CFBundleName</key><array><string>\xff</string></array></dict></plist>"),
         "is malformed: it holds text that is not UTF-8"},
    };
    for (const auto& row : rows)
        expectRefused(row);

    // Nesting the parser copes with is kept: the lists still configure the app, and nothing is logged.
    for (const Target target : {Target::InfoPlist, Target::CloudSettings}) {
        Device device;
        const auto file = device.path(target);
        std::string text = testing_support::readFile(file);
        const auto dict = text.find("<dict>");
        ASSERT_NE(dict, std::string::npos);
        std::string nested = "<key>Nested</key>";
        for (int i = 0; i < 200; ++i)
            nested += "<array>";
        for (int i = 0; i < 200; ++i)
            nested += "</array>";
        text.insert(dict + 6, nested);
        testing_support::writeFile(file, text);
        auto app = device.launch(Ending::Quit);
        const auto event = nextBundleEvent(*app);
        ASSERT_TRUE(event.is_object()) << app->standardError();
        EXPECT_EQ(event["event"], "bundle-loaded");
        end(*app, Ending::Quit);
        EXPECT_TRUE(linesNaming(app->standardError(), file).empty()) << app->standardError();
        EXPECT_THAT(app->standardError(), testing::Not(HasSubstr("Not configured")));
    }
}

TEST(HostileFile, FilesThatAreNotRegularDoNotHoldUpTheMainLoop)
{
    const Row rows[] = {
        {"Info.plist is a FIFO", Target::InfoPlist, fifo, "it is a FIFO", Ending::RunFor},
        {"Info.plist is a FIFO, default container", Target::InfoPlist, fifo, "it is a FIFO", Ending::Quit, true},
        {"Info.plist links to /dev/zero", Target::InfoPlist, linkTo("/dev/zero"), "it is a character device", Ending::Quit},
        {"settings file is a FIFO", Target::CloudSettings, fifo, "it is a FIFO", Ending::Terminate},
        {"bundle links to a FIFO", Target::DownloadedBundle, linkToFifo, "it is a FIFO", Ending::Quit},
        {"bundle links to /dev/zero", Target::DownloadedBundle, linkTo("/dev/zero"), "it is a character device", Ending::RunFor},
        {"bundle links to /dev/null", Target::DownloadedBundle, linkTo("/dev/null"), "it is a character device", Ending::Terminate},
    };
    for (const auto& row : rows)
        expectRefused(row);
}

TEST(HostileFile, AHugeBundleIsCountedNotHeld)
{
    struct Case {
        const char* name;
        std::uint64_t size;
        bool sparse;
    };
    const Case cases[] = {
        {"10 GB and a few bytes, sparse", (std::uint64_t{10} << 30) + 12345, true},
        {"three read chunks and a byte", 3 * 65536 + 1, false},
    };
    // Reading the whole bundle into memory would need far more than this.
    std::vector<std::string> limit;
#ifndef SHELL_SANITIZED_BUILD // the sanitizers reserve terabytes of address space up front
    if (fs::exists("/usr/bin/prlimit"))
        limit = {"/usr/bin/prlimit", "--as=" + std::to_string(std::uint64_t{1} << 30), "--"};
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        const auto file = device.replace(Target::DownloadedBundle);
        if (c.sparse) {
            testing_support::writeFile(file, "");
            fs::resize_file(file, c.size);
        } else {
            testing_support::writeFile(file, std::string(c.size, 'x'));
        }
        auto app = device.launch(Ending::Quit, limit);
        // Reading 10 GB takes a while on a loaded machine: give it room.
        const auto event = nextBundleEvent(*app, 5 * kRunTimeout);
        ASSERT_TRUE(event.is_object()) << app->standardError();
        EXPECT_EQ(event["event"], "bundle-loaded");
        EXPECT_EQ(event["url"], fileURL(file));
        EXPECT_EQ(event["bytes"], c.size);
        end(*app, Ending::Quit);
    }
}

} // namespace
