/*
 * Tests the limits the property-list reader sets on both XML and binary input: nesting depth,
 * sharing and self-reference in binary object graphs, total bytes once shared values are copied,
 * text that is not UTF-8, and file size. Binary inputs are built from raw object bytes with the
 * support helpers. Every refusal must carry an exact "is malformed: ..." message.
 */
#include "platform/foundation/PropertyList.h"

#include "PropertyListBytes.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using foundation::kPropertyListMaxDepth;
using foundation::propertyListFromData;
using testing::HasSubstr;
using testing_support::arrayOf;
using testing_support::asciiText;
using testing_support::binaryPropertyList;
using testing_support::bytesOfData;
using testing_support::nestedArraysBinary;
using testing_support::nestedArraysXML;
using testing_support::utf16Text;

TEST(PropertyList, NestingIsBoundedInBothFormats)
{
    struct Case {
        const char* name;
        std::string data;
        bool accepted;
    };
    // In XML the <plist> element is a level of its own.
    const Case cases[] = {
        {"XML at the limit", nestedArraysXML(kPropertyListMaxDepth - 1), true},
        {"XML one past it", nestedArraysXML(kPropertyListMaxDepth), false},
        {"XML 30000 deep", nestedArraysXML(30000), false},
        {"binary at the limit", nestedArraysBinary(kPropertyListMaxDepth), true},
        {"binary one past it", nestedArraysBinary(kPropertyListMaxDepth + 1), false},
        {"binary 30000 deep", nestedArraysBinary(30000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = propertyListFromData(c.data);
        if (!c.accepted) {
            ASSERT_FALSE(list);
            // The message states the limit as 256 levels.
            EXPECT_EQ(list.error().message, "is malformed: nested deeper than 256 levels");
            continue;
        }
        ASSERT_TRUE(list) << list.error().message;
        std::size_t depth = 0;
        // Walks down the first element of each nested array, counting the array levels, until an
        // array is empty.
        for (const foundation::Dictionary* value = &*list; value->is_array(); value = value->empty() ? nullptr : &value->front()) {
            ++depth;
            if (value->empty())
                break;
        }
        // Rows named "XML..." expect one level fewer, because <plist> itself counts as a level.
        EXPECT_EQ(depth, c.name[0] == 'X' ? kPropertyListMaxDepth - 1 : kPropertyListMaxDepth);
    }
}

TEST(PropertyList, ASharedObjectReachedAgainFromDeeperCountsAtItsDeepestPlace)
{
    // The top array holds chain B (two arrays and a leaf, 3 levels) and chain C, three arrays whose
    // last holds B again: 1 + 3 + 3 = 7 levels, B measured at its first, shallower place.
    const auto data = binaryPropertyList({"\xA2\x01\x04", "\xA1\x02", "\xA1\x03", "\x09", "\xA1\x05", "\xA1\x06",
                                          "\xA1\x01"});
    // Within the bound, the function returns the measured depth; one below it, it returns an error
    // naming the bound.
    const auto within = foundation::propertyListNestingBound(data, 7);
    ASSERT_TRUE(within) << within.error().message;
    EXPECT_EQ(*within, 7u);
    const auto beyond = foundation::propertyListNestingBound(data, 6);
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().message, "nested deeper than 6 levels");
}

TEST(PropertyList, BinaryObjectGraphsThatWouldExplodeOrLoopAreMalformed)
{
    // Each array holds the next one twice: the parser copies, so n arrays make 2^n values.
    auto doubling = [](int arrays) {
        std::vector<std::string> objects;
        for (int i = 0; i < arrays; ++i)
            objects.push_back({'\xA2', static_cast<char>(i + 1), static_cast<char>(i + 1)});
        objects.push_back("\x09");
        return binaryPropertyList(objects);
    };
    auto lyingCount = binaryPropertyList({"\x09"});
    lyingCount[lyingCount.size() - 24] = 0x40; // claims 2^62 objects

    struct Case {
        const char* name;
        std::string data;
        const char* error; // nullptr: accepted
    };
    const Case cases[] = {
        {"shared three times over", doubling(3), nullptr},
        {"shared forty times over", doubling(40), "more than 262144 values"},
        {"an array holding itself", binaryPropertyList({std::string("\xA1\x00", 2)}), "an object that contains itself"},
        {"a reference past the objects", binaryPropertyList({"\xA1\x05"}), "a reference to an object the file does not hold"},
        {"a trailer claiming 2^62 objects", lyingCount, "a binary trailer that does not fit the file"},
        {"an array running past the file", binaryPropertyList({"\xAF\x11\x7F\xFF"}), "a container that runs past the file"},
        {"a key with NUL", binaryPropertyList({"\xD1\x01\x02", std::string("\x53" "a\0b", 4), "\x09"}), "a dictionary key with a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = propertyListFromData(c.data);
        if (c.error) {
            ASSERT_FALSE(list);
            EXPECT_EQ(list.error().message, std::string("is malformed: ") + c.error);
        } else {
            ASSERT_TRUE(list) << list.error().message;
            // The expected shape for doubling(3): three levels of pairs ending in true.
            const auto pair = foundation::Dictionary::array({true, true});
            const auto four = foundation::Dictionary::array({pair, pair});
            EXPECT_EQ(*list, foundation::Dictionary::array({four, four}));
        }
    }
}

TEST(PropertyList, BinaryValuesSharedManyTimesAreBoundedByTheBytesTheyStandFor)
{
    constexpr std::size_t kMB = 1 << 20;
    struct Case {
        const char* name;
        std::string data;
        std::size_t entries; // of the top array when accepted; 0: refused
    };
    // 15 copies of 1 MB pass and 17 fail, so the value-byte cap lies between them; a count of 0
    // marks a refused row.
    const Case cases[] = {
        {"a 1 MB string referred to 1,000 times", binaryPropertyList({arrayOf(1000, 1), asciiText(kMB)}), 0},
        {"a 1 MB string referred to 17 times", binaryPropertyList({arrayOf(17, 1), asciiText(kMB)}), 0},
        {"a 1 MB string referred to 15 times", binaryPropertyList({arrayOf(15, 1), asciiText(kMB)}), 15},
        {"1 MB of data referred to 17 times", binaryPropertyList({arrayOf(17, 1), bytesOfData(kMB)}), 0},
        // 2 MB in the file, 3 MB as UTF-8: six copies pass the bound, the file's bytes would not.
        {"UTF-16 text counted as UTF-8", binaryPropertyList({arrayOf(6, 1), utf16Text(kMB)}), 0},
        // 100 x 100 references to 100 KB: few values, 1 GB.
        {"sharing at two levels", binaryPropertyList({arrayOf(100, 1), arrayOf(100, 2), asciiText(100 << 10)}), 0},
        {"a list at the file-size cap, nothing shared",
         binaryPropertyList({arrayOf(1, 1), asciiText(foundation::kPropertyListMaxBytes - 100)}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = propertyListFromData(c.data);
        if (c.entries == 0) {
            ASSERT_FALSE(list);
            EXPECT_EQ(list.error().message, "is malformed: values of more than " +
                                                std::to_string(foundation::kPropertyListMaxValueBytes) +
                                                " bytes once shared ones are copied");
        } else {
            ASSERT_TRUE(list) << list.error().message;
            ASSERT_TRUE(list->is_array());
            EXPECT_EQ(list->size(), c.entries);
        }
    }
}

TEST(PropertyList, TextIsKeptWholeAndXMLMarkupIsReadAsXML)
{
    // A NUL inside a value (UTF-16 text) is kept; the parser's copying getter would abort on it.
    const auto binary = propertyListFromData(binaryPropertyList({"\xD1\x01\x02", "\x51k", std::string("\x63\0a\0\0\0b", 7)}));
    ASSERT_TRUE(binary) << binary.error().message;
    // The UTF-16 value comes back with its NUL in the middle intact.
    EXPECT_EQ((*binary)["k"], std::string("a\0b", 3));

    // Comments, a DOCTYPE with no declarations, CDATA, spaces inside tags, a single-quoted
    // attribute, a self-closing tag and non-ASCII text all have to parse.
    const auto xml = propertyListFromData(R"(<?xml version="1.0"?>
<!-- <array> in a comment -->
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version='1.0'><dict>
  <key >text</key ><string><![CDATA[<array></dict>]]></string>
  <key>list</key><array ><true /></array>
  <key>é</key><string>☺😀</string>
</dict></plist>)");
    ASSERT_TRUE(xml) << xml.error().message;
    // Markup inside CDATA is taken as text and does not open or close anything.
    EXPECT_EQ((*xml)["text"], "<array></dict>");
    EXPECT_EQ((*xml)["list"], foundation::Dictionary::array({true}));
    EXPECT_EQ((*xml)["\u00e9"], "\u263a\U0001F600");

    struct Case {
        const char* name;
        std::string data;
        const char* error;
    };
    // Each row breaks one XML or text rule; the message must name that rule exactly.
    const Case refused[] = {
        {"NUL inside CDATA", std::string("<plist><string><![CDATA[a\0b]]></string></plist>", 47), "a NUL character"},
        {"an end tag for another element", "<plist><array></dict></plist>", "an end tag that closes no open element"},
        {"'>' inside an attribute", "<plist><array a=\">\"></array></plist>", "a tag with '<' or '>' in an attribute"},
        {"a document type with declarations", "<!DOCTYPE plist [<!ENTITY a \"b\">]><plist/>", "a document type with declarations"},
        {"an unterminated comment", "<plist><!-- <array>", "an unterminated comment"},
        // JSON holds only UTF-8, and writing other bytes out throws.
        {"a string that is not UTF-8", "<plist><array><string>\xff</string></array></plist>", "it holds text that is not UTF-8"},
        {"a surrogate in UTF-8", "<plist><string>\xed\xa0\x80</string></plist>", "it holds text that is not UTF-8"},
        {"a binary key that is not UTF-8", binaryPropertyList({"\xD1\x01\x02", "\x51\xff", "\x09"}), "it holds text that is not UTF-8"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto list = propertyListFromData(c.data);
        ASSERT_FALSE(list);
        EXPECT_EQ(list.error().message, std::string("is malformed: ") + c.error);
    }
}

TEST(PropertyList, FilesPastTheSizeCapAreNotRead)
{
    testing_support::TempDir dir;
    const std::string open = "<plist><string>", close = "</string></plist>";
    const auto atCap = dir.path() / "at-cap.plist";
    const auto pastCap = dir.path() / "past-cap.plist";
    // The at-cap file is exactly kPropertyListMaxBytes long, and the past-cap file is one byte
    // longer.
    testing_support::writeFile(atCap, open + std::string(foundation::kPropertyListMaxBytes - open.size() - close.size(), 'x') + close);
    testing_support::writeFile(pastCap, open + std::string(foundation::kPropertyListMaxBytes - open.size() - close.size() + 1, 'x') + close);

    const auto read = foundation::readPropertyList(atCap);
    ASSERT_TRUE(read) << read.error().message;
    const auto refused = foundation::readPropertyList(pastCap);
    ASSERT_FALSE(refused);
    // The refusal names the file and the cap, so the file's size is checked before its content is
    // read.
    EXPECT_EQ(refused.error().message,
              "cannot read property list " + pastCap.string() + ": it holds more than " + std::to_string(foundation::kPropertyListMaxBytes) + " bytes");
}

} // namespace
