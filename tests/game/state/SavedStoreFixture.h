#pragma once
// A saved store of its own for each test, in a fresh folder that is removed afterwards, and the
// app-wide state of the saved settings put back to a fresh app's.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/store/Prefs.h"
#include "game/state/CommonDefine.h"

namespace finbite_test {

class SavedStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        std::random_device rd;
        _folder = std::filesystem::temp_directory_path() /
                  ("finbite-state-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string(rd()));
        std::filesystem::create_directories(_folder);
        engine::Debug::SetEcho(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        game::CommonDefine::ResetEvents();
        engine::Debug::TakeLines();
    }
    void TearDown() override {
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }

private:
    std::filesystem::path _folder;
};

}  // namespace finbite_test
