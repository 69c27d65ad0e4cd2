#include "placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "layout.h"

namespace {

// Enough of a window for the user to see and drag it: a square of this
// side, or half the window in each direction where the window is smaller.
constexpr int GrabSide = 24;
// No screen lies this far out; stored positions beyond it are cut to it so
// that every sum of a position and a size stays far inside int.
constexpr int FarCoordinate = 1 << 24;

// How far a window may stand over a screen's edge and still count as on it:
// a window snapped to an edge elsewhere keeps its invisible border there
// (a left of -7 or -8 is common in settings files from other systems).
constexpr int EdgeSlack = 8;

bool ShowsEnough(const QRect& outer, const QRect& area)
{
    const QRect seen =
        outer.intersected(area.adjusted(-EdgeSlack, -EdgeSlack, EdgeSlack, EdgeSlack));
    return !seen.isEmpty() && seen.width() >= std::min(GrabSide, (outer.width() + 1) / 2) &&
           seen.height() >= std::min(GrabSide, (outer.height() + 1) / 2);
}

std::int64_t SquaredDistance(const QPoint& point, const QRect& area)
{
    const std::int64_t dx = point.x() - std::clamp(point.x(), area.left(), area.right());
    const std::int64_t dy = point.y() - std::clamp(point.y(), area.top(), area.bottom());
    return dx * dx + dy * dy;
}

// The whole window inside `area`: no larger than it, its corner moved in.
QRect FittedInto(QRect outer, const QRect& area)
{
    outer.setSize(outer.size().boundedTo(area.size()));
    outer.moveTo(std::clamp(outer.left(), area.left(), area.right() - outer.width() + 1),
                 std::clamp(outer.top(), area.top(), area.bottom() - outer.height() + 1));
    return outer;
}

// A window that shows enough of itself on some screen stays where it was
// (the top-left corner of a first start too, even under a panel: the window
// manager has its own say there); any other is moved, and if need be shrunk,
// into the available area nearest to it. Stored positions come from other
// machines and other screen layouts, and a window that opens off every
// screen cannot be reached at all.
QRect OnScreen(const QRect& outer, const std::vector<TScreenArea>& screens)
{
    if (screens.empty()) return outer;
    QRect nearest;
    std::int64_t nearestDistance = std::numeric_limits<std::int64_t>::max();
    for (const TScreenArea& screen : screens) {
        if (ShowsEnough(outer, screen.Geometry)) return outer;
        const std::int64_t distance = SquaredDistance(outer.center(), screen.Available);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = screen.Available;
        }
    }
    return FittedInto(outer, nearest);
}

}  // namespace

std::vector<TScreenArea> ScreenAreas()
{
    std::vector<TScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back({screen->geometry(), screen->availableGeometry()});
    return areas;
}

QRect StoredOuter(int left, int top, int width, int height)
{
    return QRect(std::clamp(left, -FarCoordinate, FarCoordinate),
                 std::clamp(top, -FarCoordinate, FarCoordinate),
                 std::clamp(width, -1, MaxTrackWidth), std::clamp(height, -1, MaxTrackHeight));
}

QSize InnerSize(QSize outer, const QMargins& frame, QSize minInner, QSize maxInner)
{
    return QSize(std::clamp(outer.width() - frame.left() - frame.right(), minInner.width(),
                            maxInner.width()),
                 std::clamp(outer.height() - frame.top() - frame.bottom(), minInner.height(),
                            maxInner.height()));
}

QSize MaxInnerSize(const QMargins& frame)
{
    return QSize(std::max(1, MaxTrackWidth - frame.left() - frame.right()),
                 std::max(1, MaxTrackHeight - frame.top() - frame.bottom()));
}

QRect PlacedOuter(const QRect& outer, const QMargins& frame, QSize minInner, QSize maxInner,
                  const std::vector<TScreenArea>& screens)
{
    const QSize framed = InnerSize(outer.size(), frame, minInner, maxInner).grownBy(frame);
    return OnScreen(QRect(outer.topLeft(), framed), screens);
}
