/*
 * Judges from the environment alone whether a display can be reached, then covers the case where
 * the judgement was too hopeful. MissingDisplay collects the variables each listed platform lacks
 * and returns an empty string as soon as one platform could work. TToolkitStart swaps in
 * OnToolkitMessage, which passes ordinary messages to the earlier handler and ends the process on
 * a fatal one.
 */
#include "app/display_check.h"

#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/messages.h"

namespace {

// A variable set to an empty string counts as unset.
bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string Described(const std::vector<const char*>& variables)
{
    std::string out = QC_MsgVariablesHead;
    for (std::size_t i = 0; i < variables.size(); ++i)
        out += std::string(i == 0 ? "" : QC_MsgVariablesAlso) + variables[i];
    return out + (variables.size() > 1 ? QC_MsgVariablesUnsetAll : QC_MsgVariablesUnsetOne);
}

// Qt's handler is a plain function and carries no object, so the handler to pass messages on to is
// kept here.
QtMessageHandler Previous = nullptr;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (Previous != nullptr) Previous(type, context, message);
        return;
    }
    const auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr ? v : "";
    };
    std::fprintf(stderr, "q_card: %s (DISPLAY=%s、WAYLAND_DISPLAY=%s、QT_QPA_PLATFORM=%s)。%s\n",
                 QC_MsgNoDisplayReached, value("DISPLAY"), value("WAYLAND_DISPLAY"),
                 value("QT_QPA_PLATFORM"), QC_MsgDisplayAdvice);
    // _exit runs no destructors or exit handlers, so nothing touches the half-built application;
    // it flushes no streams either, hence the fflush.
    std::fflush(stderr);
    ::_exit(NoDisplayStatus);
}

}  // namespace

std::string MissingDisplay(const std::optional<std::string>& platformOption)
{
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    const std::string platform =
        platformOption ? *platformOption : std::string(variable != nullptr ? variable : "");
    const bool x11 = Set("DISPLAY"), wayland = Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET");
    std::vector<const char*> lacking;
    if (platform.empty()) {
        if (x11 || wayland) return {};
        lacking = {"DISPLAY", "WAYLAND_DISPLAY"};
    }
    std::string_view rest = platform;
    while (!rest.empty()) {
        // With "xcb:a;wayland", end is 5, the name "xcb" stops at the colon, and "wayland" is
        // left; at the last name both limits fall back to the size, so the loop ends.
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view name = rest.substr(0, std::min(rest.find(':'), end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name.empty()) continue;
        if (name == "xcb") {
            if (x11) return {};
            lacking.push_back("DISPLAY");
        } else if (name.starts_with("wayland")) {
            if (wayland) return {};
            lacking.push_back("WAYLAND_DISPLAY");
        } else {
            return {};
        }
    }
    // Reached with nothing lacking when the value holds no names, such as ";".
    if (lacking.empty()) return {};
    const std::string chosen = platform.empty() ? std::string()
                               : platformOption ? " (-platform " + platform + ")"
                                                : " (QT_QPA_PLATFORM=" + platform + ")";
    return QC_MsgNoDisplay + Described(lacking) + chosen + "。" + QC_MsgDisplayAdvice;
}

TToolkitStart::TToolkitStart() : FPrevious(qInstallMessageHandler(OnToolkitMessage))
{
    Previous = FPrevious;
}

TToolkitStart::~TToolkitStart()
{
    Done();
}

void TToolkitStart::Done()
{
    // Makes the destructor harmless after an explicit Done: the earlier handler is put back once.
    if (!FActive) return;
    FActive = false;
    qInstallMessageHandler(FPrevious);
}
