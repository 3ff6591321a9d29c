// The resource base classes: reload callbacks and the plain manager's
// loaders, language variants and failures.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tv/Exception.h"
#include "tv/resources/Resource.h"

namespace {

using talvo::resources::Resource;
using talvo::resources::ResourceLoader;
using talvo::resources::ResourceManager;

// A resource that is empty when its path says so.
class NamedResource : public Resource {
 public:
  using Resource::Resource;
  bool is_empty() const override { return name().find("empty") != std::string::npos; }
};

class RecordingLoader : public ResourceLoader {
 public:
  std::shared_ptr<Resource> load(const std::string& path, const std::string& data) override {
    paths.push_back(path);
    return std::make_shared<NamedResource>(path, data);
  }
  std::vector<std::string> paths;
};

TEST(Resource, BaseAnswersAreNeutral) {
  Resource resource("a.png", "data");
  EXPECT_EQ(resource.name(), "a.png");
  EXPECT_EQ(resource.data(), "data");
  EXPECT_EQ(resource.memory_size(), 0u);
  EXPECT_FALSE(resource.is_empty());
  EXPECT_FALSE(resource.is_in_use());
  resource.check_for_changes();
}

TEST(Resource, ReloadCallbacksRunInKeyOrderAndAnEmptyOneThrows) {
  Resource resource("a", "");
  std::string order;
  resource.add_reload_callback("2", [&] { order += "2"; });
  resource.add_reload_callback("1", [&] { order += "1"; });
  resource.add_reload_callback("2", [&] { order += "two"; });
  resource.fire_reload_callbacks();
  EXPECT_EQ(order, "1two");
  resource.add_reload_callback("3", std::function<void()>());
  EXPECT_THROW(resource.fire_reload_callbacks(), std::bad_function_call);
}

TEST(ResourceManager, GetLoadsThroughTheTypesLoaderEveryTime) {
  ResourceManager manager;
  auto loader = std::make_shared<RecordingLoader>();
  manager.register_loader("kiln::image", loader);
  const auto a = manager.get("kiln::image", "a.png", "d");
  const auto b = manager.get("kiln::image", "a.png", "d");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->data(), "d");
  EXPECT_EQ(loader->paths, (std::vector<std::string>{"a.png", "a.png"}));

  // A later registration replaces the loader.
  auto second = std::make_shared<RecordingLoader>();
  manager.register_loader("kiln::image", second);
  manager.get("kiln::image", "b.png", "");
  EXPECT_EQ(second->paths.size(), 1u);
  EXPECT_EQ(manager.find_loader("kiln::image"), second);
  EXPECT_EQ(manager.find_loader("kiln::font"), nullptr);
}

TEST(ResourceManager, AnEmptyLanguageVariantFallsBackToTheName) {
  ResourceManager manager;
  auto loader = std::make_shared<RecordingLoader>();
  manager.register_loader("t", loader);
  manager.set_path_localiser([](const std::string& name) { return "ru/" + name; });
  EXPECT_EQ(manager.get("t", "a.png", "")->name(), "ru/a.png");
  EXPECT_EQ(manager.get("t", "empty.png", "")->name(), "empty.png");
  EXPECT_EQ(loader->paths, (std::vector<std::string>{"ru/a.png", "ru/empty.png", "empty.png"}));

  // Unmapped names are loaded once.
  manager.set_path_localiser([](const std::string& name) { return name; });
  loader->paths.clear();
  EXPECT_TRUE(manager.get("t", "empty.png", "")->is_empty());
  EXPECT_EQ(loader->paths.size(), 1u);
}

TEST(ResourceManager, ATypeWithoutLoaderIsReportedAndThrown) {
  ResourceManager manager;
  try {
    manager.get("kiln::font", "a.fnt", "");
    ADD_FAILURE() << "no exception";
  } catch (const talvo::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "no loader for typekiln::font");
  }
}

}  // namespace
