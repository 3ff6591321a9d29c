#pragma once
// The application layer's tests run in a folder of their own: it poses as
// the executable's folder (the executable is <folder>/game.bin, the log
// <folder>/game.log), as the working folder and, below "appdata", as the
// user's application-data folder. The process-wide state of the layer
// (paths, language, configuration stores and the application's values
// registered with them, overlays) starts empty.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/XmlDocument.h"
#include "support/core_fixture.h"

namespace kilntest {

class KilnFixture : public core_test::LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    environment.set("XDG_DATA_HOME", folder / "appdata");
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ResetState();
  }
  void TearDown() override {
    ResetState();
    std::filesystem::current_path(previousFolder_);
    LogFixture::TearDown();
  }

  static void ResetState() {
    talvo::kiln::paths_testing::reset_paths();
    // The application's values first: they leave the store they joined.
    talvo::kiln::app_config_values_testing::reset();
    talvo::kiln::app_config().clear();
    talvo::kiln::user_config().clear();
    talvo::kiln::xml::clear_overlays();
  }

  std::string Read(const std::string& name) { return core_test::read_file(folder / name); }
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
    core_test::write_file(folder / name, text);
  }

  core_test::EnvironmentOverride environment;

 private:
  std::filesystem::path previousFolder_;
};

// Publishes an interface with the files mounted from one archive for the
// lifetime of the object.
class MountedPak {
 public:
  MountedPak(const std::string& archivePath,
             const std::vector<std::pair<std::string, std::string>>& files) {
    Kiln::PakWriter writer;
    for (const auto& [name, bytes] : files)
      EXPECT_TRUE(writer.AddFile(name, bytes)) << writer.GetError();
    EXPECT_TRUE(writer.Write(archivePath)) << writer.GetError();
    mPrevious = Kiln::SetSharedPakInterface(&mPak);
    EXPECT_TRUE(mPak.MountArchive(archivePath));
  }
  ~MountedPak() { Kiln::SetSharedPakInterface(mPrevious); }
  MountedPak(const MountedPak&) = delete;
  MountedPak& operator=(const MountedPak&) = delete;

 private:
  PakInterface mPak;
  PakInterface* mPrevious = nullptr;
};

// No pak interface published for the lifetime of the object.
class NoPak {
 public:
  NoPak() : mPrevious(Kiln::SetSharedPakInterface(nullptr)) {}
  ~NoPak() { Kiln::SetSharedPakInterface(mPrevious); }
  NoPak(const NoPak&) = delete;
  NoPak& operator=(const NoPak&) = delete;

 private:
  PakInterface* mPrevious;
};

}  // namespace kilntest
