// The straight lines that frame the title window and draw the graph's ticks.
#include <gtest/gtest.h>

#include <QWidget>

#include "controls/picture_box.h"

namespace {

struct LineCase {
    const char* name;
    QPoint from, to;
    QRect covers;
};

class LineTest : public testing::TestWithParam<LineCase> {};

// A line covers exactly the pixels from one end to the other, both included, one pixel wide.
TEST_P(LineTest, CoversBothEndsOnePixelWide) {
    const LineCase& c = GetParam();
    QWidget parent;
    controls::Line line(c.from, c.to, &parent);
    EXPECT_EQ(line.geometry(), c.covers);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    testing::Values(LineCase{"DownwardVertical", {80, 56}, {80, 88}, QRect(80, 56, 1, 33)},
                    LineCase{"UpwardVertical", {80, 88}, {80, 56}, QRect(80, 56, 1, 33)},
                    LineCase{"RightToLeft", {384, 8}, {320, 8}, QRect(320, 8, 65, 1)},
                    LineCase{"LeftToRight", {8, 192}, {384, 192}, QRect(8, 192, 377, 1)}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
