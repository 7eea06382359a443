/*
 * Checks that isSafeFileName accepts a single ordinary path component and refuses everything else.
 */
#include "platform/foundation/FileName.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileName, AcceptsOnlyOnePlainPathComponent)
{
    struct Case {
        std::string name;
        bool safe;
    };
    // 255 bytes pass and 256 fail; UTF-8 and "..." pass. Dot names, slashes, backslashes, NUL and
    // control bytes such as ESC and DEL are refused.
    const Case cases[] = {
        {"com.example.appshell", true},
        {"group.com.example.shared", true},
        {"...", true},
        {"caf\xC3\xA9 name", true},
        {std::string(255, 'a'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"../../../x", false},
        {"/abs/path", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("nul\0byte", 8), false},
        {"line\nbreak", false},
        {"escape\x1b[31m", false},
        {"delete\x7f", false},
        {std::string(256, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(foundation::isSafeFileName(c.name), c.safe);
    }
}
