/*
 * Checks escapeForMessage: which bytes it turns into \xNN escapes, and how it cuts long results.
 */
#include "platform/foundation/MessageText.h"

#include <gtest/gtest.h>

#include <string>

using foundation::escapeForMessage;
using foundation::kMaxEscapedValueLength;

TEST(MessageText, EscapesWhatATerminalWouldObeyAndKeepsTheRest)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Control bytes, DEL, C1 controls, bidirectional controls and malformed UTF-8 become \xNN
    // escapes; valid UTF-8 text is kept.
    const Case cases[] = {
        {"plain", "app://x/y?q=1", "app://x/y?q=1"},
        {"empty", "", ""},
        {"title escape", "x\x1b]0;title\a", "x\\x1b]0;title\\x07"},
        {"line breaks and tab", "a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"backslash, so an escape cannot be faked", "a\\x1b", "a\\\\x1b"},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x99\x82"},
        {"C1 control (8-bit CSI)", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        // The bidirectional controls that reorder the rest of the line: first and last of each range.
        {"left-to-right embedding", "a\u202Ab", "a\\xe2\\x80\\xaab"},
        {"right-to-left override", "x.exe\u202Etxt.", "x.exe\\xe2\\x80\\xaetxt."},
        {"left-to-right isolate", "\u2066a", "\\xe2\\x81\\xa6a"},
        {"pop directional isolate", "a\u2069", "a\\xe2\\x81\\xa9"},
        {"their neighbours, and a mark, kept", "\u202F\u2065\u206A\u200F", "\u202F\u2065\u206A\u200F"},
        {"stray continuation byte", "a\x80z", "a\\x80z"},
        {"invalid lead bytes", "\xff\xfe", "\\xff\\xfe"},
        {"truncated sequence at the end", "a\xe2\x80", "a\\xe2\\x80"},
        {"overlong form of '/'", "\xc0\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeForMessage(c.text), c.shown);
    }
}

// A value too long to show is cut at or below kMaxEscapedValueLength and ends in "...". The cut
// never splits a four-byte escape or a three-byte character.
TEST(MessageText, CutsLongValuesWithoutSplittingAnEscapeOrACharacter)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"plain", std::string(10000, 'a')},
        {"escapes", std::string(10000, '\x1b')},
        {"characters", [] {
             std::string text;
             for (int i = 0; i < 1000; ++i)
                 text += "\xe2\x80\x94";
             return text;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = escapeForMessage(c.text);
        ASSERT_TRUE(shown.ends_with("..."));
        const std::string kept = shown.substr(0, shown.size() - 3);
        EXPECT_LE(kept.size(), kMaxEscapedValueLength);
        // The longest unit, an escape such as \x1b, is four bytes, so at most three bytes of room
        // go unused before the cut.
        EXPECT_GT(kept.size(), kMaxEscapedValueLength - 4);
        // What is kept is a prefix of what the whole value shows as.
        EXPECT_EQ(escapeForMessage(c.text.substr(0, 1000)).substr(0, kept.size()), kept);
    }
    const std::string exact(kMaxEscapedValueLength, 'b');
    // Exactly kMaxEscapedValueLength plain bytes come back unchanged, with no "...".
    EXPECT_EQ(escapeForMessage(exact), exact) << "a value that fits is not cut";
}
