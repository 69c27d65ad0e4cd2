// Conversions between the list's CP932 bytes and the widgets' QString.
//
// Takes: CP932 byte strings (entries, fields) and widget texts.
// Hands on: QStrings for the widgets and CP932 bytes for the list.
// Invariants: `ToWidgetText` and `ToListText` are exact or raise
// EConvertError, so a text that goes into the edit box, onto the clipboard
// or into the list never changes silently (`ToListText` refuses a character
// that CP932 stores as another, too); `ToStoredWidgetText` gives the text as
// the list will hold it, each such character replaced and named.
// `ToWidgetText` raises with the caller's `refusal`, which tells the user
// what could not be done; `ToDisplayText` is for the eye only (the result
// panel) and shows a byte sequence that CP932 does not define as U+FFFD
// instead of failing.
// Tests: tests/app/test_form_commands.cpp (entries with Japanese text,
// storedFormsReplaceAtOnce).
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"

QString ToWidgetText(std::string_view cp932, const char* refusal);  // raises EConvertError
std::string ToListText(const QString& text);                        // raises EConvertError
QString ToDisplayText(std::string_view cp932);                      // never raises

// A widget text as the list will hold it, and the characters replaced on the
// way (platform/encoding.h); nothing when CP932 cannot hold some character.
struct TStoredWidgetText {
    QString Text;
    std::vector<TCharChange> Changes;
};
std::optional<TStoredWidgetText> ToStoredWidgetText(const QString& text);
