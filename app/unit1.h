// TForm1: the program's only window and its command handlers.
//
// Takes: key events of Edit1, double-clicks on Panel2, the two files
// "q_card.ini" and "q_data.txt" in its base directory (by default the
// program's data folder, app/data_files.h: the directory of the running
// executable, symlinks resolved, where that can be written).
// Hands on: the shown entry in Panel2, the clipboard's text, the files at
// exit. The window owns the list (in FCommands) from FormCreate to
// FormDestroy; what the keys do to it is FCommands' (list_commands.h), and
// the window wires the toolkit's events to those commands and their results
// to the widgets.
// Invariants:
//  - Panel2 shows FCommands' caption: when not empty, entry 0 of the list.
//  - The list is absent when the data file could not be created or read
//    whole; then no command touches the list and it is never written back.
//  - A data file that another program changed since the start is never
//    overwritten: the list goes to a side file and the user is told where.
//  - No exception leaves a handler: each runs inside Guard, which shows the
//    message and skips the rest of that handler.
// Data strings (entries, captions, fields, FChanged) are CP932 bytes; they
// become QString only at the widgets and the clipboard.
//  - The window opens where enough of it shows on some screen: a stored
//    position off every screen is moved onto the nearest one (placement.h).
//  - The clipboard monitor reads the clipboard at most once per change it
//    announces, so neither a huge text nor a slow owner is met at every tick,
//    and an owner that did not answer not again until it answers late or
//    another takes over (clipboard_monitor.h); a foreign owner's text within
//    a time limit for the whole read (clipboard_probe.h).
//  - Enter's search is the one search of every front (search/search.h),
//    plain or by AWKStr1's pattern as the menu's marks say, and the entry it
//    finds moves to the top.
//  - libmigemo never runs on the window's thread, nor in its process
//    (romaji/romaji_expander.h): Enter with romaji search on asks for an
//    expression not yet at hand and searches when it arrives, if the text
//    is still the same; the window, its socket and Esc answer meanwhile.
//  - The window closes only when its changes are saved or the user let them
//    go: a list that cannot be saved at exit is offered again, given up or
//    kept in the open window, as the user chooses. A close that nobody can
//    answer (a termination signal, the end of the desktop session) reports
//    the fault on the standard error output instead and closes; the data
//    file is then as it was. A termination signal never waits for a box:
//    one that is open goes, and its message goes to the standard error
//    output.
//  - The window is never smaller than MinimumInnerSize (layout.h), whatever
//    the settings file holds.
//  - PopupMenu1 opens from a right click on Panel2 and, in Edit1, from the
//    Menu key and Shift+F10; a right click in Edit1 opens Edit1's own menu.
//  - Edit1, Panel2 and PopupMenu1 carry Japanese accessible names; Panel2's
//    name ends with the shown entry.
// Tests: tests/app/test_form_commands.cpp (keys, search, editing, fields),
// tests/app/test_form_files.cpp (start-up, settings, data file),
// tests/app/test_form_options.cpp (popup menu, clipboard monitor, fuzzy
// search), tests/app/test_form_romaji.cpp (romaji search),
// tests/app/test_form_hostile.cpp (hostile settings, patterns and
// clipboard texts), tests/app/test_form_desktop.cpp (the menu from the
// keyboard, accessible names), tests/e2e/run_clipboard_hostile.sh (hostile
// clipboards in a real X server), tests/e2e/run_input_and_save.sh (a held
// Ctrl, pastes, a failed save on a full disk), tests/e2e/run_files_hostile.sh
// (a FIFO as the data file, an outside edit), tests/e2e/run_input_method.sh
// (typing through IBus and Mozc), tests/e2e/run_wayland.sh (under weston).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clipboard_monitor.h"
#include "entries/light_strings.h"
#include "list_commands.h"
#include "save_failure.h"
#include "search/search.h"
#include "side_file_offer.h"

class QAction;
class TAWKStr;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class TCandidateFeed;
class TCtrlRepeat;
class TEdit;
class TRomajiExpander;

class TForm1 : public QWidget {
public:
    // Shows a fault's message to the user; by default a message box titled
    // "q_card".
    using TMessageSink = std::function<void(const QString&)>;

    // `baseDir` empty: the program's data folder (DataFolder()).
    explicit TForm1(QString baseDir = QString(), TMessageSink sink = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Closes the window without asking anyone, after a termination signal,
    // also while a box is open: a list that cannot be saved, and any message
    // that a box would have shown, go to the standard error output.
    void CloseUnattended();
    // A list that could not be saved when the window closed unattended: its
    // changes are lost (the data file is as it was).
    bool SaveFailedUnattended() const noexcept { return FSaveFailedUnattended; }
    // Who decides when the list cannot be saved at exit; by default the user,
    // in a message box.
    void SetSaveFailureAsker(TSaveFailureAsker asker) { FSaveFailureAsker = std::move(asker); }
    // Who decides at start whether the list's side files are brought in;
    // by default the user, in a message box. Asked from the event loop, so
    // that it may be set right after the window is made.
    void SetSideFileAsker(TSideFileAsker asker) { FSideFileAsker = std::move(asker); }

    // Read-only views for the window's tests.
    const TLightStrings* Entries() const noexcept { return FCommands.Entries(); }
    const std::string& Changed() const noexcept { return FCommands.ChangedFlag(); }
    const std::string& Panel2Caption() const noexcept { return FCommands.Caption(); }
    std::int32_t SearchIndex() const noexcept { return FCommands.SearchIndex(); }
    const TCandidateFeed& CandidateFeed() const noexcept { return *FCandidateFeed; }
    const TRomajiExpander& Romaji() const noexcept { return *FRomaji; }
    bool RomajiWaiting() const noexcept { return FRomajiWaiting.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateComponents();
    void CreateMenuActions();
    void PopupOptions(const QPoint& pos);
    void FormCreate();
    bool FormDestroy();
    void RestoreGeometry();
    void EnableHint();
    void LoadEntries();
    void OfferSideFiles();
    void SaveSettings();
    void SaveEntries();
    bool SaveAtExit();
    void Report(const QString& message);
    bool Unattended() const noexcept { return FNobodyToAsk || FSessionEnding; }

    void Edit1KeyDown(int Key);
    void Edit1KeyPress(const QKeyEvent& Event, bool& Handled);
    void Edit1Change();
    void Panel2DblClick();
    void K1Click(bool Checked);
    void K3Click(bool Checked);
    void K4Click(bool Checked);
    void K2Click(bool Checked);
    void K5Click(bool Checked);
    void RefreshCandidates();
    void Edit1Edited();
    bool RouteCandidateKey(const QKeyEvent& event);
    void ChooseCandidate(int line);
    void Timer1Timer();
    void Edit1KeyDownCtrl();
    void Edit1KeyDownCtrlRepeat();
    void Edit1KeyDownPageUp();
    void Edit1KeyDownPageDown();
    std::optional<TEntryHit> LookupEntry(const TLightStrings& List, const std::string& Text,
                                         std::int32_t StartIndex);
    bool FuzzySearch() const;
    bool RomajiSearch() const;
    TSearchKind SearchKind() const;
    void ShowLookup(const std::string& Text, bool NewSearch);
    bool HaveRomajiPattern(const std::string& Text);
    void AwaitRomaji(const std::string& Text, bool NewSearch);
    void RomajiArrived(const std::string& Text, const std::string& Pattern,
                       std::exception_ptr Fault);
    template <class F>
    auto RomajiFault(F&& f);
    void OfferRomajiSearch(const QString& unavailable);

    bool RouteKeyPress(QKeyEvent& event);
    void ShowPanel2Caption();
    void SetClipboardText(const QString& text);
    QString FilePath(const char* name) const;

    void ApplyOuter(const QRect& outer);
    void FollowFrameMargins();

    template <class F>
    void Guard(F&& handler);

    // Components, by their form names.
    QFrame* Panel1 = nullptr;
    TEdit* Edit1 = nullptr;
    QLabel* Panel2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* K1 = nullptr;
    QAction* K2 = nullptr;
    QAction* K3 = nullptr;
    QAction* K4 = nullptr;  // romaji search, beyond the three items of the stored layout
    QAction* K5 = nullptr;  // the candidates shown while typing
    TCandidateFeed* FCandidateFeed = nullptr;
    bool FCandidatesInSettings = false;  // the settings file has their key
    QTimer* Timer1 = nullptr;
    TCtrlRepeat* FCtrlRepeat = nullptr;  // holding Ctrl repeats its key-down
    std::unique_ptr<TAWKStr> AWKStr1;
    std::unique_ptr<TSearch> FSearch;  // Enter's search, compiled by AWKStr1
    // Romaji search: libmigemo is loaded when the menu first shows, its
    // dictionary when the item is first checked; never at start.
    std::unique_ptr<TRomajiExpander> FRomaji;
    // The last romaji query's expression, and the query whose expansion
    // Enter is waiting for, if any.
    std::optional<std::pair<std::string, std::string>> FRomajiPattern;
    struct TRomajiWaiting {
        std::string Text;
        bool NewSearch;  // the Enter that asked was a new search, not a repeat
    };
    std::optional<TRomajiWaiting> FRomajiWaiting;

    // Fields of the window: the list and what its commands keep (the changed
    // flag, the search and field indexes, the panel's text) in FCommands.
    TListCommands FCommands;
    std::string FLastClip;           // UTF-8: it goes to the caption, never into the list
    TClipboardMonitor FClipMonitor;  // when Timer1Timer reads the clipboard

    QString FBaseDir;
    TMessageSink FMessageSink;
    TSaveFailureAsker FSaveFailureAsker;
    TSideFileAsker FSideFileAsker;
    bool FDestroyed = false;
    bool FNobodyToAsk = false;    // a termination signal, or the window goes away
    bool FSessionEnding = false;  // the desktop session ends, unless a key comes
    bool FSaveFailedUnattended = false;
    // The outer geometry asked for before the frame was known; applied again
    // once the window manager reports its frame.
    std::optional<QRect> FPendingOuter;
    QMargins FFrameMargins;
};
