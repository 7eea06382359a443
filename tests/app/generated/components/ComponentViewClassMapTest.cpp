/*
 * Tests RCTComponentViewClassMap, a name-to-class lookup built from parallel arrays of classes and
 * names. The first test builds a ten-key map in which four classes are shared. It checks that find
 * compares key contents, rejects near-miss keys and visits every key exactly once when iterating.
 * The second test covers the shared empty map and a default-constructed map. The third checks that
 * the constructor dies with a specific message for mismatched array lengths, a null class or a
 * repeated name.
 */
#include "platform/react/RCTComponentViewClassMap.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using react::RCTComponentViewClassMap;

// Returns one of four static classes. at() throws for any index outside 0..3, so callers reduce
// their index with % 4.
const foundation::Class& testClass(int index)
{
    // Static, so each class keeps one address across calls and tests; the expected values of find
    // are these addresses.
    static const std::array<foundation::Class, 4> classes{{
        {"MapTestClassA", nullptr},
        {"MapTestClassB", nullptr},
        {"MapTestClassC", nullptr},
        {"MapTestClassD", nullptr},
    }};
    return classes.at(static_cast<std::size_t>(index));
}

TEST(RCTComponentViewClassMap, FindsExactlyItsKeys)
{
    // Keys of every length class the hash treats differently, and names that share long prefixes
    // and suffixes, as the screens' and vector graphics' names do.
    const std::vector<std::string_view> names = {
        "",        "A",           "Circle",          "LineNode",           "FilterMerge",
        "FilterMergeX", "NativeStackHeaderSetup", "NativeStackHeaderItem",
        "NativeScreenNavContainer", "AVeryLongComponentNameThatGoesPastThirtyTwoBytes",
    };
    std::vector<const foundation::Class*> classes;
    // Ten names spread over four classes, so indices 0, 4 and 8 share class A. The map must store
    // a class per key rather than assume the classes are distinct.
    for (std::size_t i = 0; i < names.size(); ++i)
        classes.push_back(&testClass(static_cast<int>(i % 4)));

    const RCTComponentViewClassMap map(classes, names);
    ASSERT_EQ(map.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // A key from another buffer: lookups compare contents, not addresses.
        const std::string copy(names[i]);
        EXPECT_EQ(map.find(copy), classes[i]);
    }

    // Each absent key differs from a present one by case, one character, a prefix or a trailing
    // space. The last is "Circle" followed by a NUL byte, with length 7, so a lookup that stopped
    // at the NUL would wrongly match.
    const std::string_view absent[] = {"B", "circle", "CIRCLE", "Circl", "Circle ", "LineNodE", "RCTCircle",
                                       "NativeStackHeaderSetuP", "View", std::string_view("Circle\0", 7)};
    for (std::string_view name : absent) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(map.find(name), nullptr);
    }

    std::set<std::string_view> iterated;
    for (const auto& [name, cls] : map) {
        EXPECT_NE(cls, nullptr);
        // insert().second is false for a key already seen, so a key yielded twice fails and prints
        // its name.
        EXPECT_TRUE(iterated.insert(name).second) << name;
    }
    // Set equality also proves that iteration skipped no key.
    EXPECT_EQ(iterated, std::set<std::string_view>(names.begin(), names.end()));
}

TEST(RCTComponentViewClassMap, EmptyMapFindsNothing)
{
    const RCTComponentViewClassMap& empty = RCTComponentViewClassMap::emptyMap();
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.find("View"), nullptr);
    EXPECT_EQ(empty.find(""), nullptr);
    // emptyMap hands out the same object on every call.
    EXPECT_EQ(&RCTComponentViewClassMap::emptyMap(), &empty);
    // A default-constructed temporary also finds nothing.
    EXPECT_EQ(RCTComponentViewClassMap().find("View"), nullptr);
}

TEST(RCTComponentViewClassMapDeathTest, RefusesMalformedArrays)
{
    const foundation::Class* const twoClasses[] = {&testClass(0), &testClass(1)};
    const foundation::Class* const withNull[] = {&testClass(0), nullptr};
    const std::string_view oneName[] = {"First"};
    const std::string_view twoNames[] = {"First", "Second"};
    const std::string_view sameNameTwice[] = {"First", "First"};

    // EXPECT_DEATH matches its pattern against the dying process's output. The messages must
    // report the count mismatch, the name whose class is null, and the repeated name.
    EXPECT_DEATH(RCTComponentViewClassMap(twoClasses, oneName), "one class per name");
    EXPECT_DEATH(RCTComponentViewClassMap(withNull, twoNames), "Second has no class");
    EXPECT_DEATH(RCTComponentViewClassMap(twoClasses, sameNameTwice), "named twice: First");
}

} // namespace
