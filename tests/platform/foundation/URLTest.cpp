/*
 * Tests foundation::URL: URLWithString parses text into a result holding either a URL or an error
 * message, and fileURLWithPath builds file URLs from file-system paths. scheme, path, isFileURL
 * and URLByAppendingPathComponent read or derive parts of a URL. Parsing must keep the text byte
 * for byte while reporting the scheme in lower case. Rejections must name the problem and often
 * its byte position. File URLs must round-trip any path bytes through percent escapes.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

#include <string>

using foundation::URL;

TEST(URL, AcceptsAbsoluteURLs)
{
    struct Case {
        const char* name;
        std::string text;
        const char* scheme;
    };
    // The 64 KiB path checks that parsing sets no length limit below that size.
    const Case cases[] = {
        {"custom scheme with query", "myapp://open/item?id=42", "myapp"},
        {"https with escapes, query and fragment", "https://example.com/a%20b?q=1&r=%C3%BC#top", "https"},
        {"file URL", "file:///tmp/bundle/main.jsbundle", "file"},
        {"no authority", "mailto:someone@example.com", "mailto"},
        {"scheme in capitals", "HTTPS://EXAMPLE.COM/", "https"},
        {"IPv6 host and port", "http://[::1]:8081/index.bundle?platform=ios", "http"},
        {"very long path", "https://example.com/" + std::string(64 * 1024, 'a'), "https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = URL::URLWithString(c.text);
        ASSERT_TRUE(url) << url.error().message;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        // isFileURL must be true exactly when the lowered scheme is file.
        EXPECT_EQ(url->isFileURL(), std::string(c.scheme) == "file");
    }
}

// Each problem is matched as a substring of the message, so a case fixes only the wording it
// names.
TEST(URL, RefusesTextThatIsNotAnAbsoluteURLAndSaysWhy)
{
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"no scheme", "example.com/path", "no scheme"},
        {"relative path", "/tmp/file", "no scheme"},
        {"space in host", "https://exa mple.com/", "space at position 11"},
        {"trailing space", "https://example.com/ ", "space"},
        {"newline", "https://example.com/\n", "control character (0x0A)"},
        {"NUL byte", std::string("https://example.com/\0x", 22), "control character (0x00)"},
        {"DEL byte", "https://example.com/\x7f", "control character (0x7F)"},
        {"invalid UTF-8", "https://example.com/\xC3\x28", "not valid UTF-8"},
        {"overlong UTF-8 slash", "https://example.com/\xC0\xAF", "not valid UTF-8"},
        {"overlong three-byte UTF-8", "https://example.com/\xE0\x80\xAF", "not valid UTF-8"},
        {"UTF-16 surrogate", "https://example.com/\xED\xA0\x80", "not valid UTF-8"},
        {"cut-off UTF-8", "https://example.com/\xE2\x82", "not valid UTF-8"},
        {"well-formed but not ASCII", "https://example.com/\xC3\xBC", "non-ASCII character at position 20"},
        {"angle bracket", "https://example.com/<script>", "may not hold ('<') at position 20"},
        {"bad percent escape", "https://example.com/%zz", "may not hold"},
        {"scheme starting with a digit", "1http://example.com", "may not hold"},
        {"double quote", "https://example.com/\"", "may not hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = URL::URLWithString(c.text);
        // gtest evaluates the streamed message only when the assertion fails, so url-> is read
        // only when url holds a value.
        ASSERT_FALSE(url) << url->absoluteString();
        EXPECT_NE(url.error().message.find(c.problem), std::string::npos) << url.error().message;
    }
}

// The paths hold spaces, literal % signs, #, ? and ; that must be escaped, an already escaped
// sequence that must not be decoded back, and bytes that are not UTF-8. path() therefore has to
// undo exactly what fileURLWithPath encoded.
TEST(URL, FileURLsRoundTripPathsWithAnyCharacters)
{
    const char* paths[] = {
        "/tmp/plain/index.bundle",
        "/tmp/with space/and  two",
        "/tmp/\xC3\xBCnicode/\xE6\x97\xA5\xE6\x9C\xAC",
        "/tmp/odd/100%/#hash/?query/;semi/a=b&c",
        "/tmp/already%20escaped",
        "/tmp/trailing/",
        "/tmp/not-utf8-\xFF\xFE",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const auto url = URL::fileURLWithPath(path);
        EXPECT_TRUE(url.isFileURL());
        // rfind from position 0 only matches at the first byte, so this is a prefix test for an
        // empty host followed by the absolute path.
        EXPECT_EQ(url.absoluteString().rfind("file:///", 0), 0u);
        EXPECT_EQ(url.path(), path);
        // What fileURLWithPath writes is itself a valid URL that reads back the same.
        auto reparsed = URL::URLWithString(url.absoluteString());
        ASSERT_TRUE(reparsed) << reparsed.error().message;
        EXPECT_EQ(reparsed->path(), path);
    }
    // Each byte outside the allowed set becomes %XX in upper-case hex: the space becomes %20, and
    // each byte of the two-byte sequence gets its own escape.
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b/\xC3\xBC").absoluteString(), "file:///tmp/a%20b/%C3%BC");
}

// A relative path is resolved against the process's current folder at the time of the call.
TEST(URL, RelativePathsAreTakenFromTheCurrentFolder)
{
    const auto url = URL::fileURLWithPath("relative/file.txt");
    EXPECT_EQ(url.path(), std::filesystem::current_path() / "relative/file.txt");
}

// For file URLs, path() decodes escapes and drops a localhost host, the query and the fragment. It
// leaves %00 undecoded, since a path holding a NUL byte cannot be passed to the file system.
TEST(URL, PathDecodesEscapesExceptNul)
{
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b", "/tmp/a b"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/x?query#fragment", "/tmp/x"},
        {"file:///tmp/%C3%BC", "/tmp/\xC3\xBC"},
        {"file:///tmp/a%00b", "/tmp/a%00b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::URLWithString(c.text);
        ASSERT_TRUE(url) << url.error().message;
        EXPECT_EQ(url->path(), c.path);
    }
    // A non-file URL gives an empty path even when its path holds escapes.
    EXPECT_EQ(URL::URLWithString("https://example.com/a%20b")->path(), "");
}

TEST(URL, AppendsRelativePaths)
{
    struct Case {
        const char* name;
        URL base;
        const char* component;
        const char* expected;
    };
    const Case cases[] = {
        {"documents folder", URL::fileURLWithPath("/data/My Documents"), "ota/active/index.bundle",
         "file:///data/My%20Documents/ota/active/index.bundle"},
        {"folder with trailing slash", URL::fileURLWithPath("/data/docs/"), "ota/active", "file:///data/docs/ota/active"},
        {"component that needs escapes", URL::fileURLWithPath("/data"), "a b/#1", "file:///data/a%20b/%231"},
        {"leading slash in component", URL::fileURLWithPath("/data"), "/x", "file:///data/x"},
        {"keeps the query", URL::URLWithString("https://example.com/a?x=1").value(), "b", "https://example.com/a/b?x=1"},
        {"empty path", URL::URLWithString("https://example.com").value(), "b", "https://example.com/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto appended = c.base.URLByAppendingPathComponent(c.component);
        EXPECT_EQ(appended.absoluteString(), c.expected);
        EXPECT_EQ(appended.scheme(), c.base.scheme());
    }
    // path() on the appended URL decodes the escaped folder name back, so escapes added while
    // appending never reach the path.
    const auto documents = URL::fileURLWithPath("/data/My Documents");
    EXPECT_EQ(documents.URLByAppendingPathComponent("ota/active/index.bundle").path(),
              "/data/My Documents/ota/active/index.bundle");
}
