// A vibration pattern as the browser's vibration call takes it: alternate durations of vibrating and
// pausing, starting with a vibration, neighbours of one kind joined.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/backend/web/WebPattern.h"

namespace {

using engine::VibrationStep;

struct PatternCase {
    const char* name;
    std::vector<VibrationStep> steps;
    std::vector<int> want;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class WebPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(WebPattern, AlternatesVibratingAndPausing) { EXPECT_EQ(engine::VibratePattern(GetParam().steps), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(
    Patterns, WebPattern,
    testing::Values(PatternCase{"one_step", {{200, 1.f}}, {200}},
                    PatternCase{"weak_still_vibrates", {{50, 0.1f}}, {50}},
                    PatternCase{"on_off_on", {{100, 1.f}, {50, 0.f}, {100, 0.5f}}, {100, 50, 100}},
                    PatternCase{"leading_pause", {{30, 0.f}, {100, 1.f}}, {0, 30, 100}},
                    PatternCase{"neighbours_join", {{100, 1.f}, {50, 0.3f}, {20, 0.f}, {20, 0.f}, {10, 1.f}}, {150, 40, 10}},
                    PatternCase{"trailing_pause_kept", {{100, 1.f}, {60, 0.f}}, {100, 60}}),
    [](const testing::TestParamInfo<PatternCase>& p) { return std::string(p.param.name); });

}  // namespace
