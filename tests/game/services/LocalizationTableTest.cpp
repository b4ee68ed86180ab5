// The interface's texts as the game ships them (assets/Resources/Localization.txt): four languages, every
// key filled in each, the same placeholders in every translation, and every keyed label of every scene
// and prefab backed by a key, so no label ever shows its key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Localization.h"

namespace {

namespace fs = std::filesystem;

class LocalizationTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Localization::Reset();
        engine::Resources::UseDefaultRoots(fs::read_symlink("/proc/self/exe"));
        ASSERT_TRUE(engine::Localization::Load());
    }
    void TearDown() override {
        engine::Localization::Reset();
        engine::Resources::SetRoots({});
    }

    // Every key of the table, from the file's first column.
    static std::vector<std::string> Keys() {
        const auto text = engine::Resources::LoadText("Localization");
        std::vector<std::string> keys;
        std::istringstream in(*text);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line))
            if (!line.empty()) keys.push_back(line.substr(0, line.find(',')));
        return keys;
    }
    static std::set<std::string> Placeholders(const std::string& text) {
        static const std::regex field(R"(\{\d+(:[^}]*)?\})");
        std::set<std::string> out;
        for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it) out.insert(it->str());
        return out;
    }
};

TEST_F(LocalizationTableTest, FourLanguagesWithEveryKeyFilledAndTheSamePlaceholders) {
    EXPECT_EQ(engine::Localization::knownLanguages(), (std::vector<std::string>{"Eng", "Indo", "Thai", "Viet"}));
    const std::vector<std::string> keys = Keys();
    ASSERT_GT(keys.size(), 40u);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(engine::Localization::SetLanguage("Eng"));
        const std::string english = engine::Localization::Get(key);
        for (const char* language : {"Indo", "Thai", "Viet"}) {
            ASSERT_TRUE(engine::Localization::SetLanguage(language));
            const std::string text = engine::Localization::Get(key);
            EXPECT_FALSE(text.empty()) << language;
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << language << ": " << text;
        }
    }
    // No fallback to English hides a missing translation: Thai text is Thai.
    engine::Localization::SetLanguage("Thai");
    EXPECT_EQ(engine::Localization::Get("Play"), "เล่น");
    engine::Localization::SetLanguage("Viet");
    EXPECT_EQ(engine::Localization::Get("Close"), "Đóng");
}

TEST_F(LocalizationTableTest, EveryKeyedLabelOfEveryAssetHasItsText) {
    std::vector<std::string> missing;
    int keyed = 0;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j, const std::string& file) {
        if (j.is_object()) {
            if (j.value("type", "") == "UILabel" && j.contains("key") && j["key"].is_string() &&
                !j["key"].get<std::string>().empty()) {
                ++keyed;
                if (!engine::Localization::Exists(j["key"].get<std::string>()))
                    missing.push_back(file + ": " + j["key"].get<std::string>());
            }
            for (const auto& [name, value] : j.items()) walk(value, file);
        } else if (j.is_array()) {
            for (const auto& value : j) walk(value, file);
        }
    };
    for (const fs::path& root : engine::Resources::roots()) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->path().extension() != ".json") continue;
            std::ifstream in(it->path());
            const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_discarded()) walk(j, it->path().string());
        }
    }
    EXPECT_GT(keyed, 10);
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const auto& m : missing) all += m + "\n";
        return all;
    }();
}

}  // namespace
