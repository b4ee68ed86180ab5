#pragma once
// Localization: the interface's texts by key, one table per language, and the language in use.
//
// The tables come from the text asset "Localization" (Resources/Localization.txt, read on first use), in
// one of two forms:
//
//   CSV, the first row naming the languages after a first cell that is ignored:
//       KEY,Eng,Indo,Thai,Viet
//       Play,Play,Main,เล่น,Chơi
//       Notice,"Video unavailable, sorry!","Video tidak tersedia",...
//     Cells may be quoted ("..." with "" for a quote, commas and line breaks inside); \n in a cell is a
//     line break. Blank lines are skipped. A row's first cell is its key.
//   JSON, an object of languages, each an object of keys:
//       { "Eng": { "Play": "Play" }, "Indo": { "Play": "Main" } }
//
// An empty or missing text in one language falls back to the first language (in table order) that has one.
// Get of a key no table has gives the key itself, with one debug line per key. The language starts as the
// first one of the table; SetLanguage("Thai") switches (an unknown name is refused with a warning) and raises
// onLocalize, which labels with a key listen to.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Localization {
public:
    // Reads the "Localization" text asset; false (tables left empty) when there is none or it is malformed.
    static bool Load();
    // Replaces every table with the ones in `text` (CSV or JSON, as above); false, with an error line and
    // the tables unchanged, when it cannot be read.
    static bool LoadText(std::string_view text);
    // Forgets every table and the language (tests); the next use reads the asset again.
    static void Reset();

    static const std::string& language();
    static bool SetLanguage(std::string_view name);
    static std::vector<std::string> knownLanguages();

    static std::string Get(std::string_view key);
    static bool Exists(std::string_view key);

    // Raised after the language changes, and after new tables are loaded.
    static Event<>& onLocalize();
};

}  // namespace engine
