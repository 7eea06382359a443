// Its own program: the map is built once per process, and this test needs to be its first use.

#include "app/generated/RCTThirdPartyComponentsProvider.h"

#include "platform/foundation/ClassRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using app::RCTThirdPartyComponentsProvider;

// Takes a class out of the registry for one test and puts it back at the end.
class UnregisteredClass {
public:
    explicit UnregisteredClass(const foundation::Class& cls) : cls_(cls)
    {
        foundation::ClassRegistry::shared().unregisterClass(cls_);
    }
    ~UnregisteredClass() { foundation::ClassRegistry::shared().registerClass(cls_); }
    UnregisteredClass(const UnregisteredClass&) = delete;
    UnregisteredClass& operator=(const UnregisteredClass&) = delete;

private:
    const foundation::Class& cls_;
};

TEST(RCTThirdPartyComponentsProvider, LeavesOutARowWhoseClassIsMissing)
{
    if (RCTThirdPartyComponentsProvider::classLookupsForTesting() != 0)
        GTEST_SKIP() << "the map was already built in this process";
    const foundation::Class* missing = foundation::NSClassFromString("NativeScreenStackView");
    ASSERT_NE(missing, nullptr);

    testing_support::LogCapture log;
    const react::RCTComponentViewClassMap* map = nullptr;
    {
        UnregisteredClass removed(*missing);
        map = &RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    }

    EXPECT_EQ(map->size(), 57U);
    EXPECT_EQ(map->find("NativeScreenStack"), nullptr);
    EXPECT_NE(map->find("NativeScreenStackHost"), nullptr);
    for (const auto& [name, cls] : *map)
        EXPECT_NE(cls, nullptr) << name;
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Component view class NativeScreenStackView of component NativeScreenStack cannot be found in the "
                         "runtime"),
              1);
    // Built once: the class coming back does not change the map.
    EXPECT_EQ(&RCTThirdPartyComponentsProvider::thirdPartyFabricComponents(), map);
    EXPECT_EQ(map->find("NativeScreenStack"), nullptr);
}

} // namespace
