/*
 * Checks the interface's text, from formatting numbers and placeholders to measuring and drawing
 * labels and translating them. Localization tables come from CSV, JSON or a text asset, and the
 * current language picks the text for a key. A label with a key looks its text up there, fills the
 * placeholders from its stored arguments through TextFormat, and measures itself again. The tables
 * and the language are static state shared by all labels, so a test loads its table before it
 * makes labels or asks for keys.
 */
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "UIFixture.h"
#include "engine/scene/Resources.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/UILabel.h"

using namespace engine;
using namespace uitest;

namespace {

TEST(TextFormatTest, NumbersTimesAndPlaceholders) {
    EXPECT_EQ(TextFormat::Thousands(0), "0");
    EXPECT_EQ(TextFormat::Thousands(999), "999");
    EXPECT_EQ(TextFormat::Thousands(1000), "1,000");
    EXPECT_EQ(TextFormat::Thousands(-1234567), "-1,234,567");
    // The lowest 64-bit value has no positive counterpart, so negating it before grouping the
    // digits would overflow.
    EXPECT_EQ(TextFormat::Thousands(INT64_MIN), "-9,223,372,036,854,775,808");
    EXPECT_EQ(TextFormat::Thousands(1234567, '.'), "1.234.567");

    // Fractions are cut, not rounded (59.9 gives 00:59), minutes run on past 59 instead of turning
    // into hours, and negative times read as zero.
    EXPECT_EQ(TextFormat::MinutesSeconds(0), "00:00");
    EXPECT_EQ(TextFormat::MinutesSeconds(59.9), "00:59");
    EXPECT_EQ(TextFormat::MinutesSeconds(125), "02:05");
    EXPECT_EQ(TextFormat::MinutesSeconds(3600), "60:00");
    EXPECT_EQ(TextFormat::MinutesSeconds(-3), "00:00");

    struct Case {
        std::string got, want;
    };
    // The zeros in a format count digits, not the sign, so -7 gives -007. 2.25 and 0.125 are exact
    // in binary, so they are true halves and show rounding away from zero; a result of zero drops
    // its minus sign. What cannot be filled stays as written: an index with no argument, or a
    // brace left open. An unknown format, or a number format on text, is ignored and the plain
    // value is used.
    const Case cases[] = {
        {TextFormat::Format("x{0}", 1), "x1"},
        {TextFormat::Format("Total Time Clock: {0:00}:{1:00}", 2, 5), "Total Time Clock: 02:05"},
        {TextFormat::Format("Move_{0:00}", 12), "Move_12"},
        {TextFormat::Format("{0:000}", -7), "-007"},
        {TextFormat::Format("{0:N0} coins", 12500), "12,500 coins"},
        {TextFormat::Format("{0:N2}", 1234.5), "1,234.50"},
        {TextFormat::Format("{0:#,##0}", 1234567), "1,234,567"},
        {TextFormat::Format("{0:F1}", 2.25), "2.3"},
        {TextFormat::Format("{0:0.00}", 0.125f), "0.13"},
        {TextFormat::Format("{0:F0}", -0.4), "0"},
        {TextFormat::Format("{0:D3}", 5), "005"},
        {TextFormat::Format("{1} eats {0}", "plankton", "fish"), "fish eats plankton"},
        {TextFormat::Format("{0} and {0}", 1.5f), "1.5 and 1.5"},
        {TextFormat::Format("{0}", true), "True"},
        {TextFormat::Format("{{0}} is {0}", 3), "{0} is 3"},
        {TextFormat::Format("{2} is missing", 1), "{2} is missing"},
        {TextFormat::Format("unclosed {0", 1), "unclosed {0"},
        {TextFormat::Format("{0:XYZ}", 42), "42"},
        {TextFormat::Format("{0:00}", "text"), "text"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(UITest, LabelMeasuresResizesAndShrinks) {
    auto* label = Node("Label")->AddComponent<UILabel>();
    label->fontSize = 20;
    label->SetDimensions(100, 30);
    label->SetText("abcdefghij");  // the estimate: half an em per glyph, 100 units
    // Ten glyphs at half of 20 make 100 wide, and one line is 20 tall, so the text just fits the
    // 100 x 30 box and is not shrunk.
    EXPECT_EQ(label->printedSize(), glm::vec2(100, 20));
    EXPECT_FLOAT_EQ(label->shrinkFactor(), 1.f);
    label->SetText("abcdefghijklmnopqrst");  // 200 units in 100: half size
    EXPECT_FLOAT_EQ(label->shrinkFactor(), 0.5f);
    label->SetText("ab\ncd\nef");  // three lines, 60 tall in 30
    // printedSize is the size before shrinking: the widest line has two glyphs, 2 * 10 = 20, and
    // three lines make 60. The height now sets the factor, 30 / 60.
    EXPECT_EQ(label->printedSize(), glm::vec2(20, 60));
    EXPECT_FLOAT_EQ(label->shrinkFactor(), 0.5f);

    // From here the box follows the text instead: four glyphs give 40 x 20.
    label->overflow = UILabelOverflow::ResizeFreely;
    label->SetText("abcd");
    EXPECT_FLOAT_EQ(label->width, 40.f);
    EXPECT_FLOAT_EQ(label->height, 20.f);
    // A direct write is picked up at the layout pass.
    label->text = "abcdefgh";
    Frames();
    EXPECT_FLOAT_EQ(label->width, 80.f);
}

TEST_F(UITest, LabelDrawsTextAtItsAlignmentPoint) {
    // The screen's centre, pixel (1334, 750), is the interface's origin.
    ASSERT_TRUE(Screen::SetResolution(2668, 1500));  // two pixels per unit
    auto* label = Node("Label", nullptr, 100, 50)->AddComponent<UILabel>();
    label->SetDimensions(200, 40);
    label->fontSize = 20;
    label->alignment = TextAlign::Left;
    label->effectStyle = UILabelEffect::Outline;
    label->color = {1, 1, 0, 0.5f};
    label->SetText("Score");
    RenderList list;
    root->Draw(list);
    // These two stop the test on failure, since the lines below read the first command as text.
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_EQ(list.commands[0].kind, DrawCommand::Kind::Text);
    const DrawText& t = list.commands[0].text;
    EXPECT_EQ(t.text, "Score");
    EXPECT_FLOAT_EQ(t.position.x, 1334.f + 2.f * 0.f);  // left edge: 100 - 100 = 0 units
    // The label's centre is 50 units above the origin: 750 + 100 = 850. The font size doubles in
    // the same way, from 20 to 40.
    EXPECT_FLOAT_EQ(t.position.y, 750.f + 2.f * 50.f);
    EXPECT_FLOAT_EQ(t.size, 40.f);
    EXPECT_EQ(t.align, TextAlign::Left);
    EXPECT_FLOAT_EQ(t.color.a, 0.5f);
    ASSERT_TRUE(t.outline.has_value());
    // The outline fades with the label: it takes on the alpha of 0.5 set in the label's colour.
    EXPECT_FLOAT_EQ(t.outline->a, 0.5f);
}

// The first column holds the keys and each other column a language. The rows cover a comma inside
// quotes, doubled quotes, empty cells and a blank line. The last row holds a backslash and an n,
// not a real line break; loading turns the pair into one.
const char* kTable =
    "KEY,Eng,Indo,Thai,Viet\n"
    "Play,Play,Main,\"เล่น\",Chơi\n"
    "Notice,\"Video unavailable, sorry!\",\"Video \"\"tidak\"\" ada\",,\n"
    "\n"
    "TwoLines,One\\nTwo,Satu\\nDua,,\n";

TEST_F(UITest, LocalizationTablesFromCsv) {
    ASSERT_TRUE(Localization::LoadText(kTable));
    EXPECT_EQ(Localization::knownLanguages(), (std::vector<std::string>{"Eng", "Indo", "Thai", "Viet"}));
    EXPECT_EQ(Localization::language(), "Eng");
    EXPECT_EQ(Localization::Get("Notice"), "Video unavailable, sorry!");
    EXPECT_EQ(Localization::Get("TwoLines"), "One\nTwo");
    ASSERT_TRUE(Localization::SetLanguage("Indo"));
    EXPECT_EQ(Localization::Get("Notice"), "Video \"tidak\" ada");
    ASSERT_TRUE(Localization::SetLanguage("Thai"));
    EXPECT_EQ(Localization::Get("Play"), "เล่น");
    EXPECT_EQ(Localization::Get("Notice"),
              "Video unavailable, sorry!");  // empty in Thai: the first language that has it
    EXPECT_TRUE(Localization::Exists("Play"));
    EXPECT_FALSE(Localization::Exists("Quit"));

    // A missing key reads as itself, with one debug line however often it is asked for.
    Debug::TakeLines();
    EXPECT_EQ(Localization::Get("Quit"), "Quit");
    EXPECT_EQ(Localization::Get("Quit"), "Quit");
    // TakeLines also empties the log, so this counts just the lines of the two lookups above.
    EXPECT_EQ(Debug::TakeLines().size(), 1u);

    // An unknown language is refused; a broken table leaves the old one.
    EXPECT_FALSE(Localization::SetLanguage("Klingon"));
    EXPECT_EQ(Localization::language(), "Thai");
    EXPECT_FALSE(Localization::LoadText("KEY,Eng\nPlay,\"unclosed\n"));
    EXPECT_EQ(Localization::Get("Play"), "เล่น");

    // JSON tables keep their language order.
    ASSERT_TRUE(
        Localization::LoadText(R"({"Viet": {"Play": "Chơi"}, "Eng": {"Play": "Play", "Quit": "Quit!"}})"));
    // The order is the one in the text, not alphabetical.
    EXPECT_EQ(Localization::knownLanguages(), (std::vector<std::string>{"Viet", "Eng"}));
    EXPECT_EQ(Localization::language(), "Viet");  // Thai is gone: the first language
    // Viet has no Quit, so the lookup goes on to Eng, as it does for an empty CSV cell.
    EXPECT_EQ(Localization::Get("Quit"), "Quit!");
}

TEST_F(UITest, LabelWithAKeyFollowsTheLanguage) {
    ASSERT_TRUE(Localization::LoadText(kTable));
    auto* label = Node("Title")->AddComponent<UILabel>();
    label->overflow = UILabelOverflow::ResizeFreely;
    label->fontSize = 10;
    label->SetKey("Play");
    EXPECT_EQ(label->text, "Play");
    auto* plain = Node("Plain")->AddComponent<UILabel>();
    plain->SetText("42");

    ASSERT_TRUE(Localization::SetLanguage("Viet"));
    EXPECT_EQ(label->text, "Chơi");
    // No frame has run since the change, so switching the language measures the label at once.
    // Glyphs count, not bytes: 4 * 5 = 20, though one letter takes more than a byte in UTF-8.
    EXPECT_FLOAT_EQ(label->width, 20.f);  // re-measured: four glyphs
    EXPECT_EQ(plain->text, "42");

    // A disabled label does not follow, and catches up when enabled again.
    label->SetEnabled(false);
    ASSERT_TRUE(Localization::SetLanguage("Indo"));
    EXPECT_EQ(label->text, "Chơi");
    // Enabling looks the key up again, which brings in the language change missed meanwhile.
    label->SetEnabled(true);
    EXPECT_EQ(label->text, "Main");
}

// A keyed label with arguments: its placeholders are filled in every language, numbers formatted as
// numbers, from scene data's texts as from code's values; a plain SetKey drops the old arguments.
TEST_F(UITest, LabelWithAKeyAndArgumentsFillsItsPlaceholdersInEveryLanguage) {
    ASSERT_TRUE(Localization::LoadText("KEY,Eng,Thai\n"
                                       "Stage,Stage {0},ด่าน {0}\n"
                                       "Clock,Time: {0:00}:{1:00},เวลา: {0:00}:{1:00}\n"
                                       "Name,{0} is here,{0} อยู่นี่\n"));
    auto* stage = Node("Stage")->AddComponent<UILabel>();
    stage->key = "Stage";  // as scene data gives it
    stage->keyArguments = {"12"};
    // Writing the fields looks nothing up; switching the label off and on does.
    stage->SetEnabled(false);
    stage->SetEnabled(true);
    EXPECT_EQ(stage->text, "Stage 12");

    auto* clock = Node("Clock")->AddComponent<UILabel>();
    clock->SetKeyFormat("Clock", 2, 5);
    EXPECT_EQ(clock->text, "Time: 02:05");
    // Arguments are kept as text and read back as numbers when filled in, which is how "2" still
    // becomes 02.
    EXPECT_EQ(clock->keyArguments, (std::vector<std::string>{"2", "5"}));

    auto* name = Node("Name")->AddComponent<UILabel>();
    name->SetKeyFormat("Name", "007");  // text that only looks like a number stays as written
    EXPECT_EQ(name->text, "007 is here");

    // SetLanguage alone refills all three labels, from the key and arguments each one has stored.
    ASSERT_TRUE(Localization::SetLanguage("Thai"));
    EXPECT_EQ(stage->text, "ด่าน 12");
    EXPECT_EQ(clock->text, "เวลา: 02:05");
    EXPECT_EQ(name->text, "007 อยู่นี่");

    clock->SetKey("Stage");
    EXPECT_TRUE(clock->keyArguments.empty());
    // With no arguments left, the placeholder stays in the text as written.
    EXPECT_EQ(clock->text, "ด่าน {0}");
}

TEST(TextFormatTest, ArgumentsWrittenAsTextReadBackAsWhatTheyStandFor) {
    using Kind = TextFormat::Arg::Kind;
    struct Case {
        const char* text;
        Kind kind;
    };
    // Text counts as a number only if writing that number out gives the same text again. So 007,
    // +4, 2.50 and 1e3 stay text, and so does the 20-digit value, which is too large for 64 bits.
    const Case cases[] = {
        {"12", Kind::Integer}, {"-3", Kind::Integer}, {"0", Kind::Integer},  {"2.5", Kind::Real},
        {"-0.25", Kind::Real}, {"007", Kind::Text},   {"+4", Kind::Text},    {"2.50", Kind::Text},
        {"1e3", Kind::Text},   {"", Kind::Text},      {"Reef", Kind::Text},  {"12 fish", Kind::Text},
        {"nan", Kind::Text},   {"99999999999999999999", Kind::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextFormat::Arg a = TextFormat::ParseArg(c.text);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(TextFormat::PlainText(a), c.text);  // and it reads as it was written
    }
    EXPECT_EQ(TextFormat::FormatArgs("{0:00}", {TextFormat::ParseArg("5")}), "05");
    EXPECT_EQ(TextFormat::FormatArgs("{0:00}", {TextFormat::ParseArg("Reef")}), "Reef");
}

// What is not a table of texts is refused whole, and the tables in use stay.
TEST_F(UITest, LocalizationRefusesWhatIsNotATable) {
    ASSERT_TRUE(Localization::LoadText(kTable));
    // The second part is both the wording to look for in the log and the message on failure. The
    // PNG header needs its length of 16 spelled out, because a string built without it would end
    // at the first zero byte. Columns count from 1 with KEY as the first, so the empty name is
    // column 3.
    const std::pair<std::string, const char*> cases[] = {
        {"[\"Eng\", \"Play\"]", "not a JSON object of languages"},
        {"{\"Eng\": {\"Play\": 1e400}}", "not a JSON object of languages: not valid JSON"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a text table"},
        {"KEY,Eng,,Thai\nPlay,Play,x,y\n", "column 3 names none"},
        {"KEY,Eng,Eng\nPlay,Play,Again\n", "names 'Eng' again"},
    };
    for (const auto& [text, why] : cases) {
        Debug::TakeLines();
        EXPECT_FALSE(Localization::LoadText(text)) << why;
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << why;
        EXPECT_NE(lines[0].text.find(why), std::string::npos) << lines[0].text;
        // Each refused text must leave the first table in use, since the next case relies on it
        // too.
        EXPECT_EQ(Localization::Get("Play"), "Play") << why;
    }
}

TEST_F(UITest, LocalizationReadsItsTextAsset) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("finbite-ui-l10n-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Resources");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir / "Resources" / "Localization.txt") << kTable;
    Resources::SetRoots({dir});
    // Nothing has called LoadText here: the lookup itself finds the asset under the root, so the
    // roots must be set before it.
    EXPECT_EQ(Localization::Get("Play"), "Play");  // read on first use
    EXPECT_TRUE(Localization::SetLanguage("Indo"));
    EXPECT_EQ(Localization::Get("Play"), "Main");
    // The roots are cleared before their directory goes. The checks above are EXPECTs, so a failed
    // one still gets as far as this cleanup.
    Resources::SetRoots({});
    std::filesystem::remove_all(dir);
}

}  // namespace
