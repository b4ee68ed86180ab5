// The services every platform shares: what each records in the trace, what reaches the device, and
// that an implementation going away never leaves Current() dangling.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/RecordingVibration.h"
#include "engine/platform/SafeText.h"
#include "engine/platform/Vibration.h"

using namespace engine;

namespace {

class ServicesTraceTest : public ::testing::Test {
protected:
    void SetUp() override { Trace::Clear(); }
    void TearDown() override { Trace::Clear(); }
};

class CountingMessageBox final : public MessageBox {
public:
    std::vector<std::string> shown;

protected:
    void Present(std::string_view title, std::string_view text) override {
        shown.push_back(std::string(title) + "|" + std::string(text));
    }
};

TEST_F(ServicesTraceTest, MessagesAreRecordedAndShown) {
    MessageBox::Current().Show("Headless", "only recorded");
    CountingMessageBox box;
    MessageBox::SetCurrent(&box);
    MessageBox::Current().Show("Save failed", "The disk is full.\nFree some space.");
    EXPECT_EQ(box.shown, std::vector<std::string>{"Save failed|The disk is full.\nFree some space."});

    const auto messages = Trace::Take(Trace::kMessages);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["title"], "Headless");
    EXPECT_EQ(messages[0]["text"], "only recorded");
    EXPECT_EQ(messages[1]["title"], "Save failed");
    EXPECT_EQ(messages[1]["text"], "The disk is full.\nFree some space.");
}

TEST_F(ServicesTraceTest, AMessageThatIsNotUtf8IsRecordedInAFormTheTraceCanWrite) {
    CountingMessageBox box;
    MessageBox::SetCurrent(&box);
    MessageBox::Current().Show("Caf\xE9", "ok \xC3\xA9");
    const auto messages = Trace::Take(Trace::kMessages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NO_THROW((void)messages[0].dump());
    EXPECT_EQ(messages[0]["title"], "Caf\xEF\xBF\xBD");
    EXPECT_EQ(messages[0]["text"], "ok \xC3\xA9");
    EXPECT_EQ(box.shown, std::vector<std::string>{"Caf\xEF\xBF\xBD|ok \xC3\xA9"});
}

TEST_F(ServicesTraceTest, ADestroyedServiceHandsBackToTheHeadlessDefault) {
    {
        CountingMessageBox box;
        MessageBox::SetCurrent(&box);
        EXPECT_EQ(&MessageBox::Current(), &box);
    }
    MessageBox::Current().Show("after", "the box went away");  // freed memory if Current() dangled
    EXPECT_EQ(Trace::Take(Trace::kMessages).size(), 1u);
}

TEST_F(ServicesTraceTest, VibrationPatternsAreCleanedRecordedAndPlayed) {
    RecordingVibration device;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vibration::Current().Play(
        {{100, 0.5f}, {0, 1.f}, {-20, 1.f}, {50, 0.f}, {200000, 2.f}, {30, -1.f}, {40, nan}});

    const std::vector<VibrationStep> cleaned = {
        {100, 0.5f}, {50, 0.f}, {Vibration::kMaxStepMilliseconds, 1.f}, {30, 0.f}, {40, 0.f}};
    ASSERT_EQ(device.patterns().size(), 1u);
    EXPECT_EQ(device.patterns()[0], cleaned);

    const auto records = Trace::Take(Trace::kVibrations);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["durationsMs"], nlohmann::json({100, 50, Vibration::kMaxStepMilliseconds, 30, 40}));
    EXPECT_EQ(records[0]["strengths"], nlohmann::json({0.5, 0.0, 1.0, 0.0, 0.0}));
}

TEST_F(ServicesTraceTest, AnEmptyPatternStopsAndIsStillRecorded) {
    RecordingVibration device;
    Vibration::Current().Play(300);
    Vibration::Current().Play({{0, 1.f}});
    Vibration::Current().Cancel();
    ASSERT_EQ(device.patterns().size(), 1u);
    EXPECT_EQ(device.patterns()[0], (std::vector<VibrationStep>{{300, 1.f}}));
    EXPECT_EQ(device.stops(), 2);
    const auto records = Trace::Take(Trace::kVibrations);
    ASSERT_EQ(records.size(), 2u);  // a cancel is not a request to vibrate
    EXPECT_TRUE(records[1]["durationsMs"].empty());
}

TEST_F(ServicesTraceTest, HeadlessVibrationAndBackgroundingAreOnlyRecorded) {
    Vibration::Current().Play(80, 0.25f);
    AppLifecycle::Current().MoveToBackground();
    const auto vibrations = Trace::Take(Trace::kVibrations);
    ASSERT_EQ(vibrations.size(), 1u);
    EXPECT_EQ(vibrations[0]["durationsMs"], nlohmann::json({80}));
    const auto lifecycle = Trace::Take(AppLifecycle::kTraceChannel);
    ASSERT_EQ(lifecycle.size(), 1u);
    EXPECT_EQ(lifecycle[0]["action"], "background");
}

TEST(SafeTextTest, ReplacesMalformedUtf8AndEscapesControls) {
    const std::vector<std::pair<std::string, std::string>> valid = {
        {"plain", "plain"},
        {"\xC3\xA9\xE0\xB8\x97\xF0\x9F\x90\x9F", "\xC3\xA9\xE0\xB8\x97\xF0\x9F\x90\x9F"},  // é, ท, 🐟
        {"\xFF", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong '/'
        {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong, three bytes
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
        {"a\xE0\xB8", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                                // cut off at the end
        {"line\nbreak", "line\nbreak"},
    };
    for (const auto& [in, out] : valid) {
        SCOPED_TRACE(in);
        EXPECT_EQ(ValidUtf8(in), out);
    }
    EXPECT_EQ(PrintableText("a\nb\x1B\x7F\xC3\xA9"), "a\\x0Ab\\x1B\\x7F\xC3\xA9");
    EXPECT_EQ(PrintableText(std::string("nul\0", 4)), "nul\\x00");
}

}  // namespace
