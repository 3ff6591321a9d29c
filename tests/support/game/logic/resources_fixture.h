#pragma once
// The resource walkers' and loaders' tests run in a folder of their own,
// which is the working folder; content is written below it or packed into
// an archive published for the lifetime of a MountedPak.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "support/core_fixture.h"

namespace resourcestest {

class ResourcesFixture : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(previousFolder_);
        LogFixture::TearDown();
    }

    void Write(const std::string& name, const std::string& text = "x")
    {
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        core_test::write_file(folder / name, text);
    }
    std::string Read(const std::string& name) { return core_test::read_file(folder / name); }
    bool Exists(const std::string& name) { return std::filesystem::exists(folder / name); }

private:
    std::filesystem::path previousFolder_;
};

// Publishes an interface with the files of one archive for the lifetime of
// the object.
class MountedPak {
public:
    MountedPak(const std::string& archivePath, const std::vector<std::pair<std::string, std::string>>& files)
    {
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

} // namespace resourcestest
