#include "engine/platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FixedSystemLanguage.h"
#include "engine/platform/LocaleSystemLanguage.h"

using namespace engine;

namespace {

TEST(SystemLanguageTest, NamesTheLanguageOfALocale) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en_US.UTF-8", "English"},
        {"en_GB.ISO-8859-15@euro", "English"},
        {"en", "English"},
        {"EN_us", "English"},
        {"id_ID.UTF-8", "Indonesian"},
        {"in_ID", "Indonesian"},  // the old code some systems still report
        {"th_TH.TIS-620", "Thai"},
        {"vi_VN", "Vietnamese"},
        {"vi", "Vietnamese"},
        {"pt-BR", "Portuguese"},
        {"ja_JP.eucJP", "Japanese"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh_HK.UTF-8", "ChineseTraditional"},
        {"zh-Hant-TW", "ChineseTraditional"},
        {"zh-Hans-HK", "ChineseTraditional"},  // the region decides when both are given
        {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
        {"_US", "Unknown"},
        {".UTF-8", "Unknown"},
        {"english", "Unknown"},
    };
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(SystemLanguage::FromLocale(locale), language);
    }
}

// Sets the locale variables for one test and puts the process's own values back afterwards.
class LocaleEnvironmentTest : public ::testing::Test {
protected:
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* v : kVars) {
            const char* value = std::getenv(v);
            _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < _saved.size(); ++i) Put(kVars[i], _saved[i]);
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

TEST_F(LocaleEnvironmentTest, TakesTheFirstSetVariableInPosixOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> all, messages, lang;
        const char* expected;
    };
    const Case cases[] = {
        {"LC_ALL wins", "th_TH.UTF-8", "vi_VN", "id_ID", "Thai"},
        {"then LC_MESSAGES", std::nullopt, "vi_VN", "id_ID", "Vietnamese"},
        {"then LANG", std::nullopt, std::nullopt, "id_ID.UTF-8", "Indonesian"},
        {"empty counts as unset", "", "", "en_AU", "English"},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, "Unknown"},
    };
    LocaleSystemLanguage language;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("LC_ALL", c.all);
        Put("LC_MESSAGES", c.messages);
        Put("LANG", c.lang);
        EXPECT_EQ(language.Name(), c.expected);
    }
}

TEST(SystemLanguageCurrentTest, HeadlessIsEnglishAndADestroyedLanguageHandsBack) {
    EXPECT_EQ(SystemLanguage::Current().Name(), "English");
    {
        FixedSystemLanguage indonesian("Indonesian");
        SystemLanguage::SetCurrent(&indonesian);
        EXPECT_EQ(SystemLanguage::Current().Name(), "Indonesian");
    }
    EXPECT_EQ(SystemLanguage::Current().Name(), "English");
}

}  // namespace
