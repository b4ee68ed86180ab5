/*
 * Exercises the key-value store behind Prefs against a real prefs.db in a throwaway folder. Prefs
 * and DataFolder are called through static functions, so their state outlives a single test and
 * the fixture closes and resets it on both sides. The store opens itself on the first access and
 * takes the data folder set at that moment; Open picks another file until the next Close.
 */
#include "engine/store/Prefs.h"

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/store/DataFolder.h"
#include "tests/engine/store/TempFolder.h"

using engine::DataFolder;
using engine::Debug;
using engine::Prefs;
using finbite_test::TempFolder;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::SetLogFile("");
        Prefs::Close();
        DataFolder::Set(dir.Path());
    }
    void TearDown() override {
        Prefs::Close();
        DataFolder::Reset();
        Debug::SetEcho(true);
    }
    // Built before SetUp and destroyed after TearDown, so the store is closed before its folder is
    // deleted.
    TempFolder dir;
};

TEST_F(PrefsTest, OpensPrefsDbInTheDataFolderOnFirstUse) {
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
    EXPECT_TRUE(Prefs::SetInt("best", 120));
    EXPECT_TRUE(Prefs::IsOpen());
    EXPECT_TRUE(fs::exists(dir / "prefs.db"));
    EXPECT_EQ(Prefs::DefaultPath(), dir / "prefs.db");
}

TEST_F(PrefsTest, CreatesAMissingDataFolder) {
    const fs::path nested = dir / "a" / "b";
    // Changing the folder works here without a Close because nothing has opened the store yet.
    DataFolder::Set(nested);
    EXPECT_TRUE(Prefs::SetString("name", "finn"));
    EXPECT_TRUE(fs::exists(nested / "prefs.db"));
}

TEST_F(PrefsTest, KeepsValuesAcrossCloseWithPlainDefaults) {
    Prefs::SetInt("best", 120);
    Prefs::SetFloat("volume", 0.75f);
    Prefs::SetString("name", "finn");
    EXPECT_TRUE(Prefs::Save());
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());

    EXPECT_EQ(Prefs::GetInt("best"), 120);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.75f);
    EXPECT_EQ(Prefs::GetString("name"), "finn");
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetFloat("missing"), 0.f);
    EXPECT_EQ(Prefs::GetString("missing"), "");
    // A key holding a string counts as absent for GetInt, so the caller's default comes back.
    EXPECT_EQ(Prefs::GetInt("name", 9), 9);

    EXPECT_TRUE(Prefs::HasKey("best"));
    EXPECT_TRUE(Prefs::DeleteKey("best"));
    EXPECT_FALSE(Prefs::HasKey("best"));
    EXPECT_TRUE(Prefs::DeleteAll());
    EXPECT_FALSE(Prefs::HasKey("name"));
}

TEST_F(PrefsTest, OpenUsesTheGivenFile) {
    TempFolder other;
    const auto r = Prefs::Open(other / "custom.db");
    ASSERT_TRUE(r.ok) << r.reason;
    Prefs::SetInt("x", 5);
    EXPECT_TRUE(fs::exists(other / "custom.db"));
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
    Prefs::Close();
    EXPECT_EQ(Prefs::GetInt("x", -1), -1);  // back on the data folder's own file
    ASSERT_TRUE(Prefs::Open(other / "custom.db").ok);
    EXPECT_EQ(Prefs::GetInt("x", -1), 5);
}

TEST_F(PrefsTest, ReopensInTheDataFolderCurrentAfterClose) {
    TempFolder second;
    Prefs::SetInt("slot", 1);
    Prefs::Close();
    DataFolder::Set(second.Path());
    // This lookup already reopens the store, now in the second folder, where slot was not written.
    EXPECT_FALSE(Prefs::HasKey("slot"));
    Prefs::SetInt("slot", 2);
    Prefs::Close();
    DataFolder::Set(dir.Path());
    EXPECT_EQ(Prefs::GetInt("slot"), 1);
}

}  // namespace
