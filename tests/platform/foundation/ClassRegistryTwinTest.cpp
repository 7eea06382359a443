// Its own program: two linked classes under one name stop the process at the first lookup, when
// the linked classes are indexed, and so no other test here may look a class up.

#include "platform/foundation/ClassRegistry.h"

#include <gtest/gtest.h>

namespace {

const foundation::Class& firstTwin()
{
    static const foundation::Class cls("FoundationTestTwin", nullptr);
    return cls;
}

const foundation::Class& secondTwin()
{
    static const foundation::Class cls("FoundationTestTwin", nullptr);
    return cls;
}

FOUNDATION_REGISTER_CLASS("FoundationTestTwin", firstTwin());
FOUNDATION_REGISTER_CLASS("FoundationTestTwin", secondTwin());

} // namespace

TEST(ClassRegistryDeathTest, TwoLinkedClassesUnderOneNameStopTheFirstLookup)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(foundation::NSClassFromString("FoundationTestOther"), "class registered twice: FoundationTestTwin");
}
