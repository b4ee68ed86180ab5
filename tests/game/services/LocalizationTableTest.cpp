// The interface's texts as the game ships them (assets/Resources/Localization.txt): four languages, every
// key filled in each, the same placeholders in every translation, and every label of every scene and
// prefab reading from the table, so no label shows its key or stays in English.

#include <gtest/gtest.h>

#include <cctype>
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
#include "engine/scene/SceneLoader.h"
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
    // Digits, ASCII punctuation and spaces, and a few symbols; an "x" that starts a number is the times
    // sign of a count ("x3"), the same in every language. Any other letter of any script (or a byte
    // that is not UTF-8) is text a reader must be able to read in their language.
    static bool NumbersAndSymbolsOnly(const std::string& text) {
        static const std::set<char32_t> symbols = {0x00A0, 0x00B7, 0x00D7, 0x2013, 0x2014, 0x2022, 0x2026,
                                                   0x2190, 0x2192, 0x2212, 0x2605, 0x2606, 0x2713, 0x2714};
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                const bool times = c == 'x' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))) &&
                                   i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
                if (std::isalpha(c) && !times) return false;
                ++i;
                continue;
            }
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
            if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
            char32_t code = c & (0x7F >> length);
            for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            if (!symbols.count(code)) return false;
            i += static_cast<std::size_t>(length);
        }
        return true;
    }
    // The argument indices a text's placeholders ask for.
    static std::set<std::size_t> PlaceholderIndices(const std::string& text) {
        static const std::regex field(R"(\{(\d+)(:[^}]*)?\})");
        std::set<std::size_t> out;
        for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it)
            out.insert(static_cast<std::size_t>(std::stoul((*it)[1].str())));
        return out;
    }
    // A resource file that holds an object tree (a prefab), not settings or animation data.
    static bool IsNode(const fs::path& file) {
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && (j.contains("components") || j.contains("children") || j.contains("prefab"));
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

// Every label of every scene and prefab, read as the loader reads it (prefabs expanded, overrides
// applied): a label a player reads shows a key of the table, with a value for each of the key's
// placeholders; plain text is left only to numbers and symbols ("0", "+35", "00:00", the count "x1";
// "Stage 1" is not).
TEST_F(LocalizationTableTest, EveryLabelOfEveryAssetReadsFromTheTable) {
    std::vector<std::string> faults;
    int keyed = 0, plain = 0, files = 0;
    std::function<void(const engine::NodeSpec&, const std::string&)> walk = [&](const engine::NodeSpec& node,
                                                                              const std::string& path) {
        const std::string here = path.empty() ? node.name : path + "/" + node.name;
        for (const engine::NodeSpec::ComponentSpec& c : node.components) {
            if (c.type != "UILabel") continue;
            const std::string where = c.file + " " + c.jsonPath + " (" + here + ")";
            const std::string key = c.members.value("key", std::string());
            if (key.empty()) {
                ++plain;
                const std::string text = c.members.value("text", std::string());
                if (!NumbersAndSymbolsOnly(text)) faults.push_back(where + ": plain text \"" + text + "\"");
                continue;
            }
            ++keyed;
            if (!engine::Localization::Exists(key)) {
                faults.push_back(where + ": no key " + key + " in the table");
                continue;
            }
            const std::size_t given = c.members.contains("keyArguments") ? c.members["keyArguments"].size() : 0;
            for (std::size_t index : PlaceholderIndices(engine::Localization::Get(key)))
                if (index >= given)
                    faults.push_back(where + ": " + key + " has no value for {" + std::to_string(index) + "}");
        }
        for (const engine::NodeSpec& child : node.children) walk(child, here);
    };
    for (const fs::path& root : engine::Resources::roots()) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->path().extension() != ".json") continue;
            const fs::path relative = it->path().lexically_relative(root);
            const std::string top = relative.begin()->string();
            if (top == "Scenes" && relative.filename() != "build.json") {
                auto nodes = engine::SceneLoader::ReadScene(it->path());
                ASSERT_TRUE(nodes) << nodes.message();
                for (const engine::NodeSpec& n : *nodes) walk(n, "");
                ++files;
            } else if (top == "Resources" && IsNode(it->path())) {
                std::string resource = relative.lexically_relative("Resources").replace_extension().generic_string();
                auto node = engine::SceneLoader::ReadPrefab(resource);
                ASSERT_TRUE(node) << node.message();
                walk(*node, "");
                ++files;
            }
        }
    }
    EXPECT_GT(files, 10);
    EXPECT_GT(keyed, 100);
    EXPECT_GT(plain, 10);
    EXPECT_TRUE(faults.empty()) << faults.size() << " labels:\n" << [&] {
        std::string all;
        for (const auto& f : faults) all += f + "\n";
        return all;
    }();
}

// The rule itself, on the texts it must let through and those it must not.
TEST_F(LocalizationTableTest, OnlyNumbersAndSymbolsPassAsPlainText) {
    for (const char* ok : {"", "0", "+35", "00:00", "0/0", "1,234", "-7%", "\u00d72", "x1", "x12",
                           "\u2605 \u2713", "  "})
        EXPECT_TRUE(NumbersAndSymbolsOnly(ok)) << ok;
    for (const char* text : {"x", "xx1", "max1", "1x", "GAME OVER", "M", "Stage 1", "\u0e40\u0e25\u0e48\u0e19",
                             "Ch\u01a1i", "\u00e9", "5 s", "\xff"})
        EXPECT_FALSE(NumbersAndSymbolsOnly(text)) << text;
}

}  // namespace
