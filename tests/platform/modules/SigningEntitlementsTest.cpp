/*
 * Table-driven tests for decodeSigningEntitlements. Well-formed JSON must give appGroups exactly
 * as listed and log nothing: nullopt when the key is missing or null, an empty vector for []. Text
 * that fails to decode must give nullopt and log exactly one line holding a short reason.
 * LogCapture collects the log lines written while it lives.
 */
#include "platform/modules/SigningEntitlements.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing_support::LogCapture;
using Groups = std::optional<std::vector<std::string>>;

TEST(SigningEntitlements, DecodesAppGroupsKeepingAbsentAndEmptyApart)
{
    struct Case {
        const char* name;
        std::string text;
        Groups expected;
    };
    // An absent or null key and an empty list must stay distinct. Order is kept as written, and
    // multi-byte UTF-8 passes through as the same bytes.
    const Case cases[] = {
        {"empty object", "{}", std::nullopt},
        {"empty list", R"({"appGroups": []})", std::vector<std::string>{}},
        {"two groups in order", R"({"appGroups": ["group.b", "group.a"]})", std::vector<std::string>{"group.b", "group.a"}},
        {"null is absent", R"({"appGroups": null})", std::nullopt},
        {"other keys ignored", R"({"team": "X", "appGroups": ["g"]})", std::vector<std::string>{"g"}},
        {"non-ASCII identifier", "{\"appGroups\": [\"group.\xC3\xA9t\xC3\xA9\"]}", std::vector<std::string>{"group.\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so each case sees only its own log lines.
        LogCapture log;
        EXPECT_EQ(modules::decodeSigningEntitlements(c.text).appGroups, c.expected);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(SigningEntitlements, BadTextLogsOneErrorSayingWhyAndLeavesAppGroupsAbsent)
{
    struct Case {
        const char* name;
        std::string text;
        // A fragment the single logged line must contain; "appGroups[1]" shows the message names
        // the index of the bad element.
        const char* because;
    };
    // The last case shows that an overflowing number in an unrelated key still discards an
    // otherwise valid appGroups list.
    const Case cases[] = {
        {"invalid UTF-8", "{\"appGroups\": [\"\xC3\x28\"]}", "UTF-8"},
        {"truncated UTF-8", "{\"appGroups\": [\"\xE2\x82\"]}", "UTF-8"},
        {"overlong UTF-8", "{\"appGroups\": [\"\xC0\xAF\"]}", "UTF-8"},
        {"not JSON", "{appGroups:", "parse error"},
        {"empty text", "", "parse error"},
        {"top level is a list", R"(["group.a"])", "expected a JSON object"},
        {"appGroups is a string", R"({"appGroups": "group.a"})", "appGroups"},
        {"a group is a number", R"({"appGroups": ["group.a", 7]})", "appGroups[1]"},
        // Found by the fuzzer: a number past double's range is refused with another kind of error.
        {"number out of range", "6E666111{", "number overflow"},
        {"number out of range inside", R"({"appGroups": ["g"], "n": 1e999})", "number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(modules::decodeSigningEntitlements(c.text).appGroups, std::nullopt);
        const auto lines = log.lines();
        // ASSERT rather than EXPECT, so front() below is never taken on an empty vector.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines.front(), testing::HasSubstr(c.because));
    }
}

} // namespace
