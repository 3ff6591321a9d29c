// Loading animations from files: textures through the image source and the
// texture cache, videos beside the maps, ".snd" companions and their sounds.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "A3dFixtureWriter.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageWriter.h"
#include "framework/graphics/video/VideoImage.h"
#include "platform/win/win_dialogs.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/TextureControllers.h"
#include "studio/a3d/TrackSounds.h"
#include "studio/kiln/ResourceSound.h"
#include "support/core_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace animation_loader_test {

using a3d_fixture::TrackForm;
using core_test::TempFolder;
using namespace talvo::kiln::a3d;

namespace {

// Stands in for a real video: it decodes nothing, reports a fixed length of 3 and remembers the
// path it was opened with. Play mode and alpha mode are kept by the base class, so the tests read
// them back through its getters.
class FakeVideo : public Kiln::VideoImage {
 public:
  float GetDuration() override { return 3; }
  void OpenVideo(const std::string& path) override { opened = path; }
  void CloseVideo() override {}
  void OnTimeChanged(float) override {}
  void Update() override {}
  void SetPlayState(int) override {}
  std::string opened;
};

// Decodes pictures from the disk and records what it was asked for.
class DiskLoader : public AnimationLoaderBase {
 public:
  // The path arrives without an extension, so LoadImageFile has to find the matching file itself.
  // It is recorded before decoding, so requests that fail are counted too; a picture that cannot
  // be loaded gives null.
  std::shared_ptr<Kiln::Image> load_image(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex);
    asked.push_back(path);
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path, false);
    if (!picture) return nullptr;
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(picture->mWidth, picture->mHeight);
    // Both buffers hold one 32-bit value per pixel with no padding between rows, so a single copy
    // is enough: a 3 by 5 picture copies 3 * 5 * 4 = 60 bytes.
    std::memcpy(image->GetBits(), picture->Bits(),
                sizeof(std::uint32_t) * picture->mWidth * picture->mHeight);
    return image;
  }
  std::shared_ptr<Kiln::VideoImage> open_video(const std::string& path, bool loop,
                                               bool second) override {
    auto video = std::make_shared<FakeVideo>();
    // Without loop the play mode is left at the video's own default, which the video test expects
    // to be 1.
    if (loop) video->SetPlayMode(3);
    // The flag says that the video belongs to a material's second map, whose video supplies alpha.
    video->SetAlphaMode(second);
    video->OpenVideo(path);
    return video;
  }
  std::mutex mutex;
  std::vector<std::string> asked;
};

// Binary mode keeps NUL bytes and line feeds as given, which the fixtures depend on. The temporary
// stream is closed at the end of its statement, so the file is complete before a test loads it.
void write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A failed ASSERT in here returns from this helper alone; the calling test carries on and fails
// later for want of the picture.
void write_png(const std::string& path, int w, int h, std::uint32_t pixel) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ImageLib::Image picture;
  ASSERT_TRUE(picture.Allocate(w, h));
  // The pixel is written as alpha, red, green, blue from the high byte down: 0xFF112233 is opaque,
  // and 0x80FF0000 is half-transparent full red.
  for (int i = 0; i < w * h; ++i) picture.Bits()[i] = pixel;
  ASSERT_TRUE(ImageLib::WritePngFile(path, picture));
}

std::shared_ptr<Object> textured(const std::string& file) {
  auto o = std::make_shared<Object>();
  o->material.map.file_name = file;
  return o;
}

// Installs a sound finder for the test and records its calls.
class SoundFinder {
 public:
  // The lambda captures this, so the object must stay where it is while installed. Each call
  // yields a sound whose id is the number of calls so far (1, 2, 3 and so on), or -1 when the
  // requested path contains "missing".
  SoundFinder() {
    previous_ = talvo::kiln::a3d::set_track_sound_finder([this](const std::string& name) {
      calls.push_back(name);
      return std::make_shared<talvo::kiln::Sound>(
          name.find("missing") != std::string::npos ? -1 : static_cast<std::int32_t>(calls.size()));
    });
  }
  // Puts back the finder that was there before, so later loads do not call into a destroyed
  // object.
  ~SoundFinder() { talvo::kiln::a3d::set_track_sound_finder(previous_); }
  std::vector<std::string> calls;

 private:
  talvo::kiln::a3d::TrackSoundFinder previous_;
};

}  // namespace

TEST(AnimationLoader, TexturesLoadFromTheFilesFolderAndShareTheCache) {
  TempFolder dir;
  const std::string folder = dir / "data/anim";
  write_png(folder + "/wall.png", 4, 4, 0xFF112233);
  write_png(folder + "/odd.png", 3, 5, 0x80FF0000);
  Animation source;
  // The first two names differ in case and extension but come down to the same picture, wall; the
  // last one has no file at all.
  source.objects = {textured("Wall.PNG"), textured("wall.tga"), textured("odd.png"),
                    textured("absent.png")};
  write(folder + "/intro.a3d", a3d_fixture::write_a3d(source));

  DiskLoader loader;
  std::shared_ptr<Animation> a = load_animation(folder + "/intro.a3d", report_nothing, loader);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->objects.size(), 4u);
  // This refers into the animation held by a, so it must not be read once a is reset below.
  const auto& first = a->objects[0]->material.map;
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.texture, a->objects[1]->material.map.texture) << "one cache entry for wall";
  EXPECT_EQ(first.file_name, "Wall") << "the map keeps the name without extension";
  EXPECT_EQ(first.folder, folder + "/");
  EXPECT_EQ(first.texture->GetWidth(), 4);
  const auto& odd = a->objects[2]->material.map.texture;
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->GetWidth(), 3);
  EXPECT_EQ(odd->GetHeight(), 5);
  // The last column of the last row is pixel 4 * 3 + 2 = 14 of 15, so a wrong row length would
  // show here. The cast holds because DiskLoader makes nothing but MemoryImage objects for
  // pictures.
  EXPECT_EQ(static_cast<Kiln::MemoryImage*>(odd.get())->ReadPixel(2, 4).mRed, 255);
  EXPECT_FALSE(a->objects[3]->material.map.texture);
  ASSERT_GE(loader.asked.size(), 1u);
  // Requests reach the loader with the whole path in lower case, and the temporary folder's own
  // name may contain capitals, so the expected folder is lowered as well.
  std::string lower_folder = folder;
  for (char& c : lower_folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(loader.asked[0], lower_folder + "/wall");
  // Two maps use wall, yet the loader is asked for it once; the second map is served by the cache.
  EXPECT_EQ(std::count(loader.asked.begin(), loader.asked.end(), lower_folder + "/wall"), 1);

  // While one animation holds the texture, another load shares it.
  std::shared_ptr<Animation> b = load_animation(folder + "/intro.a3d", report_nothing, loader);
  EXPECT_EQ(b->objects[0]->material.map.texture, first.texture);
  // Both animations own the shared texture, so both must go before the image is freed. The cache
  // does not keep it alive, which is why the next load has to ask the loader a second time.
  a.reset();
  b.reset();
  std::shared_ptr<Animation> c = load_animation(folder + "/intro.a3d", report_nothing, loader);
  EXPECT_EQ(std::count(loader.asked.begin(), loader.asked.end(), lower_folder + "/wall"), 2)
      << "a freed image is loaded again";
}

TEST(AnimationLoader, CacheKeysAndMissingTextureReports) {
  // Answers for exactly one normalized path, so a cache that built its key differently would get
  // null.
  struct Loader : AnimationLoaderBase {
    std::shared_ptr<Kiln::Image> load_image(const std::string& path) override {
      asked.push_back(path);
      return path == "data/anim/wall" ? image : nullptr;
    }
    // The loader holds this image for the whole test, so the cache entry stays live even though
    // the results of the get calls are dropped.
    std::shared_ptr<Kiln::Image> image = std::make_shared<Kiln::MemoryImage>();
    std::vector<std::string> asked;
  } loader;
  TextureCache cache;
  // The folder and name become one key: backslashes turn into slashes, the trailing slash is not
  // doubled, letters are lowered and the extension is cut, giving "data/anim/wall".
  EXPECT_EQ(cache.get("Wall.PNG", "Data\\Anim/", loader, report_nothing), loader.image);
  // A different extension and a folder without the trailing slash lead to the same key, so the
  // loader is not asked again.
  EXPECT_EQ(cache.get("wall.tga", "data/anim", loader, report_nothing), loader.image);
  EXPECT_EQ(loader.asked, std::vector<std::string>{"data/anim/wall"});
  // An empty name gives null and adds no live entry, as the count of one on the next line
  // confirms.
  EXPECT_EQ(cache.get("", "data", loader, report_nothing), nullptr);
  EXPECT_EQ(cache.live_count(), 1u);

  std::vector<std::u16string> boxes;
  // The hook takes the place of a real message box and answers 1. It captures boxes by reference,
  // so it has to be removed before that vector goes away.
  auto previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
    boxes.push_back(r.text + u"|" + r.caption);
    return 1;
  });
  // The same missing picture is requested twice, but just the call given report_in_box may show a
  // box. Its text carries the normalized key "data/gone", not the name as it was passed.
  EXPECT_EQ(cache.get("gone.png", "Data/", loader, report_in_box), nullptr);
  EXPECT_EQ(cache.get("gone.png", "Data/", loader, report_nothing), nullptr);
  platform::set_message_box_hook(previous);
  EXPECT_EQ(boxes, std::vector<std::u16string>{u"File :data/gone not found!|Error"});
}

// Eight threads ask one cache for seven names, 200 times each. A thread keeps no more than its
// latest image, so entries can lose their last owner while another thread is looking them up.
TEST(AnimationLoader, ParallelLoadsShareOrReplaceCacheEntries) {
  struct Loader : AnimationLoaderBase {
    std::shared_ptr<Kiln::Image> load_image(const std::string&) override {
      return std::make_shared<Kiln::MemoryImage>();
    }
  };
  TextureCache cache;
  std::vector<std::thread> threads;
  // The vector has its full size before the threads start and each thread writes its own slot, so
  // these writes need no lock.
  std::vector<std::shared_ptr<Kiln::Image>> got(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own loader, which leaves the cache as the object under contention.
      Loader loader;
      // The last round is i = 199, and 199 % 7 = 3, so every thread finishes holding an image for
      // tex3.png.
      for (int i = 0; i < 200; ++i)
        got[t] = cache.get("tex" + std::to_string(i % 7) + ".png", "f", loader, report_nothing);
    });
  // All threads must be joined before the results are read.
  for (auto& t : threads) t.join();
  for (const auto& image : got) EXPECT_TRUE(image);
}

TEST(AnimationLoader, VideosBesideTheMapBecomeVideoTextures) {
  TempFolder dir;
  // The content does not matter, since FakeVideo never reads the file; its presence beside the
  // animation is what turns the map into a video.
  write(dir / "door.ogv", "x");
  write(dir / "door_loop.ivf", "x");
  Animation source;
  // A picture extension in the map's name does not hide the video: "door.png" finds door.ogv. The
  // "_loop" ending of the second name is what makes its video repeat.
  source.objects = {textured("door.png"), textured("door_loop")};
  source.objects[0]->material.second_map.file_name = "door";
  write(dir / "a.a3d", a3d_fixture::write_a3d(source));
  DiskLoader loader;
  auto a = load_animation(dir / "a.a3d", report_nothing, loader);
  ASSERT_TRUE(a);
  const Map& door = a->objects[0]->material.map;
  EXPECT_EQ(door.video_name, "door.ogv");
  // The cast succeeds just for textures made by open_video, so it also proves that the map did not
  // go through load_image.
  auto* video = dynamic_cast<FakeVideo*>(door.texture.get());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->opened, dir / "door.ogv");
  EXPECT_EQ(video->GetPlayMode(), 1);
  EXPECT_FALSE(video->GetAlphaMode());
  // The video brings its own time controller, which runs once (loop mode 0) and ends at the
  // video's length of 3.
  ASSERT_EQ(door.controllers.size(), 1u);
  EXPECT_EQ(door.controllers.front()->loop_mode, 0);
  EXPECT_EQ(door.controllers.front()->max_time, 3);
  auto* second = dynamic_cast<FakeVideo*>(a->objects[0]->material.second_map.texture.get());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->GetAlphaMode()) << "a second map's video gives alpha";

  const Map& looping = a->objects[1]->material.map;
  EXPECT_EQ(looping.video_name, "door_loop.ivf");
  auto* loop_video = dynamic_cast<FakeVideo*>(looping.texture.get());
  ASSERT_NE(loop_video, nullptr);
  EXPECT_EQ(loop_video->GetPlayMode(), 3);
  EXPECT_EQ(looping.controllers.front()->loop_mode, 1);
}

// The reporter remembers what it has already named, and that memory outlives a single test. It is
// cleared on both sides of each test so that "named once" is counted from zero, and tests that
// reuse a path clear it again between cases.
class AnimationLoaderLog : public core_test::LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    talvo::left_out_testing::reset();
  }
  void TearDown() override {
    talvo::left_out_testing::reset();
    LogFixture::TearDown();
  }
};

// A missing file is the caller's to name (it may probe); a damaged one is
// named by the reader once, with why, and loads nothing.
TEST_F(AnimationLoaderLog, MissingFilesAnswerFalseAndDamagedOnesAreNamedOnce) {
  TempFolder dir;
  DiskLoader loader;
  Animation a;
  // Serves as a marker: if it is still set after the failed load, the animation passed in was not
  // overwritten.
  a.use_ut = true;
  EXPECT_FALSE(load_animation(a, dir / "none.a3d", report_nothing, loader));
  EXPECT_TRUE(a.use_ut);
  EXPECT_FALSE(load_animation(dir / "none.a3d", report_nothing, loader));
  EXPECT_EQ(log_text(), "");

  Animation source;
  source.objects = {textured("wall.png")};
  const std::string whole = a3d_fixture::write_a3d(source);
  write(dir / "bad.a3d", "talvo::io::Stream");
  // The first half of a valid file tests running out of data midway, while bad.a3d is plain text
  // from its first byte.
  write(dir / "cut.a3d", whole.substr(0, whole.size() / 2));
  for (const char* name : {"bad.a3d", "cut.a3d"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    // The log keeps growing through the test, so each round compares just the text added after
    // this point.
    const std::size_t before = log_text().size();
    EXPECT_FALSE(load_animation(path, report_nothing, loader)) << "a damaged file is no success";
    // The second load fails as well but must add no further line.
    EXPECT_FALSE(load_animation(path, report_nothing, loader));
    EXPECT_EQ(log_text().substr(before),
              "[] error: The 3-D animation \"" + path +
                  "\" is left out: it cannot be read as a 3-D animation (it is "
                  "damaged or cut short)\n");
  }
}

// Another object's animation copied or linked into a folder of its own
// plays there when the folder holds its maps' pictures; where it does not,
// each picture is named once as that animation's, with why. A folder of an
// animation's name is named as a folder.
TEST_F(AnimationLoaderLog, AnAnimationElsewhereFindsItsMapsInItsOwnFolderOrNamesThem) {
  TempFolder dir;
  Animation source;
  source.objects = {textured("lock_skin")};
  const std::string bytes = a3d_fixture::write_a3d(source);
  // The picture lies in data/lock and data/there but not in data/studio, which decides which of
  // the copies below can show it.
  write_png(dir / "data/lock/lock_skin.png", 2, 2, 0xFF707888);
  write(dir / "data/lock/open_lock.a3d", bytes);
  write(dir / "data/studio/copy.a3d", bytes);
  write(dir / "data/there/copy.a3d", bytes);
  write_png(dir / "data/there/lock_skin.png", 2, 2, 0xFF707888);
  // The target is relative to the folder of the link, so it leads to data/lock/open_lock.a3d. Maps
  // are still looked up beside the link and not beside its target, so link.a3d misses the picture
  // just as copy.a3d does.
  std::filesystem::create_symlink("../lock/open_lock.a3d", dir / "data/studio/link.a3d");
  std::filesystem::create_directories(dir / "data/studio/folder.a3d");

  DiskLoader loader;
  {
    std::shared_ptr<Animation> there =
        load_animation(dir / "data/there/copy.a3d", report_nothing, loader);
    ASSERT_TRUE(there);
    EXPECT_TRUE(there->objects[0]->material.map.texture) << "a copy beside the pictures plays";
  }
  EXPECT_EQ(log_text(), "");

  // The report gives the picture's path without an extension, because no particular file type was
  // asked for.
  const std::string skin = dir / "data/studio/lock_skin";
  for (const char* name : {"copy.a3d", "link.a3d"}) {
    SCOPED_TRACE(name);
    talvo::left_out_testing::reset();
    const std::string path = dir / ("data/studio/" + std::string(name));
    const std::size_t before = log_text().size();
    std::shared_ptr<Animation> a = load_animation(path, report_nothing, loader);
    ASSERT_TRUE(a) << "the animation loads without its picture";
    EXPECT_FALSE(a->objects[0]->material.map.texture);
    // Loaded again purely for the log: the missing picture must not be reported a second time.
    load_animation(path, report_nothing, loader);
    EXPECT_EQ(log_text().substr(before), "[] error: The picture or video \"" + skin +
                                             "\" of the 3-D animation \"" + path +
                                             "\" is left out: it is missing\n");
  }

  const std::string folder = dir / "data/studio/folder.a3d";
  const std::size_t before = log_text().size();
  EXPECT_FALSE(load_animation(folder, report_nothing, loader));
  EXPECT_FALSE(load_animation(folder, report_nothing, loader));
  EXPECT_EQ(log_text().substr(before),
            "[] error: The 3-D animation \"" + folder +
                "\" is left out: it cannot be read as a 3-D animation (it is a folder, not a "
                "file)\n");
}

// A map naming a picture by a way outside the game's folders loads no
// picture of it: the animation is named once for it (a name holding a
// control character makes the file damaged).
TEST_F(AnimationLoaderLog, MapNamesThatHoldAControlOrLeadOutsideNameNothing) {
  struct Case {
    const char* name;
    const char* why;  // empty: looked up
  };
  // The cases cover climbing out with "..", rooted paths with either slash and a drive letter. The
  // last case goes into sub and back, so it stays within the animation's folder.
  constexpr const char* outside = "it leads outside the game's folders";
  const Case cases[] = {
      {"../../../../../../../../../../outside/evil", outside},
      {"/outside/evil", outside},
      {"\\outside\\evil", outside},
      {"C:\\outside\\evil", outside},
      {"sub/../wall.png", ""},
  };
  TempFolder dir;
  write_png(dir / "data/anim/wall.png", 2, 2, 0xFF112233);
  std::filesystem::create_directories(dir / "data/anim/sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes the same intro.a3d, so a name reported in one case must be forgotten
    // before the next.
    talvo::left_out_testing::reset();
    Animation source;
    source.objects = {textured(c.name)};
    const std::string path = dir / "data/anim/intro.a3d";
    write(path, a3d_fixture::write_a3d(source));
    // A new loader for each case starts with an empty list of requests.
    DiskLoader loader;
    const std::size_t before = log_text().size();
    std::shared_ptr<Animation> a = load_animation(path, report_nothing, loader);
    ASSERT_TRUE(a);
    const std::string line = log_text().substr(before);
    // Tests the first character of the reason, so the empty string selects the branch for names
    // that may be looked up.
    if (*c.why) {
      // The name is refused before any lookup, so the loader never sees it.
      EXPECT_TRUE(loader.asked.empty());
      EXPECT_FALSE(a->objects[0]->material.map.texture);
      EXPECT_EQ(line.find("[] error: The 3-D animation \"" + path + "\" names \""), 0u) << line;
      EXPECT_NE(line.find(std::string("\", which is left out: ") + c.why + "\n"), std::string::npos)
          << line;
      // The first line feed is also the last character, so exactly one line was written.
      EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    } else {
      EXPECT_FALSE(loader.asked.empty()) << "looked up";
      EXPECT_EQ(line.find(" names \""), std::string::npos) << line;
    }
  }
}

// A track naming its sounds by a name that names nothing from the
// animation's folder (a NUL after the name of a file that is there, a NUL
// alone, a control byte, a way outside) is dropped alone: the track list is
// named once for it, and the other tracks stay.
TEST_F(AnimationLoaderLog, ATrackNamingNothingIsDroppedAloneWithItsLine) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    // A std::string and not a plain pointer, because some names contain a NUL; the s suffix on the
    // literals keeps it by using their full length.
    std::string track;
    // The name as the log prints it, with each control byte written as \x and two capital hex
    // digits.
    const char* shown;
    const char* why;
  };
  constexpr const char* nul = "it holds a NUL character";
  constexpr const char* control = "it holds a control character";
  // The unit separator's literal is split in two because a hex escape takes in every hex digit
  // that follows: unsplit, the "e" of "ep" would become part of the number.
  const Case cases[] = {
      {"a NUL after the list's own name", "start.snd\0"s, "start.snd\\x00", nul},
      {"a NUL after a folder's name", "sounds\0"s, "sounds\\x00", nul},
      {"a NUL alone", "\0"s, "\\x00", nul},
      {"a line feed", "step\n"s, "step\\x0A", control},
      {"a unit separator",
       "st\x1F"
       "ep"s,
       "st\\x1Fep", control},
      {"a delete", "step\x7F"s, "step\\x7F", control},
      {"a way outside", "../../../../../../../../../outside/step"s,
       "../../../../../../../../../outside/step", "it leads outside the game's folders"},
  };
  TempFolder dir;
  write(dir / "anim/start.a3d", a3d_fixture::write_a3d(Animation{}));
  write(dir / "anim/sounds/step_0.wav", "x");
  const std::string list = dir / "anim/start.snd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    talvo::left_out_testing::reset();
    // The bad track stands between two good ones, so the check below shows that the tracks before
    // and after it survive in order.
    write(list, a3d_fixture::write_snd(3,
                                       {TrackForm{{"first", {}, false, false, 0, 0, {}}, 3, 0},
                                        TrackForm{{c.track, {}, false, false, 0, 0, {}}, 3, 0},
                                        TrackForm{{"last", {}, false, false, 0, 0, {}}, 3, 0}},
                                       false));
    DiskLoader disk;
    SoundFinder finder;
    const std::size_t before = log_text().size();
    // The second round must drop the track again but add nothing to the log.
    for (int round = 0; round < 2; ++round) {
      auto a = load_animation(dir / "anim/start.a3d", report_nothing, disk);
      ASSERT_TRUE(a);
      std::vector<std::string> kept;
      for (const auto& track : a->sounds)
        if (track) kept.push_back(track->name);
      EXPECT_EQ(kept, (std::vector<std::string>{"first", "last"}));
    }
    // The finder gets full paths, so the ends are compared. The bad name must never reach it.
    for (const std::string& call : finder.calls)
      EXPECT_TRUE(call.ends_with("/first") || call.ends_with("/last")) << call;
    EXPECT_EQ(log_text().substr(before), "[] error: The track list \"" + list + "\" names \"" +
                                             c.shown + "\", which is left out: " + c.why + "\n");
  }
}

// A track list with a track of more numbered sounds than any track may have
// cannot be used: the load ends with one line naming the list, and the
// animation goes on without its sounds.
TEST_F(AnimationLoaderLog, TrackListsOfEndlessSoundsAreNamedOnce) {
  // With every file reported as present, the search for step_0, step_1 and so on meets no gap, so
  // the limit of 256 is what stops it.
  struct EverythingExists : DiskLoader {
    bool file_exists(const std::string&) override { return true; }
  };
  TempFolder dir;
  write(dir / "anim/start.a3d", a3d_fixture::write_a3d(Animation{}));
  write(dir / "anim/sounds/step_0.wav", "x");
  talvo::left_out_testing::reset();
  write(dir / "anim/start.snd",
        a3d_fixture::write_snd(3, {TrackForm{{"step", {}, false, false, 0, 0, {}}, 3, 0}}, false));
  EverythingExists everything;
  SoundFinder finder;
  const std::size_t before = log_text().size();
  auto a = load_animation(dir / "anim/start.a3d", report_nothing, everything);
  ASSERT_TRUE(a);
  // The whole list is given up, not just the one track, and this happens before the finder is
  // asked for any sound.
  EXPECT_TRUE(a->sounds.empty());
  EXPECT_TRUE(finder.calls.empty());
  EXPECT_EQ(log_text().substr(before),
            "[] error: The track list \"" + (dir / "anim/start.snd") +
                "\" is left out: it cannot be read as the sound tracks of a 3-D animation (a "
                "track has more than 256 numbered sounds)\n");
}

TEST(SoundCompanion, TracksOfEveryVersion) {
  // Here start belongs to the track's own record, while time is the entry time stored with it;
  // which of the two becomes the start depends on the version of the list.
  const auto track = [](const char* name, float start, bool loop, bool fade, float stop,
                        std::uint32_t record, float time) {
    TrackForm t;
    t.track.name = name;
    t.track.start = start;
    t.track.loop = loop;
    t.track.fade_in = fade;
    t.track.stop = stop;
    t.record_version = record;
    t.time = time;
    return t;
  };
  struct Expect {
    const char* name;
    float start;
    bool loop, fade;
    float stop;
  };
  struct Case {
    const char* what;
    std::int32_t version;
    bool escape;
    std::vector<TrackForm> tracks;
    std::vector<Expect> expect;
  };
  // In versions 0 and 1 the entry time becomes the start and sorts the tracks, equal times keeping
  // their file order: b at 2, a at 1, c at 1 gives a, c, b. Loop, fade and stop are not taken
  // over, so a stop of 9 reads as 0. Version 2 keeps the file order and the record's own values,
  // so x at 3 stays before y at 1. From a version 1 record only the name survives.
  const Case cases[] = {
      {"version 0, out of time order",
       0,
       false,
       {track("b", 0, true, true, 9, 3, 2), track("a", 0, true, true, 9, 3, 1),
        track("c", 0, 0, 0, 0, 3, 1)},
       {{"a", 1, false, false, 0}, {"c", 1, false, false, 0}, {"b", 2, false, false, 0}}},
      {"version 1 uses the entry times",
       1,
       false,
       {track("b", 7, true, true, 9, 3, 2), track("a", 7, true, false, 9, 2, 1)},
       {{"a", 1, false, false, 0}, {"b", 2, false, false, 0}}},
      {"version 2 with the escape",
       2,
       true,
       {track("x", 3, true, false, 0, 2, 0), track("y", 1, false, true, 5, 3, 0)},
       {{"x", 3, true, false, 0}, {"y", 1, false, true, 5}}},
      {"version 3, an old record",
       3,
       false,
       {track("old", 3, true, true, 5, 1, 0)},
       {{"old", 0, false, false, 0}}},
  };
  for (const Case& c : cases) {
    const std::string bytes = a3d_fixture::write_snd(c.version, c.tracks, true, c.escape);
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    s.clear();
    // The header must be consumed first, since read_sounds starts at the data that follows it.
    s.read_header();
    Animation a;
    a.read_sounds(s);
    ASSERT_FALSE(s.bad()) << c.what;
    // The third argument of write_snd above is the list's own loop flag, separate from the loop
    // flag of each track.
    EXPECT_TRUE(a.loop_sounds()) << c.what;
    ASSERT_EQ(a.sounds.size(), c.expect.size()) << c.what;
    for (std::size_t i = 0; i < c.expect.size(); ++i) {
      EXPECT_EQ(a.sounds[i]->name, c.expect[i].name) << c.what;
      EXPECT_EQ(a.sounds[i]->start, c.expect[i].start) << c.what;
      EXPECT_EQ(a.sounds[i]->loop, c.expect[i].loop) << c.what;
      EXPECT_EQ(a.sounds[i]->fade_in, c.expect[i].fade) << c.what;
      EXPECT_EQ(a.sounds[i]->stop, c.expect[i].stop) << c.what;
    }
  }

  // Counts past the bytes left end with the stream failure.
  for (std::int32_t version : {0, 2, 3}) {
    std::string bytes = a3d_fixture::write_snd(version, {track("a", 0, 0, 0, 0, 3, 0)}, false);
    // Overwrites a byte of a count, making it claim more than the file holds. The offset depends
    // on the length of everything written before it, so a change to that layout must move it too.
    bytes[25] = '\x7F';
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    s.clear();
    s.read_header();
    Animation a;
    a.read_sounds(s);
    EXPECT_TRUE(s.bad()) << version;
    // A failed read leaves no partly filled list behind.
    EXPECT_TRUE(a.sounds.empty()) << version;
  }
}

TEST(SoundCompanion, TracksFindTheirSoundVariants) {
  TempFolder dir;
  Animation source;
  write(dir / "anim/intro.a3d", a3d_fixture::write_a3d(source));
  write(dir / "anim/intro.snd",
        a3d_fixture::write_snd(3,
                               {TrackForm{{"step", {}, false, false, 1, 0, {}}, 3, 0},
                                TrackForm{{"rain_loop", {}, false, false, 0, 0, {}}, 3, 0},
                                TrackForm{{"missing", {}, false, false, 0, 0, {}}, 3, 0}},
                               false));
  write(dir / "anim/step_0.wav", "x");
  write(dir / "anim/step_1.ogg", "x");
  // There is no step_2, so numbering breaks off here and this file must not be picked up.
  write(dir / "anim/step_3.wav", "x");
  write(dir / "anim/rain_loop.ogg", "x");
  DiskLoader loader;
  {
    SoundFinder finder;
    auto a = load_animation(dir / "anim/intro.a3d", report_nothing, loader);
    ASSERT_TRUE(a);
    // The track whose sound cannot be found stays in the list, just without any ids.
    ASSERT_EQ(a->sounds.size(), 3u);
    EXPECT_EQ(a->sounds[0]->sound_ids.size(), 2u) << "step_0 and step_1; the gap ends the search";
    EXPECT_FALSE(a->sounds[0]->loop);
    EXPECT_EQ(a->sounds[1]->sound_ids.size(), 1u);
    // The file's record has both flags off; the "_loop" ending of the name turns on looping and
    // fading in.
    EXPECT_TRUE(a->sounds[1]->loop);
    EXPECT_TRUE(a->sounds[1]->fade_in);
    EXPECT_TRUE(a->sounds[2]->sound_ids.empty()) << "-1 is not kept";
    // Paths go out without an extension, in track order. A numbered file is asked for by its
    // number, while rain_loop and missing have none and are asked for by their plain names, the
    // latter even with no file on disk.
    EXPECT_EQ(finder.calls,
              (std::vector<std::string>{dir / "anim/step_0", dir / "anim/step_1",
                                        dir / "anim/rain_loop", dir / "anim/missing"}));
  }
  // The scope above has ended, so the previous finder is back in place. With no resource manager
  // set up it throws, and the exception must pass out of load_animation with a message that says
  // so.
  try {
    load_animation(dir / "anim/intro.a3d", report_nothing, loader);
    FAIL() << "no sound resources: a clear error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("there is no group resource manager"), std::string::npos)
        << e.what();
  }
}

}  // namespace animation_loader_test
