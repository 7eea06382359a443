/*
 * Tests Bundle, which reads a bundle directory's Info.plist into a dictionary and finds resource
 * files in that directory. Each test builds a temporary directory, writes an XML or binary plist
 * or resource files into it, and only then constructs a Bundle on that path and queries it. A
 * missing or unreadable plist leaves no dictionary, and lookups then fall back to nullopt or to
 * the default the caller passes. The shared main bundle is checked against whichever SandboxScope
 * is live when it is queried.
 */
#include "platform/foundation/Bundle.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

using foundation::Bundle;
using testing_support::LogCapture;
using testing_support::SandboxScope;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// Builds a binary plist in memory with libplist, covering a bool, an unsigned integer, a real,
// data and a nested array of dicts. The dict and array take ownership of each item set into them,
// so plist_free on root releases the whole tree, and the caller owns the buffer plist_to_bin
// fills.
std::string binaryInfoPlist()
{
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string("com.example.binary"));
    plist_dict_set_item(root, "RCTNewArchEnabled", plist_new_bool(0));
    plist_dict_set_item(root, "Count", plist_new_uint(42));
    plist_dict_set_item(root, "Ratio", plist_new_real(0.5));
    plist_dict_set_item(root, "Blob", plist_new_data("abc", 3));
    plist_t schemes = plist_new_array();
    plist_array_append_item(schemes, plist_new_string("myapp"));
    plist_t nested = plist_new_dict();
    plist_dict_set_item(nested, "CFBundleURLSchemes", schemes);
    plist_t types = plist_new_array();
    plist_array_append_item(types, nested);
    plist_dict_set_item(root, "CFBundleURLTypes", types);
    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    std::string bytes(data, length);
    std::free(data);
    plist_free(root);
    return bytes;
}

} // namespace

// An XML plist with a true flag, a negative integer, a date, and character references in one key
// and its value.
TEST(Bundle, ReadsAnXMLInfoPlist)
{
    TempDir dir;
    writeFile(dir.path() / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.example.xml</string>
  <key>RCTNewArchEnabled</key><true/>
  <key>Offset</key><integer>-3</integer>
  <key>Launched</key><date>2026-12-16T11:34:06Z</date>
  <key>Caf&#233;</key><string>na&#239;ve</string>
</dict>
</plist>
)");
    Bundle bundle(dir.path());
    ASSERT_TRUE(bundle.infoDictionary());
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), "com.example.xml");
    // Character references in both the key and the value come back as UTF-8, so the lookup key is
    // written here as UTF-8 bytes.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("Caf\xC3\xA9"), "na\xC3\xAFve");
    EXPECT_TRUE(bundle.boolForInfoDictionaryKey("RCTNewArchEnabled", false));
    // The raw dictionary keeps other types: the integer compares as a number and the date comes
    // back as its text.
    EXPECT_EQ((*bundle.infoDictionary())["Offset"], -3);
    EXPECT_EQ((*bundle.infoDictionary())["Launched"], "2026-12-16T11:34:06Z");
    // Entries of another type are not strings or booleans.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("RCTNewArchEnabled"), std::nullopt);
    // For an entry that is not a boolean, the caller's default comes back, here true for a string.
    EXPECT_TRUE(bundle.boolForInfoDictionaryKey("CFBundleIdentifier", true));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("Absent"), std::nullopt);
    EXPECT_FALSE(bundle.boolForInfoDictionaryKey("Absent", false));
}

// Same checks on the binary form; the stored false has to win over a default of true.
TEST(Bundle, ReadsABinaryInfoPlist)
{
    TempDir dir;
    writeFile(dir.path() / "Info.plist", binaryInfoPlist());
    Bundle bundle(dir.path());
    ASSERT_TRUE(bundle.infoDictionary());
    const auto& info = *bundle.infoDictionary();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), "com.example.binary");
    EXPECT_FALSE(bundle.boolForInfoDictionaryKey("RCTNewArchEnabled", true));
    EXPECT_EQ(info["Count"], 42);
    EXPECT_EQ(info["Ratio"], 0.5);
    // A data entry comes back as a base64 string of its bytes.
    EXPECT_EQ(info["Blob"], "YWJj");
    // Nested arrays and dicts can be indexed through the raw dictionary.
    EXPECT_EQ(info["CFBundleURLTypes"][0]["CFBundleURLSchemes"][0], "myapp");
}

// Each case also counts log lines: a missing file is silent, while a file that exists but does not
// yield a top-level dictionary logs exactly one line.
TEST(Bundle, MissingOrBrokenInfoPlistLeavesNoDictionary)
{
    struct Case {
        const char* name;
        const char* contents; // nullptr: no file
        std::size_t logLines;
    };
    const Case cases[] = {
        {"no Info.plist", nullptr, 0},
        {"empty file", "", 1},
        {"not a property list", "\x01\x02 garbage", 1},
        {"an array at the top", "<plist version=\"1.0\"><array><string>x</string></array></plist>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.contents)
            writeFile(dir.path() / "Info.plist", c.contents);
        // Capture starts after the file is written and before the Bundle is built, so only the
        // Bundle's own logging is counted.
        LogCapture log;
        Bundle bundle(dir.path());
        EXPECT_FALSE(bundle.infoDictionary());
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), std::nullopt);
        // With no dictionary, the default passed in is returned unchanged.
        EXPECT_TRUE(bundle.boolForInfoDictionaryKey("RCTNewArchEnabled", true));
        EXPECT_EQ(log.lines().size(), c.logLines);
    }
}

// readPropertyList returns a result that is false on failure and carries an error message naming
// the file.
TEST(Bundle, ReadPropertyListSaysWhatFailed)
{
    TempDir dir;
    auto missing = foundation::readPropertyList(dir.path() / "missing.plist");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("missing.plist"), std::string::npos) << missing.error().message;
}

// Only regular files, or symlinks that resolve to one, count as resources; a dangling link, a
// directory of the matching name, a wrong extension and an absent name give no URL.
TEST(Bundle, FindsResourcesThatAreFiles)
{
    TempDir dir;
    writeFile(dir.path() / "main.jsbundle", "// js");
    writeFile(dir.path() / "elsewhere/real.jsbundle", "// js");
    fs::create_symlink(dir.path() / "elsewhere/real.jsbundle", dir.path() / "linked.jsbundle");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.jsbundle");
    fs::create_directory(dir.path() / "folder.jsbundle");
    Bundle bundle(dir.path());

    // The name and extension are joined with a dot to form the file name looked up in the bundle
    // directory.
    const auto main = bundle.URLForResourceWithExtension("main", "jsbundle");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->path(), dir.path() / "main.jsbundle");
    EXPECT_TRUE(main->isFileURL());
    EXPECT_TRUE(bundle.URLForResourceWithExtension("linked", "jsbundle"));
    EXPECT_FALSE(bundle.URLForResourceWithExtension("dangling", "jsbundle"));
    EXPECT_FALSE(bundle.URLForResourceWithExtension("folder", "jsbundle"));
    EXPECT_FALSE(bundle.URLForResourceWithExtension("main", "js"));
    EXPECT_FALSE(bundle.URLForResourceWithExtension("absent", "jsbundle"));
}

// mainBundle hands back one shared object whose contents follow the current SandboxScope: its path
// and identifier change with each scope, a resource written in one scope is gone in the next, and
// with no scope there is no Info dictionary.
TEST(Bundle, MainBundleFollowsTheSandbox)
{
    {
        SandboxScope sandbox("com.example.one");
        writeFile(sandbox.appBundle() / "main.jsbundle", "// js");
        auto& bundle = Bundle::mainBundle();
        EXPECT_EQ(bundle.bundlePath(), sandbox.appBundle());
        EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), "com.example.one");
        EXPECT_TRUE(bundle.URLForResourceWithExtension("main", "jsbundle"));
        // Repeated calls return the same object, not a fresh Bundle.
        EXPECT_EQ(&Bundle::mainBundle(), &bundle);
    }
    {
        SandboxScope sandbox("com.example.two");
        EXPECT_EQ(Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier"), "com.example.two");
        EXPECT_FALSE(Bundle::mainBundle().URLForResourceWithExtension("main", "jsbundle"));
    }
    EXPECT_FALSE(Bundle::mainBundle().infoDictionary());
    EXPECT_FALSE(Bundle::mainBundle().URLForResourceWithExtension("main", "jsbundle"));
}
