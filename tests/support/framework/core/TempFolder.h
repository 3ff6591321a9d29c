/*
 * Gives a test its own directory on disk and lets it run with another working directory, each
 * undone by a destructor. When the working folder lies inside a temporary one, declare its guard
 * second, so that the old directory is current again before the tree is deleted.
 */
#pragma once
// A fresh folder under the temporary folder, removed with its contents.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fwtest {

class TempFolder {
public:
    TempFolder()
    {
        // The process id keeps apart test programs running at once, the counter the objects of one
        // program: process 4321 makes fwtest_4321_0, then fwtest_4321_1.
        static int counter = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("fwtest_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Process ids get reused, so a folder left by a killed run may already have this name.
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        // With an error_code a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& relative = {}) const
    {
        return relative.empty() ? mPath.string() : (mPath / relative).string();
    }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories((mPath / relative).parent_path());
        std::ofstream out(mPath / relative, std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(mPath / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path mPath;
};

// Works in a folder (made when missing) for the lifetime of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : mOld(std::filesystem::current_path())
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(mOld, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path mOld;
};

} // namespace fwtest
