#pragma once
// EditorData: one text per stage (a name or hint) for the people who author the stages. The texts come
// from the text resource "data"; inside the authoring environment they are written back to the data file
// (EditorDefine::DATA_PATH), and they can be copied into the saved store, one key per stage. The game
// screens do not read them.
//
// Data file, lines ended by "\r\n":
//     StagesText;<text 0>;<text 1>;...;
//     totalStage;<count>
// A text is positional: an empty one between two others stays empty and keeps the later texts at their
// stages. Texts cannot hold ";" or line breaks; saving turns those into spaces (with a warning) so the
// file keeps its shape.
//
// One shared instance per run, made on first request. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class R>
class RecordInfo;
}

namespace game {

class EditorData {
public:
    static void Reflect(engine::RecordInfo<EditorData>& r);

    // A bad count (in the file or the store) could otherwise ask for billions of texts.
    static constexpr int kMaxStages = 10000;

    // The shared instance, created and initialised (init) on first use.
    static EditorData& getInstance();
    // Drops the shared instance so the next getInstance starts over (tests).
    static void ResetInstance();

    // Whether this run is the authoring environment, the only place saveData writes. Off by default:
    // a player's game never rewrites its own assets. The authoring tools switch it on.
    static bool IsAuthoring();
    static void SetAuthoring(bool authoring);

    // Empty, with no texts; getInstance runs init on the shared one.
    EditorData() = default;

    // The texts, stage by stage from index 0; never shorter than TotalStage once written through it.
    std::vector<std::string> StagesText;

    int TotalStage() const { return _totalStage; }
    // Grows StagesText with empty texts up to n entries, then keeps n. The list never shrinks. A negative
    // n counts as 0; one above kMaxStages is refused with a warning.
    void SetTotalStage(int n);

    // Empties the texts, takes the count from the saved store ("total_stage", 0 when absent), then loadData.
    void init();
    // Reads the resource "data". False when there is none (the texts stay as they are). Lines that are
    // neither texts nor a valid count are skipped with a warning.
    bool loadData();
    // Reads texts and a count from the text of a data file, as loadData does. Lines may end with "\r\n",
    // "\n" or a lone "\r"; without a count line the texts are counted, with a warning.
    void loadText(std::string_view text);
    // The data file's text for the current texts and count.
    std::string BuildDataText() const;
    // In the authoring environment: stores the count under "total_stage" and replaces the data file
    // (written beside it first, then moved over it, so a failed write leaves the old file whole).
    // True only when both were written; elsewhere nothing is written and it returns false.
    bool saveData();
    // Stores text i under "stage_text_{i}" for every i below TotalStage. False if any write failed.
    bool saveAllText();

private:
    // A text as it may stand in the data file.
    static std::string FileSafe(std::string_view text, int stage);

    int _totalStage = 0;

    static inline std::unique_ptr<EditorData> _instance;
    static inline bool _authoring = false;
};

}  // namespace game
