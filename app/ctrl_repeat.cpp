#include "ctrl_repeat.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>
#include <cstdlib>

#if defined(QCARD_HAVE_XCB_XKB) && QT_CONFIG(xcb)
#define QCARD_ASK_XKB 1
// The header names a field "explicit", which C++ reserves.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif

namespace {

struct TKeyRepeat {
    bool on = true;
    int delayMs = 500;  // where the desktop does not tell: the usual delay
    int intervalMs = 0;
};

// The desktop's key repeat, asked anew at each press so that a change in
// the keyboard settings counts at once.
TKeyRepeat DesktopKeyRepeat()
{
    TKeyRepeat repeat;
    repeat.intervalMs = 1000 / std::max(1, QGuiApplication::styleHints()->keyboardAutoRepeatRate());
#ifdef QCARD_ASK_XKB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 && QGuiApplication::platformName() == QLatin1String("xcb")
                                       ? x11->connection()
                                       : nullptr;
    if (connection) {
        xcb_xkb_get_controls_reply_t* controls = xcb_xkb_get_controls_reply(
            connection, xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        if (controls) {
            repeat.on = controls->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS;
            repeat.delayMs = controls->repeatDelay;
            repeat.intervalMs = std::max<int>(1, controls->repeatInterval);
            std::free(controls);
        }
    }
#endif
    return repeat;
}

}  // namespace

TCtrlRepeat::TCtrlRepeat(std::function<void()> step, QObject* parent)
    : QObject(parent), FStep(std::move(step))
{
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void TCtrlRepeat::Pressed(bool platformRepeat)
{
    Stop();
    if (platformRepeat) return;  // the platform repeats this key itself
    const TKeyRepeat repeat = DesktopKeyRepeat();
    if (!repeat.on) return;
    FIntervalMs = repeat.intervalMs;
    FTimer.start(repeat.delayMs);
}

void TCtrlRepeat::Stop()
{
    FTimer.stop();
}

void TCtrlRepeat::Tick()
{
    if (QGuiApplication::queryKeyboardModifiers() != Qt::ControlModifier) {
        Stop();
        return;
    }
    FTimer.setInterval(FIntervalMs);
    FStep();
}
