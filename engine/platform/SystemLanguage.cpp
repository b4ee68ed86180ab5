/*
 * Turns a locale name or language tag into an English language name, and keeps the process-wide
 * pointer to the object that reports the player's language. FromLocale cuts off codeset and
 * modifier, splits the language from the rest and looks it up in a table. Chinese is the
 * exception: its name depends on the script or region in the rest.
 */
#include "engine/platform/SystemLanguage.h"

#include <utility>

#include "engine/platform/FixedSystemLanguage.h"

namespace engine {

namespace {

SystemLanguage& Headless() {
    static FixedSystemLanguage* language = new FixedSystemLanguage("English");  // never destroyed
    return *language;
}

std::string Lower(std::string_view text) {
    std::string out;
    // Maps only A to Z, so the result does not change with the C locale, as tolower's could.
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// ISO 639 codes (two letters, and the three-letter ones systems use where there is no two-letter code).
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},    {"fi", "Finnish"},    {"fil", "Filipino"},
    {"fo", "Faroese"},    {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"},   {"hu", "Hungarian"},  {"id", "Indonesian"}, {"in", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},    {"iw", "Hebrew"},     {"ja", "Japanese"},
    {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"ms", "Malay"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sr", "Serbian"},    {"sv", "Swedish"},
    {"th", "Thai"},       {"tl", "Filipino"},   {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
};

// Chinese is named by its script: traditional characters where the script or the region says so.
std::string Chinese(std::string_view rest) {
    std::string parts = Lower(rest);
    for (char& c : parts)
        if (c == '-') c = '_';
    // Delimiters on both ends let a subtag match only as a whole: "Hant-TW" becomes "_hant_tw_",
    // which contains "_hant_", while an empty rest becomes "__" and falls through to Simplified.
    parts = "_" + parts + "_";
    for (std::string_view traditional : {"_hant_", "_tw_", "_hk_", "_mo_"})
        if (parts.find(traditional) != std::string::npos) return "ChineseTraditional";
    return "ChineseSimplified";
}

}  // namespace

SystemLanguage::~SystemLanguage() {
    SystemLanguage* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

SystemLanguage& SystemLanguage::Current() {
    SystemLanguage* current = s_current.load();
    return current ? *current : Headless();
}

void SystemLanguage::SetCurrent(SystemLanguage* language) {
    s_current.store(language);
}

std::string SystemLanguage::FromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag with dashes.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t split = locale.find_first_of("_-");
    // With no separator, split is npos and substr takes the whole string: "th" stays "th", while
    // "pt-BR" gives "pt".
    const std::string language = Lower(locale.substr(0, split));
    // npos + 1 would wrap to 0 and make the rest the whole locale, so that case is handled apart.
    const std::string_view rest =
        split == std::string_view::npos ? std::string_view() : locale.substr(split + 1);
    // Decided before the table, which has no zh entry because the language code alone does not
    // settle the script.
    if (language == "zh") return Chinese(rest);
    for (const auto& [code, name] : kLanguages)
        if (code == language) return std::string(name);
    return std::string(kUnknown);
}

}  // namespace engine
