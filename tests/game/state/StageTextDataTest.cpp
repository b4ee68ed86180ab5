// The stage text data: the data file's format, loading (missing and malformed files), saving (only when
// authoring, only inside the assets) and copying the texts into the saved store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/state/EditorData.h"
#include "game/state/EditorDefine.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using game::EditorData;
using game::EditorDefine;

// Binary mode keeps "\r\n" as it lies in the file, so the comparisons below check the exact line
// ends on every platform. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Matches a part of a line, so a test can name the telling words of a message and leave out the
// rest.
bool AnyLineContains(const std::vector<engine::Debug::Line>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

// The asset roots, the store, the shared instance and the authoring flag all outlive a single
// test, so SetUp puts each into a known state and TearDown puts it back. Tests start with
// authoring off, an empty store, and a Resources folder without data.txt.
class StageTextData : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        std::random_device rd;
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("finbite-stagetext-" + std::to_string(rd()));
        root = dir / "assets";
        fs::create_directories(root / "Resources");
        engine::Resources::SetRoots({root});
        // The roots and the store come before the first instance is made, because a new instance
        // reads the data file and the stored count as it is created.
        ASSERT_TRUE(Prefs::Open(dir / "prefs.db"));
        EditorData::ResetInstance();
        EditorData::SetAuthoring(false);
        // Drops what the setup itself logged, so a test that searches the lines finds only its
        // own.
        engine::Debug::TakeLines();
    }
    // The instance goes and the store is closed before the folder is deleted, since prefs.db lies
    // inside it and an open file cannot be removed on some platforms. The error code form of
    // remove_all reports a failure through ec instead of throwing, so a leftover folder fails no
    // test.
    void TearDown() override {
        EditorData::ResetInstance();
        EditorData::SetAuthoring(false);
        Prefs::Close();
        engine::Resources::SetRoots({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next line loads it. It writes straight to disk and needs no authoring, and it replaces any
    // earlier data.txt.
    void WriteData(const std::string& text) const {
        std::ofstream(root / "Resources" / "data.txt", std::ios::binary) << text;
    }
    fs::path DataFile() const { return root / "Resources" / "data.txt"; }

    // A fresh shared instance, as the next run would make it.
    static EditorData& Fresh() {
        // A reference taken before this call belongs to the instance that was reset; use the
        // returned one from here on.
        EditorData::ResetInstance();
        return EditorData::getInstance();
    }

    fs::path dir;
    fs::path root;
};

// Texts with no count line are counted rather than dropped in silence, and saved like any others.
TEST_F(StageTextData, WithoutACountLineTheTextsAreCountedWithAWarning) {
    WriteData("StagesText;a;b;c;\r\n");
    engine::Debug::TakeLines();
    EditorData& data = Fresh();
    EXPECT_EQ(data.TotalStage(), 3);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(data.StagesText, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(AnyLineContains(engine::Debug::TakeLines(), "no \"totalStage;\" count line; counted 3 stages"));
    // Copying into the store works with authoring off, unlike saveData. The counted 3 stands in
    // for the missing count, so the last key written is stage_text_2.
    ASSERT_TRUE(data.saveAllText());
    EXPECT_EQ(Prefs::GetString("stage_text_2"), "c");

    // A stored count larger than the texts stays.
    Prefs::SetInt("total_stage", 5);
    // The file still holds three texts and no count line, so the stored 5 wins over the counted 3.
    EXPECT_EQ(Fresh().TotalStage(), 5);
}

TEST_F(StageTextData, DataPathIsTheFirstAssetsFolder) {
    // The path comes back resolved, so the expected one is resolved too; a temporary folder
    // reached through a link would otherwise compare unequal.
    EXPECT_EQ(EditorDefine::DATA_PATH(), fs::weakly_canonical(root) / "Resources" / "data.txt");
    EXPECT_EQ(EditorDefine::StageTextKey(0), "stage_text_0");
    EXPECT_EQ(EditorDefine::StageTextKey(17), "stage_text_17");
}

TEST_F(StageTextData, SaveWritesTheFileFormatAndTheCount) {
    EditorData::SetAuthoring(true);
    EditorData& data = Fresh();
    // With no file and no stored count the list is empty. Setting the count grows it to two, which
    // makes the two indexed writes below valid.
    data.SetTotalStage(2);
    data.StagesText[0] = "a";
    data.StagesText[1] = "b";

    ASSERT_TRUE(data.saveData());
    // Every text is closed by its own separator, the last one included, and the count line follows
    // the texts.
    EXPECT_EQ(ReadAll(DataFile()), "StagesText;a;b;\r\ntotalStage;2\r\n");
    EXPECT_EQ(Prefs::GetInt("total_stage", -1), 2);
    // The += adds to the file name without a slash, giving data.txt.tmp, the file that the save
    // writes first. It must be gone once the save has succeeded.
    EXPECT_FALSE(fs::exists(fs::path(DataFile()) += ".tmp"));
}

TEST_F(StageTextData, SaveThenLoadGivesBackEveryTextAtItsStage) {
    EditorData::SetAuthoring(true);
    // Empty texts in the middle and at the end, and one with outer spaces. A reader that dropped
    // empty entries would move "Deep Trench" from stage 4 to stage 2, and one that trimmed would
    // change stage 2.
    const std::vector<std::string> texts = {"Shallow Reef", "", " spaced out ", "", "Deep Trench", ""};
    EditorData& data = Fresh();
    data.SetTotalStage(static_cast<int>(texts.size()));
    data.StagesText = texts;
    ASSERT_TRUE(data.saveData());

    Prefs::DeleteAll();  // the file alone must carry the count
    EditorData& again = Fresh();
    EXPECT_EQ(again.TotalStage(), 6);
    EXPECT_EQ(again.StagesText, texts);
}

TEST_F(StageTextData, EmptyTextBetweenTwoOthersKeepsTheLaterTextsInPlace) {
    // The two separators in a row stand for an empty text at index 1; skipping it would give "c"
    // to stage 1.
    WriteData("StagesText;a;;c;\r\ntotalStage;3\r\n");
    EditorData& data = Fresh();
    EXPECT_EQ(data.StagesText, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(data.TotalStage(), 3);
}

TEST_F(StageTextData, WithoutDataTheTextsAreAsManyEmptyOnesAsTheStoredCount) {
    Prefs::SetInt("total_stage", 3);
    EditorData& data = Fresh();
    EXPECT_EQ(data.TotalStage(), 3);
    EXPECT_EQ(data.StagesText, (std::vector<std::string>{"", "", ""}));
    // A missing file makes the load return false and leaves the list as it was, still sized by the
    // stored count.
    EXPECT_FALSE(data.loadData());
    EXPECT_EQ(data.StagesText.size(), 3u);
}

TEST_F(StageTextData, StoredCountAloneStartsAtZeroWhenAbsent) {
    EditorData& data = Fresh();
    EXPECT_EQ(data.TotalStage(), 0);
    EXPECT_TRUE(data.StagesText.empty());
}

// Texts read before the count must not be doubled by it: the list grows to the count, not by it.
TEST_F(StageTextData, CountAfterTextsDoesNotPadTheListPastIt) {
    WriteData("StagesText;a;b;c;\r\ntotalStage;3\r\n");
    EditorData& data = Fresh();
    EXPECT_EQ(data.StagesText, (std::vector<std::string>{"a", "b", "c"}));

    // The stored 5 sizes the list first, then the file's 3 becomes the count. As a lower count
    // does not shorten the list, two empty texts remain past it: count 3, five entries.
    Prefs::SetInt("total_stage", 5);
    EditorData& stored = Fresh();
    EXPECT_EQ(stored.TotalStage(), 3);
    EXPECT_EQ(stored.StagesText, (std::vector<std::string>{"a", "b", "c", "", ""}));
}

TEST_F(StageTextData, TotalStageGrowsTheListButNeverShrinksIt) {
    // A local object, apart from the shared instance.
    EditorData data;
    data.SetTotalStage(4);
    EXPECT_EQ(data.StagesText.size(), 4u);
    data.StagesText[3] = "kept";
    // Lowering the count leaves the text at index 3 in place, so an author who lowers it by
    // mistake loses nothing from the list.
    data.SetTotalStage(2);
    EXPECT_EQ(data.TotalStage(), 2);
    ASSERT_EQ(data.StagesText.size(), 4u);
    EXPECT_EQ(data.StagesText[3], "kept");
    // A negative count is taken as zero.
    data.SetTotalStage(-3);
    EXPECT_EQ(data.TotalStage(), 0);
    // One past the limit is refused: the count stays at the zero set just before, and the list
    // stays at four entries.
    data.SetTotalStage(EditorData::kMaxStages + 1);
    EXPECT_EQ(data.TotalStage(), 0);
    EXPECT_EQ(data.StagesText.size(), 4u);
}

struct LoadCase {
    const char* name;
    std::string file;
    // Put into the store before loading; a negative value means that no count is stored at all.
    int storedCount;
    int count;
    // The whole list expected after loading, with the empty texts that pad it up to the count and
    // any texts beyond the count.
    std::vector<std::string> texts;
    // Whether a "skipped" warning is expected. It is checked both ways, so a well-formed file that
    // warns fails too.
    bool warns;
};
// Listed by its name, not by its bytes (which change from build to build).
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class StageTextDataLoad : public StageTextData, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(StageTextDataLoad, ReadsWhatItCanAndSkipsTheRest) {
    const LoadCase& c = GetParam();
    WriteData(c.file);
    if (c.storedCount >= 0) Prefs::SetInt("total_stage", c.storedCount);
    // Cleared right before loading, so the warning looked for below can come only from this load.
    engine::Debug::TakeLines();
    EditorData& data = Fresh();
    EXPECT_EQ(data.TotalStage(), c.count);
    EXPECT_EQ(data.StagesText, c.texts);
    EXPECT_EQ(AnyLineContains(engine::Debug::TakeLines(), "stage text data: skipped"), c.warns);
}

// A bad count line leaves the stored count standing: CountNotANumber stores 2 and has one text, so
// the result is "a" and one empty text. A second StagesText line writes over the first from index
// 0 and leaves the rest, so "a;b" followed by "c" gives "c" and "b". MoreTextsThanTheCount keeps
// all three texts while the count is 1. The last argument names each test after its case, so names
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    StageTextDataLines, StageTextDataLoad,
    ::testing::Values(
        LoadCase{"LineFeedsOnly", "StagesText;a;b;\ntotalStage;2\n", -1, 2, {"a", "b"}, false},
        LoadCase{"CarriageReturnsOnly", "StagesText;a;b;\rtotalStage;2\r", -1, 2, {"a", "b"}, false},
        LoadCase{"MixedLineEnds", "totalStage;3\rStagesText;x;y;z;\r\n", -1, 3, {"x", "y", "z"}, false},
        LoadCase{"CountFirst", "totalStage;3\r\nStagesText;x;y;z;\r\n", -1, 3, {"x", "y", "z"}, false},
        LoadCase{"BlankLinesAndByteOrderMark", "\xEF\xBB\xBF\r\n\nStagesText;a;\r\n\r\n\ntotalStage; 1 \r\n", -1, 1,
                 {"a"}, false},
        LoadCase{"NoClosingSeparator", "StagesText;a;b\r\ntotalStage;2\r\n", -1, 2, {"a", "b"}, false},
        LoadCase{"NoTexts", "StagesText;\r\ntotalStage;2\r\n", -1, 2, {"", ""}, false},
        LoadCase{"MoreTextsThanTheCount", "StagesText;a;b;c;\r\ntotalStage;1\r\n", -1, 1, {"a", "b", "c"}, false},
        LoadCase{"CountNotANumber", "StagesText;a;\r\ntotalStage;many\r\n", 2, 2, {"a", ""}, true},
        LoadCase{"CountWithTrailingJunk", "totalStage;3x\r\n", 1, 1, {""}, true},
        LoadCase{"CountMissing", "totalStage;\r\n", 1, 1, {""}, true},
        LoadCase{"CountNegative", "totalStage;-4\r\n", 2, 2, {"", ""}, true},
        LoadCase{"CountOverflows", "totalStage;99999999999999\r\n", 1, 1, {""}, true},
        LoadCase{"UnknownLine", "hello there\r\nStagesText;a;\r\ntotalStage;1\r\n", -1, 1, {"a"}, true},
        LoadCase{"LaterTextLineReplacesEarlier", "StagesText;a;b;\r\nStagesText;c;\r\ntotalStage;2\r\n", -1, 2,
                 {"c", "b"}, false}),
    [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST_F(StageTextData, HugeCountIsRefusedInsteadOfAllocated) {
    // Two billion still fits an int, so it passes the number parsing that stops CountOverflows and
    // must be stopped by the limit on stages.
    WriteData("StagesText;a;\r\ntotalStage;2000000000\r\n");
    EditorData& data = Fresh();
    // The refused count is not replaced by counting the texts, as happens without a count line;
    // the count stays at zero while the text is kept.
    EXPECT_EQ(data.TotalStage(), 0);
    EXPECT_EQ(data.StagesText, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(AnyLineContains(engine::Debug::TakeLines(), "stages is more than"));
}

TEST_F(StageTextData, SaveOutsideAuthoringWritesNothing) {
    WriteData("StagesText;old;\r\ntotalStage;1\r\n");
    EditorData& data = Fresh();
    data.StagesText[0] = "new";
    // SetUp turned authoring off. The refusal must come before both effects of a save, so the file
    // and the stored count are each checked.
    EXPECT_FALSE(data.saveData());
    EXPECT_EQ(ReadAll(DataFile()), "StagesText;old;\r\ntotalStage;1\r\n");
    EXPECT_FALSE(Prefs::HasKey("total_stage"));
    // The text is still built, as it would be written.
    EXPECT_EQ(data.BuildDataText(), "StagesText;new;\r\ntotalStage;1\r\n");
}

TEST_F(StageTextData, SeparatorsAndLineBreaksInATextBecomeSpaces) {
    EditorData::SetAuthoring(true);
    EditorData& data = Fresh();
    data.SetTotalStage(3);
    // A semicolon left in the first text would be read back as two texts and shift the later ones
    // by a stage; a line break would cut the list short.
    data.StagesText = {"one;two", "three\r\nfour", "five"};
    engine::Debug::TakeLines();
    ASSERT_TRUE(data.saveData());
    EXPECT_TRUE(AnyLineContains(engine::Debug::TakeLines(), "the text of stage 0"));

    EditorData& again = Fresh();
    // Each character is replaced by one space, so "\r\n" becomes two.
    EXPECT_EQ(again.StagesText, (std::vector<std::string>{"one two", "three  four", "five"}));
    EXPECT_EQ(again.TotalStage(), 3);
}

TEST_F(StageTextData, FailedWriteKeepsTheOldFileWhole) {
    EditorData::SetAuthoring(true);
    WriteData("StagesText;old;\r\ntotalStage;1\r\n");
    // The file written beside the data file cannot be made.
    fs::create_directories(fs::path(DataFile()) += ".tmp");
    EditorData& data = Fresh();
    data.StagesText[0] = "new";
    EXPECT_FALSE(data.saveData());
    // The old content survives because the new text never goes into data.txt directly.
    EXPECT_EQ(ReadAll(DataFile()), "StagesText;old;\r\ntotalStage;1\r\n");
}

TEST_F(StageTextData, SaveRefusesADataFolderThatLeadsOutOfTheAssets) {
    EditorData::SetAuthoring(true);
    const fs::path outside = dir / "elsewhere";
    // The link's target exists, so a refusal comes from where the link leads and not from a
    // missing folder.
    fs::create_directories(outside);
    fs::remove_all(root / "Resources");
    std::error_code ec;
    fs::create_directory_symlink(outside, root / "Resources", ec);
    // Some systems allow links only with special rights; there the test is skipped rather than
    // failed.
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();

    EditorData& data = Fresh();
    data.SetTotalStage(1);
    data.StagesText[0] = "escape";
    EXPECT_FALSE(data.saveData());
    // Looks at the place the link points to, where a save that followed it would have left the
    // file.
    EXPECT_FALSE(fs::exists(outside / "data.txt"));
}

TEST_F(StageTextData, SaveMakesAMissingDataFolder) {
    EditorData::SetAuthoring(true);
    // Undoes the folder made by SetUp, so the save has to create it.
    fs::remove_all(root / "Resources");
    EditorData& data = Fresh();
    data.SetTotalStage(1);
    data.StagesText[0] = "fresh";
    ASSERT_TRUE(data.saveData());
    EXPECT_EQ(ReadAll(DataFile()), "StagesText;fresh;\r\ntotalStage;1\r\n");
}

TEST_F(StageTextData, SaveAllTextStoresOneKeyPerStageBelowTheCount) {
    // Four texts against a count of 3: indexes 0 to 2 are copied, the empty one included, and
    // "Beyond" at index 3 is not.
    WriteData("StagesText;Kelp Garden;;Coral Steps;Beyond;\r\ntotalStage;3\r\n");
    EditorData& data = Fresh();
    ASSERT_TRUE(data.saveAllText());
    EXPECT_EQ(Prefs::GetString("stage_text_0", "?"), "Kelp Garden");
    EXPECT_TRUE(Prefs::HasKey("stage_text_1"));
    // The "?" default tells a stored empty text from a key that is absent.
    EXPECT_EQ(Prefs::GetString("stage_text_1", "?"), "");
    EXPECT_EQ(Prefs::GetString("stage_text_2", "?"), "Coral Steps");
    EXPECT_FALSE(Prefs::HasKey("stage_text_3"));
    // Copying writes only the texts, never the count.
    EXPECT_FALSE(Prefs::HasKey("total_stage"));
}

TEST_F(StageTextData, ShortenedListSavesMissingTextsAsEmpty) {
    EditorData::SetAuthoring(true);
    EditorData& data = Fresh();
    data.SetTotalStage(3);
    // StagesText is a public field and can be made shorter than the count. Both ways of saving go
    // by the count of 3 and fill stages 1 and 2 with empty texts instead of reading past the end.
    data.StagesText = {"only"};
    ASSERT_TRUE(data.saveAllText());
    EXPECT_EQ(Prefs::GetString("stage_text_2", "?"), "");
    ASSERT_TRUE(data.saveData());
    EXPECT_EQ(ReadAll(DataFile()), "StagesText;only;;;\r\ntotalStage;3\r\n");
}

TEST_F(StageTextData, SharedInstanceIsMadeOnceAndLoadsOnCreation) {
    WriteData("StagesText;a;\r\ntotalStage;1\r\n");
    EditorData& first = EditorData::getInstance();
    first.StagesText[0] = "changed";
    // The file changes behind the living instance. getInstance does not read it again; only init
    // does, and it drops the unsaved "changed".
    WriteData("StagesText;b;\r\ntotalStage;1\r\n");
    EditorData& second = EditorData::getInstance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.StagesText[0], "changed");
    second.init();
    EXPECT_EQ(second.StagesText, (std::vector<std::string>{"b"}));
}

TEST_F(StageTextData, ShippedDataHasATextForEveryStage) {
    engine::Resources::SetRoots({});  // the source tree's assets
    EditorData& data = Fresh();
    // The store is still the test's own empty one, so the 40 comes from the shipped file and not
    // from a stored count.
    EXPECT_EQ(data.TotalStage(), 40);
    ASSERT_EQ(data.StagesText.size(), 40u);
    for (std::size_t i = 0; i < data.StagesText.size(); ++i) EXPECT_FALSE(data.StagesText[i].empty()) << "stage " << i;
}

TEST_F(StageTextData, ReachableThroughReflection) {
    WriteData("StagesText;a;b;\r\ntotalStage;2\r\n");
    auto statics = engine::TypeRegistry::FindStatic("EditorData");
    ASSERT_TRUE(statics) << statics.message();
    // The first star unwraps the lookup result, the second follows the pointer inside it.
    const engine::StaticInfo& s = **statics;

    auto total = s.GetMember("TotalStage");
    ASSERT_TRUE(total) << total.message();
    EXPECT_EQ(*total, 2);
    // Setting the member goes through the same rule as SetTotalStage, so the list grows from two
    // texts to three.
    ASSERT_TRUE(s.SetMember("TotalStage", 3));
    EXPECT_EQ(EditorData::getInstance().StagesText.size(), 3u);
    ASSERT_TRUE(s.SetMember("StagesText", nlohmann::json::array({"x", "y", "z"})));
    auto copied = s.Invoke("saveAllText");
    ASSERT_TRUE(copied) << copied.message();
    EXPECT_EQ(*copied, true);
    EXPECT_EQ(Prefs::GetString("stage_text_2"), "z");

    auto instance = s.GetMember("_instance");
    ASSERT_TRUE(instance) << instance.message();
    EXPECT_EQ((*instance)["_totalStage"], 3);
    EXPECT_EQ((*instance)["StagesText"], nlohmann::json::array({"x", "y", "z"}));
    for (const char* method : {"getInstance", "init", "loadData", "saveData"}) {
        // Only the call is checked here, not its answer: saveData runs with authoring off and so
        // writes nothing, yet calling it by name must succeed.
        auto r = s.Invoke(method);
        EXPECT_TRUE(r) << method << ": " << r.message();
    }

    auto define = engine::TypeRegistry::FindStatic("EditorDefine");
    ASSERT_TRUE(define) << define.message();
    // A constant of EditorDefine, apart from the loaded count, which is 3 at this point.
    EXPECT_EQ(*(*define)->GetMember("totalStage"), 10);
    EXPECT_EQ(*(*define)->GetMember("KEY_SAVE_TEXT_ALL_STAGE"), "stage_text_{0}");
    EXPECT_EQ(*(*define)->GetMember("KEY_TOTAL_STAGE"), "total_stage");
    EXPECT_EQ(*(*define)->GetMember("DATA_PATH"), EditorDefine::DATA_PATH().string());
    EXPECT_TRUE(engine::TypeRegistry::FindRecord("EditorData"));
}

}  // namespace
