#pragma once
// The developer tools' tests run with a headless application world and a
// working folder of their own, below which content is written.

#include <filesystem>
#include <string>

#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"

namespace tooltest {

class ToolFixture : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        previous_ = std::filesystem::current_path();
        work_ = Folder() + "/work";
        std::filesystem::create_directories(work_);
        std::filesystem::current_path(work_);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        AppFixture::TearDown();
    }

    void Write(const std::string& name, const std::string& text = "x")
    {
        const std::filesystem::path path = std::filesystem::path(work_) / name;
        std::filesystem::create_directories(path.parent_path());
        core_test::write_file(path.string(), text);
    }
    const std::string& Work() const { return work_; }

private:
    std::filesystem::path previous_;
    std::string work_;
};

} // namespace tooltest
