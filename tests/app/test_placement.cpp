// The window's placement without a window: where an outer rectangle goes on
// a set of screens, with a frame and the window's size limits, the inner
// size it then gets, and the cuts of the settings file's values.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/placement.h"
#include "hex.h"

namespace {

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string Text(const QSize& s)
{
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

const QMargins NoFrame;
const QMargins Framed(4, 23, 4, 4);  // a frame and title bar as desktops draw them

// Screens whose free part is the whole screen, side by side.
std::vector<TScreenArea> Screens(std::initializer_list<QRect> rects)
{
    std::vector<TScreenArea> screens;
    for (const QRect& r : rects) screens.push_back({r, r});
    return screens;
}
const std::vector<TScreenArea> OneScreen = Screens({QRect(0, 0, 1000, 1000)});
// A 32-pixel panel along the top.
const std::vector<TScreenArea> PanelOnTop = {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)}};

struct PlaceCase {
    const char* name;
    QRect asked;
    QMargins frame;
    std::vector<TScreenArea> screens;
    QRect placed;
    QSize inner;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Place : public ::testing::TestWithParam<PlaceCase> {};

// The limits as the window sets them once it knows its frame.
TEST_P(Place, OuterAndInner)
{
    const PlaceCase& c = GetParam();
    const QSize maxInner = MaxInnerSize(c.frame);
    const QSize minInner = MinimumInnerSize(maxInner);
    const QRect placed = PlacedOuter(c.asked, c.frame, minInner, maxInner, c.screens);
    EXPECT_EQ(Text(placed), Text(c.placed));
    EXPECT_EQ(Text(InnerSize(placed.size(), c.frame, minInner, maxInner)), Text(c.inner));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Place,
    ::testing::Values(
        // on a screen it stays, with the size it asked for
        PlaceCase{"on the screen", QRect(100, 100, 555, 47), NoFrame, OneScreen,
                  QRect(100, 100, 555, 47), QSize(555, 47)},
        PlaceCase{"framed: the inner size is less the frame", QRect(100, 100, 555, 47), Framed,
                  OneScreen, QRect(100, 100, 555, 47), QSize(547, 20)},
        PlaceCase{"under a panel at the top, as a first start opens", QRect(0, 0, 555, 47), NoFrame,
                  PanelOnTop, QRect(0, 0, 555, 47), QSize(555, 47)},
        // enough of it must show: 24 pixels (8 over the edge count), or half of a low window
        PlaceCase{"24 pixels show", QRect(984, 100, 555, 47), NoFrame, OneScreen,
                  QRect(984, 100, 555, 47), QSize(555, 47)},
        PlaceCase{"23 pixels show: moved in", QRect(985, 100, 555, 47), NoFrame, OneScreen,
                  QRect(445, 100, 555, 47), QSize(555, 47)},
        PlaceCase{"half of a low window shows", QRect(100, 998, 555, 20), NoFrame, OneScreen,
                  QRect(100, 998, 555, 20), QSize(555, 20)},
        PlaceCase{"less than half: moved in", QRect(100, 999, 555, 20), NoFrame, OneScreen,
                  QRect(100, 980, 555, 20), QSize(555, 20)},
        // off every screen: into the free part of the nearest, shrunk if need be
        PlaceCase{"off every screen, not under the panel", QRect(-5000, -5000, 555, 47), NoFrame,
                  PanelOnTop, QRect(0, 32, 555, 47), QSize(555, 47)},
        PlaceCase{"nearest by the window's centre", QRect(2200, 500, 555, 47), NoFrame,
                  Screens({QRect(0, 0, 1000, 1000), QRect(3000, 0, 1000, 1000)}),
                  QRect(3000, 500, 555, 47), QSize(555, 47)},
        PlaceCase{"wider than the screen: shrunk", QRect(1000, 1000, 555, 47), NoFrame,
                  Screens({QRect(0, 0, 400, 300)}), QRect(0, 253, 400, 47), QSize(400, 47)},
        PlaceCase{"no screen: where it asked",
                  QRect(-5000, 70000, 555, 47),
                  NoFrame,
                  {},
                  QRect(-5000, 70000, 555, 47),
                  QSize(555, 47)},
        // the size limits, whatever was asked
        PlaceCase{"too small: the least usable size", QRect(100, 100, 10, 10), Framed, OneScreen,
                  QRect(100, 100, 212, 47), QSize(204, 20)},
        PlaceCase{"too high: one line", QRect(100, 100, 555, 300), Framed, OneScreen,
                  QRect(100, 100, 555, 47), QSize(547, 20)},
        PlaceCase{"a missing width and height", QRect(100, 100, -1, -1), NoFrame, OneScreen,
                  QRect(100, 100, 204, 20), QSize(204, 20)},
        PlaceCase{"a frame higher than the largest window: one pixel inside",
                  QRect(100, 100, 555, 47), QMargins(0, 50, 0, 0), OneScreen,
                  QRect(100, 100, 555, 51), QSize(555, 1)}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST(StoredOuter, ValuesAreCutBeforeTheyMakeARectangle)
{
    const struct {
        int left, top, width, height;
        QRect outer;
    } rows[] = {
        {194, 194, 555, 47, QRect(194, 194, 555, 47)},
        {-1, -1, -1, -1, QRect(-1, -1, -1, -1)},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX,
         QRect(1 << 24, 1 << 24, MaxTrackWidth, MaxTrackHeight)},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, QRect(-(1 << 24), -(1 << 24), -1, -1)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Text(StoredOuter(r.left, r.top, r.width, r.height)), Text(r.outer))
            << r.left << " " << r.top;
}

TEST(MaxInnerSize, TheLargestOuterSizeLessTheFrameAndNeverEmpty)
{
    EXPECT_EQ(Text(MaxInnerSize(NoFrame)), Text(QSize(MaxTrackWidth, MaxTrackHeight)));
    EXPECT_EQ(Text(MaxInnerSize(Framed)), Text(QSize(2040, 20)));
    EXPECT_EQ(Text(MaxInnerSize(QMargins(3000, 60, 0, 0))), Text(QSize(1, 1)));
}

}  // namespace
