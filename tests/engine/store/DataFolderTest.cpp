/*
 * Checks how the data folder is chosen and created by changing the process environment and
 * comparing the resulting path. The environment and the DataFolder choice outlive a test, so the
 * fixture saves the variables and calls Reset before each one, then restores and resets
 * afterwards. Tests set variables through Put or a folder through Set, then read Path or call
 * Ensure.
 */
#include "engine/store/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/engine/store/TempFolder.h"

using engine::DataFolder;
namespace fs = std::filesystem;

namespace {

// Sets the three variables for one test and puts the process's own values back afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    static constexpr const char* kVars[] = {"FINBITE_DATA_DIR", "XDG_DATA_HOME", "HOME"};

    void SetUp() override {
        for (const char* v : kVars) {
            const char* value = std::getenv(v);
            // An unset variable is kept as nullopt, not as an empty string, so that TearDown can
            // unset it again.
            _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        DataFolder::Reset();
    }
    void TearDown() override {
        // SetUp filled _saved in kVars order, so one index pairs each value with its name.
        for (std::size_t i = 0; i < _saved.size(); ++i) Put(kVars[i], _saved[i]);
        DataFolder::Reset();
    }
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::optional<std::string>> _saved;
};

struct Case {
    const char* name;
    std::optional<std::string> finbite, xdg, home;
    const char* expected;
};

TEST_F(DataFolderTest, ResolvesFromTheEnvironmentInOrder) {
    const Case cases[] = {
        {"own variable first", "/data/own", "/xdg", "/home/p", "/data/own"},
        {"then XDG", std::nullopt, "/xdg", "/home/p", "/xdg/finbite"},
        {"then HOME", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/finbite"},
        {"empty own variable is unset", "", "/xdg", "/home/p", "/xdg/finbite"},
        {"empty XDG is unset", std::nullopt, "", "/home/p", "/home/p/.local/share/finbite"},
        {"relative XDG is ignored", std::nullopt, "rel/xdg", "/home/p", "/home/p/.local/share/finbite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("FINBITE_DATA_DIR", c.finbite);
        Put("XDG_DATA_HOME", c.xdg);
        Put("HOME", c.home);
        // No Reset comes between cases, so Path must follow the environment as it changes and not
        // keep its first answer.
        EXPECT_EQ(DataFolder::Path(), fs::path(c.expected));
    }
}

TEST_F(DataFolderTest, SetWinsOverTheEnvironmentUntilReset) {
    Put("FINBITE_DATA_DIR", "/data/own");
    DataFolder::Set("/chosen");
    EXPECT_EQ(DataFolder::Path(), fs::path("/chosen"));
    DataFolder::Reset();
    EXPECT_EQ(DataFolder::Path(), fs::path("/data/own"));
    DataFolder::Set("/chosen");
    // An empty path withdraws the earlier choice, and the environment decides again.
    DataFolder::Set("");
    EXPECT_EQ(DataFolder::Path(), fs::path("/data/own"));
}

TEST_F(DataFolderTest, RelativeSetIsPinnedToTheStartingFolder) {
    DataFolder::Set("saves");
    EXPECT_TRUE(DataFolder::Path().is_absolute());
    EXPECT_EQ(DataFolder::Path(), fs::current_path() / "saves");
}

TEST_F(DataFolderTest, EnsureCreatesTheFolder) {
    finbite_test::TempFolder dir;
    DataFolder::Set(dir / "x" / "y");
    EXPECT_TRUE(DataFolder::Ensure());
    EXPECT_TRUE(fs::is_directory(dir / "x" / "y"));
    EXPECT_TRUE(DataFolder::Ensure());  // already there

    finbite_test::WriteFile(dir / "file", "not a folder");
    // A regular file cannot have a folder beneath it, so Ensure has to report failure.
    DataFolder::Set(dir / "file" / "sub");
    EXPECT_FALSE(DataFolder::Ensure());
}

}  // namespace
