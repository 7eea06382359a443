/*
 * Tests the class registry, where Class objects are registered by name before main through macros,
 * found with NSClassFromString, and can be unregistered and registered again at runtime. Each
 * Class is a function-local static, so it exists whenever a registration or the load hook first
 * reaches it. The load hook checks at startup that all three linked classes are already findable.
 * Later tests check superclass chains, instance creation, lookups from many threads while a class
 * comes and goes, and that a second class under a taken name stops the process.
 */
#include "platform/foundation/ClassRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using foundation::Class;
using foundation::ClassRegistry;
using foundation::NSClassFromString;
using foundation::NSStringFromClass;
using foundation::Object;

namespace {

// Answers only "speak", so an instance made through dogClass can be checked to inherit the
// override.
class Animal : public Object {
public:
    bool respondsToSelector(std::string_view selector) const override { return selector == "speak"; }
};
class Dog : public Animal {};

const Class& animalClass()
{
    // A function-local static, so the Class is built on first use and exists before any static
    // registration or the hook refers to it.
    static const Class cls("FoundationTestAnimal", nullptr, &foundation::makeInstance<Animal>);
    return cls;
}

const Class& dogClass()
{
    static const Class cls("FoundationTestDog", &animalClass(), &foundation::makeInstance<Dog>);
    return cls;
}

const Class& abstractClass()
{
    // No factory is given, so createInstance on this class yields null.
    static const Class cls("FoundationTestAbstract", nullptr);
    return cls;
}

// Constant-initialised, so the hook below can set it before main.
std::atomic<bool> hookSawEveryClass{false};

// Runs before main and records whether each of the three names resolves to the very object its
// accessor returns.
void classLoadHook()
{
    hookSawEveryClass = NSClassFromString("FoundationTestAnimal") == &animalClass() &&
                        NSClassFromString("FoundationTestDog") == &dogClass() &&
                        NSClassFromString("FoundationTestAbstract") == &abstractClass();
}

// The hook stands before the registrations on purpose: the linked classes are data, found whatever
// their order in the file.
FOUNDATION_CLASS_LOAD_HOOK(&classLoadHook);
FOUNDATION_REGISTER_CLASS("FoundationTestAnimal", animalClass());
FOUNDATION_REGISTER_CLASS("FoundationTestDog", dogClass());
FOUNDATION_REGISTER_CLASS("FoundationTestAbstract", abstractClass());

} // namespace

TEST(ClassRegistry, FindsClassesRegisteredBeforeMain)
{
    EXPECT_TRUE(hookSawEveryClass);
    EXPECT_EQ(NSClassFromString("FoundationTestDog"), &dogClass());
    EXPECT_EQ(NSStringFromClass(dogClass()), "FoundationTestDog");
    // Unknown, empty and differently cased names all give null, so lookup is exact and
    // case-sensitive.
    EXPECT_EQ(NSClassFromString("FoundationTestCat"), nullptr);
    EXPECT_EQ(NSClassFromString(""), nullptr);
    EXPECT_EQ(NSClassFromString("foundationtestdog"), nullptr);
}

TEST(ClassRegistry, ClassesKnowTheirSuperclassesAndMakeInstances)
{
    // isSubclassOfClass holds for the class itself and walks superclass links upward only, never
    // down or across to an unrelated root.
    EXPECT_TRUE(dogClass().isSubclassOfClass(dogClass()));
    EXPECT_TRUE(dogClass().isSubclassOfClass(animalClass()));
    EXPECT_FALSE(animalClass().isSubclassOfClass(dogClass()));
    EXPECT_FALSE(dogClass().isSubclassOfClass(abstractClass()));

    auto dog = dogClass().createInstance();
    ASSERT_TRUE(dog);
    EXPECT_NE(dynamic_cast<Dog*>(dog.get()), nullptr);
    EXPECT_TRUE(dog->respondsToSelector("speak"));
    EXPECT_EQ(abstractClass().createInstance(), nullptr);

    // A plain Object responds to no selector.
    Object plain;
    EXPECT_FALSE(plain.respondsToSelector("speak"));
}

TEST(ClassRegistry, TestsCanStandUpAClassAndTakeItAway)
{
    auto& registry = ClassRegistry::shared();
    // The registry keeps the object's address, so this local must be unregistered before it goes
    // out of scope.
    const Class temporary("FoundationTestTemporary", &animalClass());
    registry.registerClass(temporary);
    EXPECT_EQ(NSClassFromString("FoundationTestTemporary"), &temporary);

    // Another class of the same name does not take the registered one away.
    const Class impostor("FoundationTestTemporary", nullptr);
    // Unregistering matches by object identity, not by name, so the impostor leaves the entry
    // alone.
    registry.unregisterClass(impostor);
    EXPECT_EQ(NSClassFromString("FoundationTestTemporary"), &temporary);

    registry.unregisterClass(temporary);
    EXPECT_EQ(NSClassFromString("FoundationTestTemporary"), nullptr);
}

// The test has to finish with dogClass registered again, since later tests and the reader threads
// expect it to be found.
TEST(ClassRegistry, ALinkedClassTakenAwayComesBackWhenRegisteredAgain)
{
    auto& registry = ClassRegistry::shared();
    registry.unregisterClass(dogClass());
    EXPECT_EQ(NSClassFromString("FoundationTestDog"), nullptr);

    // While the linked class is away, a test may stand up its own under the name.
    const Class standIn("FoundationTestDog", nullptr);
    registry.registerClass(standIn);
    EXPECT_EQ(NSClassFromString("FoundationTestDog"), &standIn);
    registry.unregisterClass(dogClass());
    EXPECT_EQ(NSClassFromString("FoundationTestDog"), &standIn);
    registry.unregisterClass(standIn);
    EXPECT_EQ(NSClassFromString("FoundationTestDog"), nullptr);

    registry.registerClass(dogClass());
    EXPECT_EQ(NSClassFromString("FoundationTestDog"), &dogClass());
    EXPECT_EQ(NSClassFromString("FoundationTestAnimal"), &animalClass());
}

// Four readers each do 5000 lookups while the main thread registers and unregisters churn 200
// times; a wrong object for the dog name, or a churn entry under another name, counts as a
// failure.
TEST(ClassRegistry, LookupsFromManyThreadsWhileClassesComeAndGo)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int lookup = 0; lookup < 5000; ++lookup) {
                if (NSClassFromString("FoundationTestDog") != &dogClass())
                    ++wrong;
                // Depending on timing this is null or churn; both are acceptable.
                const Class* found = NSClassFromString("FoundationTestChurn");
                if (found != nullptr && found->name() != "FoundationTestChurn")
                    ++wrong;
            }
        });
    }
    // Class objects outlive every lookup, as the registry expects.
    static const Class churn("FoundationTestChurn", nullptr);
    for (int i = 0; i < 200; ++i) {
        ClassRegistry::shared().registerClass(churn);
        ClassRegistry::shared().unregisterClass(churn);
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    // Every registration was paired with an unregistration, so churn is absent at the end.
    EXPECT_EQ(NSClassFromString("FoundationTestChurn"), nullptr);
}

TEST(ClassRegistryDeathTest, ASecondClassUnderARegisteredNameStopsTheProcess)
{
    // The threadsafe style re-runs the test binary for the child, so the child sees the same
    // static registrations and the taken name.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const Class twin("FoundationTestDog", nullptr);
            ClassRegistry::shared().registerClass(twin);
        },
        "class registered twice: FoundationTestDog");
}
