// A scene's resource set over a scene folder (pictures, shadows, input
// masks, the layout file and a language variant) on the disk and in an
// archive: what is registered, loading step by step, input masks through
// their loader, unloaded marks across a save, lookups through the loader
// adapters, and a loading thread against the main thread's reads.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneServices.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/logic/resources_fixture.h"
#include "talvo/io/Stream.h"

namespace scene_resources_test {

namespace {

using namespace enginetest;
using talvo::io::IStream;
using talvo::io::OStream;

// Loads every picture as a 1 x 1 image that remembers its path.
class RecordingLoader : public kv::KVResourcesLoader {
public:
    // The list belongs to the caller and must outlive the loader. A null list is allowed and turns
    // the recording off.
    explicit RecordingLoader(std::vector<std::string>* loaded) : loaded_(loaded) {}

protected:
    // Notes "name <- path" for each picture and never opens the file, so the files of the tests
    // need no real picture data. The size of 1 by 1 differs from the 2 by 2 of the mask loader,
    // which tells the two apart.
    void load_plain_image(ResourceData& record) override
    {
        if (loaded_)
            loaded_->push_back(record.name + " <- " + record.path);
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(1, 1);
        record.image = image;
    }

private:
    std::vector<std::string>* loaded_;
};

class TestResources : public kv::SceneResourcesObject {
public:
    std::vector<std::string> loaded;

protected:
    // The loader writes into this object's own list, so the tests can read what was loaded without
    // reaching the loader.
    std::shared_ptr<kv::KVResourcesLoader> create_loader() override { return std::make_shared<RecordingLoader>(&loaded); }
};

class MaskLoader : public kv::InputMaskLoaderFace {
public:
    // The lock guards the list of paths, since a set may be loaded on a thread other than the
    // test's.
    std::shared_ptr<Kiln::Image> load_input_mask(const std::string& path) override
    {
        std::lock_guard hold(lock);
        paths.push_back(path);
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(2, 2);
        return image;
    }
    std::mutex lock;
    std::vector<std::string> paths;
};

class SceneResources : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The mask loader is one setting for the whole program. The previous one is kept, and
        // TearDown puts it back before this fixture's own loader is destroyed.
        previous_ = kv::set_input_mask_loader(&masks);
    }
    void TearDown() override
    {
        kv::set_input_mask_loader(previous_);
        EngineFixture::TearDown();
    }

    // Makes the missing folders first, since writing a file does not create them.
    void Write(const std::string& name, const std::string& bytes = "x")
    {
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        core_test::write_file(folder / name, bytes);
    }

    // One list serves both the disk and the archive test, so both must give the same set. It holds
    // seven files, with sign.png in the common folder and again in the language folder.
    static std::vector<std::pair<std::string, std::string>> scene_files()
    {
        return {{"data/objects/hall/a.png", "x"},
                {"data/objects/hall/shadows/a_shadow.png", "x"},
                {"data/objects/hall/inputs/a_input.png", "x"},
                {"data/objects/hall/layer_positions.xml", "<root/>"},
                {"data/objects/hall/sign.png", "x"},
                {"data_en/objects/hall/sign.png", "x"},
                {"data_en/objects/hall/letter.png", "x"}};
    }

    // Keys each recorded line by the text before its first space, which is the resource's name.
    // Two loads of the same name would fall together into one entry.
    static std::map<std::string, std::string> names(const std::vector<std::string>& loaded)
    {
        std::map<std::string, std::string> by_name;
        for (const std::string& line : loaded)
            by_name[line.substr(0, line.find(' '))] = line;
        return by_name;
    }

    void expect_scene_folder(TestResources& resources)
    {
        resources.prepare_load("hall");
        // Seven files give five resources: the layout file is left out and the two sign.png files
        // count as one. What remains is a, its shadow, its input mask, sign and letter.
        ASSERT_EQ(resources.resources_count(), 5u) << "the layout file is no resource";
        EXPECT_EQ(resources.loaded_count(), 0u);
        resources.load_all();
        EXPECT_EQ(resources.loaded_count(), 5u);
        const auto loaded = names(resources.loaded);
        // The five resources less the input mask, which never reaches the recording loader.
        EXPECT_EQ(loaded.size(), 4u) << "the input mask goes through its own loader";
        EXPECT_EQ(loaded.count("sign"), 1u) << "a language variant is one resource";
        EXPECT_EQ(loaded.count("letter"), 1u) << "a file of the language folder alone";
        EXPECT_EQ(loaded.count("shadows/a_shadow"), 1u);
        ASSERT_EQ(masks.paths.size(), 1u);
        EXPECT_NE(masks.paths[0].find("inputs/a_input"), std::string::npos);
        ASSERT_NE(resources.image("inputs/a_input"), nullptr);
        // A width of 2 can come only from the mask loader, since the recording loader makes images
        // 1 wide.
        EXPECT_EQ(resources.image("inputs/a_input")->GetWidth(), 2);
        EXPECT_NE(resources.image("A"), nullptr) << "ids are looked up in lower case";
        EXPECT_EQ(resources.image("missing"), nullptr);
        std::string path;
        EXPECT_TRUE(resources.resource_path("shadows/a_shadow", path));
        EXPECT_FALSE(resources.resource_path("missing", path));
    }

    MaskLoader masks;

private:
    kv::InputMaskLoaderFace* previous_ = nullptr;
};

TEST_F(SceneResources, ASceneFolderOnTheDisk)
{
    for (const auto& [name, bytes] : scene_files())
        Write(name, bytes);
    TestResources resources;
    expect_scene_folder(resources);
}

TEST_F(SceneResources, ASceneFolderInAnArchive)
{
    // Kept as a local for the whole test, so that the archive stays mounted while the set is
    // listed and loaded.
    resourcestest::MountedPak pak(std::string(folder / "data.pak"), scene_files());
    TestResources resources;
    expect_scene_folder(resources);
}

TEST_F(SceneResources, InputMaskNames)
{
    // A mask name starts with "inputs/" and ends with "_input". Deeper folders are allowed in
    // between, and so is nothing at all, as in "inputs/_input". Having "inputs/" further inside
    // the name is not enough.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"inputs/a_input", true},
        {"inputs/_input", true},
        {"inputs/a", false},
        {"a_input", false},
        {"input", false},
        {"shadows/inputs/a_input", false},
        {"inputs/a_input_2", false},
        {"inputs/sub/a_input", true},
    };
    for (const auto& [name, mask] : cases)
        EXPECT_EQ(kv::KVResourcesLoader::is_input_mask_name(name), mask) << name;
}

TEST_F(SceneResources, WithoutAnInputMaskLoaderTheMaskFailsLoudlyAndLoadingGoesOn)
{
    Write("data/objects/hall/inputs/a_input.png");
    Write("data/objects/hall/z.png");
    // Taken away after SetUp installed it, so that one of the two resources fails.
    kv::set_input_mask_loader(nullptr);
    TestResources resources;
    resources.prepare_load("hall");
    resources.load_all();
    // The failed mask counts as done. If it did not, the count would never reach the total and a
    // wait for the end of the loading would not finish.
    EXPECT_EQ(resources.loaded_count(), 2u);
    EXPECT_EQ(resources.image("inputs/a_input"), nullptr);
    EXPECT_NE(resources.image("z"), nullptr);
    EXPECT_NE(log_text().find("The input-mask loader is not installed"), std::string::npos);
}

TEST_F(SceneResources, AnEmptyFolderIsCompleteAtOnce)
{
    std::filesystem::create_directories(folder / "data/objects/hall");
    TestResources resources;
    resources.prepare_load("hall");
    EXPECT_EQ(resources.resources_count(), 0u);
    EXPECT_EQ(resources.loaded_count(), resources.resources_count());
    // With nothing to load the first step already answers that no work is left.
    EXPECT_FALSE(resources.load_step());
}

TEST_F(SceneResources, UnloadedMarksSurviveASave)
{
    for (const auto& [name, bytes] : scene_files())
        Write(name, bytes);
    TestResources resources;
    resources.prepare_load("hall");
    resources.load_all();
    // The mark is stored in lower case, as "a". The next call names a resource that the set does
    // not have and leaves no mark.
    resources.mark_unloaded("A");
    resources.mark_unloaded("nothing");
    EXPECT_EQ(resources.image("a"), nullptr);
    EXPECT_EQ(resources.unloaded(), (std::set<std::string>{"a"}));

    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    resources.save(out);
    // The saved form is a version number of 1, the number of marks and then the marks themselves,
    // here the single "a".
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().i32(1).u32(1).str("a")));

    TestResources read;
    auto in_buffer = memory(buffer->str());
    IStream in(in_buffer.get(), nullptr);
    // Loaded before prepare_load and load_all, so that the marks are known when the pictures are
    // loaded.
    read.load(in);
    read.prepare_load("hall");
    read.load_all();
    // A marked resource is passed over but still counted, so the loading reaches its total.
    EXPECT_EQ(read.loaded_count(), read.resources_count());
    EXPECT_EQ(names(read.loaded).count("a"), 0u) << "a marked resource is not loaded again";
    EXPECT_EQ(read.image("a"), nullptr);
    EXPECT_NE(read.image("sign"), nullptr);

    // Version 0 carries nothing after the number, so reading it must leave the stream good and the
    // marks empty.
    TestResources version_zero;
    auto zero = memory(Bytes().i32(0));
    IStream zero_in(zero.get(), nullptr);
    version_zero.load(zero_in);
    EXPECT_TRUE(zero_in.good());
    EXPECT_TRUE(version_zero.unloaded().empty());
}

// Asks both adapters while the set is alive and again after it is gone. They do not keep the set
// alive, and without it a lookup returns null.
TEST_F(SceneResources, TheLoaderAdaptersOutliveTheirSet)
{
    Write("data/objects/hall/a.png");
    auto resources = std::make_shared<TestResources>();
    resources->prepare_load("hall");
    resources->load_all();
    kv::SceneResourcesImageLoader images(resources);
    kv::SceneResourcesAnimationLoader animations(resources);
    EXPECT_NE(images.load("a"), nullptr);
    EXPECT_EQ(animations.load("a"), nullptr);
    resources.reset();
    EXPECT_EQ(images.load("a"), nullptr);
    EXPECT_EQ(animations.load("a"), nullptr);
}

TEST_F(SceneResources, ALoadingThreadAgainstTheMainThreadsReads)
{
    for (int i = 0; i < 64; ++i)
        Write("data/objects/hall/p" + std::to_string(i) + ".png");
    TestResources resources;
    resources.prepare_load("hall");
    std::thread loader([&] { resources.load_all(); });
    std::uint32_t seen = 0;
    // Reads until the count reaches the total, so the lookups and marks run against the loading
    // for its whole length. The count may stand still between two reads but never fall.
    while (seen < resources.resources_count()) {
        const std::uint32_t now = resources.loaded_count();
        EXPECT_GE(now, seen);
        seen = now;
        resources.image("p1");
        // The mark may come before the picture is loaded or after it. Either way the picture must
        // be gone at the end.
        resources.mark_unloaded("p63");
    }
    loader.join();
    EXPECT_EQ(resources.loaded_count(), 64u);
    EXPECT_EQ(resources.image("p63"), nullptr);
}

// Lets a thread take a number of steps, then holds it before the next one
// until the test lets more go; tells when the thread is held.
class StepGate {
public:
    // The number is a total over the gate's whole life, not a number of steps per wait.
    explicit StepGate(int allowed) : allowed_(allowed) {}

    // Called by the thread before each step.
    void pass()
    {
        // With 8 allowed, eight calls go through and the ninth finds passed_ equal to allowed_. It
        // reports itself held and sleeps, and the wait gives up the lock so that allow can get in.
        std::unique_lock hold(lock_);
        if (passed_ == allowed_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(hold, [this] { return passed_ < allowed_; });
            held_ = false;
        }
        // Counted on the way out, under the same lock as the comparison, so a held step is counted
        // once it is let go.
        ++passed_;
    }
    // Blocks until the thread waits at the gate.
    void wait_until_held()
    {
        std::unique_lock hold(lock_);
        // The condition is checked before sleeping, so it does not matter whether the thread
        // reached the gate before or after this call.
        changed_.wait(hold, [this] { return held_; });
    }
    void allow(int more)
    {
        std::lock_guard hold(lock_);
        allowed_ += more;
        // Both sides wait on the same condition variable, so everyone is woken and each checks its
        // own condition.
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int allowed_;
    int passed_ = 0;
    bool held_ = false;
};

// The game screen's loading thread over a real resource set: the main
// thread reads the counts while it loads, then stops it midway as a detach
// does; a step that throws ends the thread without taking the program down.
// The gate holds the thread after eight steps, so the stop comes at the
// same place however fast the thread runs.
TEST_F(SceneResources, TheScreensLoadingThreadStopsWhenAskedAndEndsOnAThrow)
{
    for (int i = 0; i < 64; ++i)
        Write("data/objects/hall/p" + std::to_string(i) + ".png");
    TestResources resources;
    resources.prepare_load("hall");
    ASSERT_EQ(resources.resources_count(), 64u);
    std::atomic<bool> stop{false};
    StepGate gate(8);
    std::thread loading([&] {
        kv::scene_resources_thread(stop, [&] {
            gate.pass();
            return resources.load_step();
        });
    });
    // Looks up a picture while the thread is loading, so that reads and loading overlap.
    while (resources.loaded_count() < 8) {
        resources.image("p0");
    }
    // The count reaches 8 shortly before the thread asks for its ninth step. Waiting for the gate
    // makes sure that the thread is inside that step when the flag is set.
    gate.wait_until_held();
    EXPECT_EQ(resources.loaded_count(), 8u);
    // The flag set while a step is under way ends the thread after that step.
    stop.store(true, std::memory_order_release);
    // More than the remaining pictures need, so the gate cannot hold the thread again and the flag
    // alone has to end it.
    gate.allow(1000);
    loading.join();
    const std::uint32_t stopped_at = resources.loaded_count();
    // The held ninth step runs to its end, and the flag is seen before a tenth: 8 + 1 = 9.
    EXPECT_EQ(stopped_at, 9u);

    // Lowered again, since a set flag would end the next thread before its first step.
    stop = false;
    std::thread failing([&] {
        kv::scene_resources_thread(stop, [&]() -> bool {
            // Starting from 9, two steps bring the count to 11 and the third call throws. The
            // pictures loaded before that stay counted.
            if (resources.loaded_count() == stopped_at + 2)
                throw std::runtime_error("disk gone");
            return resources.load_step();
        });
    });
    failing.join();
    EXPECT_EQ(resources.loaded_count(), stopped_at + 2);
    EXPECT_NE(log_text().find("Loading the scene's resources stopped: disk gone"), std::string::npos);
}

} // namespace

} // namespace scene_resources_test
