// The resource core: loaders by type, localised paths with the fallback to
// the name, reload callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/PathLocalizer.h"
#include "resources/ResourceManager.h"
#include "support/resources/grm_fixture.h"

namespace resource_core_test {

namespace {

using grmtest::FakeLoader;
using talvo::resources::LoadError;
using talvo::resources::Resource;
using talvo::resources::ResourceManager;

// Prefixes "lang/" to every path, or leaves paths alone.
class PrefixLocalizer : public talvo::resources::PathLocalizer {
public:
    // The counter behind destroyed must outlive the localizer, because the destructor writes
    // through it. The null default switches counting off, as in the path table below, which has no
    // use for it.
    PrefixLocalizer(std::string prefix, int* destroyed = nullptr) : prefix_(std::move(prefix)), destroyed_(destroyed) {}
    ~PrefixLocalizer() override
    {
        if (destroyed_)
            ++*destroyed_;
    }
    // An empty prefix hands back the path unchanged, which gives a localizer whose result equals
    // the name.
    std::string localize(const std::string& path) override { return prefix_ + path; }

private:
    std::string prefix_;
    int* destroyed_;
};

class ResourceCoreTest : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        // The fixture keeps its own shared pointer to the loader it registers, so a test can ask
        // which paths were requested after the manager has used it.
        manager.register_loader("t", loader);
    }

    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
    ResourceManager manager;
};

// Each row loads "a.png" through its own manager and compares the exact sequence of paths the
// loader was asked for. With "lang/" and just "a.png" on file, "lang/a.png" comes back empty and
// "a.png" is asked for next. When the localised path already equals the name there is no second
// request, even though the first one found nothing.
TEST_F(ResourceCoreTest, LocalisedPathsFallBackToTheNameOnlyWhenTheyDiffer)
{
    struct Case {
        const char* what;
        const char* prefix; // "" localizes to the name itself; null: no localizer
        std::vector<std::string> files;
        std::vector<std::string> expected_calls;
        bool expected_empty; // and then reported to the loader by its name, once
        std::string expected_path;
    };
    const Case cases[] = {
        {"no localizer", nullptr, {"a.png"}, {"a.png"}, false, "a.png"},
        {"language file present", "lang/", {"lang/a.png", "a.png"}, {"lang/a.png"}, false, "lang/a.png"},
        {"language file missing", "lang/", {"a.png"}, {"lang/a.png", "a.png"}, false, "a.png"},
        {"both missing: the second result", "lang/", {}, {"lang/a.png", "a.png"}, true, "a.png"},
        {"localised path equals the name", "", {}, {"a.png"}, true, "a.png"},
        {"missing without localizer", nullptr, {}, {"a.png"}, true, "a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A loader per row keeps the recorded calls and reports of one case from leaking into the
        // next.
        auto fresh = std::make_shared<FakeLoader>();
        for (const std::string& file : c.files)
            fresh->files[file] = 1;
        ResourceManager local;
        local.register_loader("t", fresh);
        // This tests the pointer, not the text: "" is non-null and still installs a localizer,
        // while nullptr leaves the manager without one.
        if (c.prefix)
            local.set_localizer(new PrefixLocalizer(c.prefix));
        const std::shared_ptr<Resource> result = local.load("t", "a.png", "opt");
        // A missing file still yields a resource object, marked empty, so the checks below can
        // dereference the result in every row.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(fresh->calls(), c.expected_calls);
        EXPECT_EQ(result->is_empty(), c.expected_empty);
        // The loader is told of a missing file by its plain name, and one time, even when two
        // paths were tried. A fallback that succeeds reports nothing.
        EXPECT_EQ(fresh->reported(), c.expected_empty ? std::vector<std::string>{"a.png"} : std::vector<std::string>{});
        EXPECT_EQ(result->path(), c.expected_path);
        EXPECT_EQ(result->options(), "opt");
    }
}

TEST_F(ResourceCoreTest, ALaterLoaderOfATypeReplacesTheEarlierOne)
{
    // The type "t" is already taken by the fixture's loader, so this registration is the second
    // one for that key.
    auto second = std::make_shared<FakeLoader>();
    manager.register_loader("t", second);
    manager.load("t", "x", "");
    EXPECT_TRUE(loader->calls().empty());
    EXPECT_EQ(second->calls(), std::vector<std::string>{"x"});
}

TEST_F(ResourceCoreTest, AnUnknownTypeThrowsARuntimeErrorNamingIt)
{
    // A try block instead of EXPECT_THROW, because the message and the dynamic type of the
    // exception are both inspected.
    try {
        manager.load("nope", "x", "");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The type's name follows the word "type" directly, so "nope" gives exactly this text.
        EXPECT_STREQ(error.what(), "no loader for typenope");
        // The handler catches by the base class, so callers that know just std::runtime_error work
        // too. The cast shows that the object is still a LoadError.
        EXPECT_NE(dynamic_cast<const LoadError*>(&error), nullptr);
    }
    EXPECT_NE(log_text().find("no loader for typenope"), std::string::npos);
}

TEST_F(ResourceCoreTest, ALoaderThatMakesNoResourceIsAnError)
{
    // A null pointer differs from an empty resource: the empty one is a valid answer for a missing
    // file, while null makes the manager throw.
    class NullLoader : public talvo::resources::ResourceLoader {
    public:
        std::shared_ptr<Resource> load(const std::string&, const std::string&) override { return nullptr; }
    };
    manager.register_loader("null", std::make_shared<NullLoader>());
    EXPECT_THROW(manager.load("null", "x", ""), LoadError);
}

// The manager owns the raw pointer it is given and deletes it on replacement. Passing the current
// pointer again must therefore not delete it, or the manager would be left holding a dead object.
TEST_F(ResourceCoreTest, SettingTheSameLocalizerAgainKeepsIt)
{
    int destroyed = 0;
    auto* first = new PrefixLocalizer("a/", &destroyed);
    manager.set_localizer(first);
    manager.set_localizer(first);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(manager.localizer(), first);
    // Replacing the localizer destroys the first one at once, so the count goes from 0 to 1.
    manager.set_localizer(new PrefixLocalizer("b/", &destroyed));
    EXPECT_EQ(destroyed, 1);
    // The count lives on this test's stack: the last localizer goes first.
    manager.set_localizer(nullptr);
    EXPECT_EQ(destroyed, 2);
}

TEST(ResourceCallbacks, FireInAscendingIdOrderAndAnEmptyOneThrows)
{
    Resource resource("p", "o");
    resource.fire_reload_callbacks(); // none registered: nothing happens

    std::vector<int> order;
    const auto first = resource.add_reload_callback([&] { order.push_back(1); });
    const auto second = resource.add_reload_callback([&] { order.push_back(2); });
    const auto third = resource.add_reload_callback([&] { order.push_back(3); });
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Removing the middle id leaves a gap, and the remaining callbacks still run in the order 1,
    // 3.
    resource.remove_reload_callback(second);
    resource.fire_reload_callbacks();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));

    order.clear();
    // An empty function is accepted at registration and fails when it is called. It gets a place
    // after the third callback and before the one that pushes 4, so 1 and 3 run, the call throws,
    // and 4 is not reached.
    resource.add_reload_callback(nullptr);
    resource.add_reload_callback([&] { order.push_back(4); });
    EXPECT_THROW(resource.fire_reload_callbacks(), std::bad_function_call);
    EXPECT_EQ(order, (std::vector<int>{1, 3})); // the walk stops at the empty one
}

} // namespace

} // namespace resource_core_test
