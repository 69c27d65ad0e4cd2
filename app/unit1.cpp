#include "unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "candidate_feed.h"
#include "candidate_popup.h"
#include "clipboard_probe.h"
#include "ctrl_repeat.h"
#include "data_files.h"
#include "display_text.h"
#include "edit_box.h"
#include "entries/side_files.h"
#include "layout.h"
#include "messages.h"
#include "placement.h"
#include "platform/exception.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "refusal.h"
#include "regexp/awk_str.h"
#include "romaji/romaji_expander.h"
#include "start_hints.h"

namespace {

const char* const Section = "setting";
// The candidates' option has a section of its own, written only once the
// option was used, so that the stored layout's section stays as it is.
const char* const CandidatesSection = "candidates";
const char* const CandidatesKey = "show";
const char* const Caption = "q_card";
// How often the clipboard monitor looks at the clipboard: five times a
// second is quick enough to follow a copy and costs nothing.
constexpr int Timer1IntervalMs = 200;
// The delay before a hint shows.
constexpr int HintPauseMs = 1000;

// The application's hint pause is a style hint in this toolkit.
class THintPauseStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay) return HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Enter without Ctrl (Ctrl+Enter gives a line feed, which is no search).
bool IsSearchKey(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           !(event.modifiers() & Qt::ControlModifier);
}

// The keyboard's requests for a menu: the Menu key, which the platform turns
// into a context-menu event of the focused widget, and Shift+F10.
bool AsksForMenuByKeyboard(const QEvent& event)
{
    if (event.type() == QEvent::ContextMenu)
        return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Keyboard;
    if (event.type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

std::string NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Where the list went when the data file had changed since the start.
QString ConflictMessage(const QString& path, const std::string& side)
{
    return QString::fromUtf8(QC_MsgConflict)
        .arg(path, QFile::decodeName(QByteArray::fromStdString(side)));
}

QFont MonospaceFont()
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(EntryFontPixels);
    return font;
}

}  // namespace

TForm1::TForm1(QString baseDir, TMessageSink sink, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FBaseDir(baseDir.isEmpty() ? DataFolder() : std::move(baseDir)),
      FMessageSink(std::move(sink))
{
    if (!FMessageSink)
        FMessageSink = [this](const QString& message) {
            QMessageBox::critical(this, QStringLiteral("q_card"), message);
        };
    FSaveFailureAsker = [this](const QString& fault) { return ::AskAfterFailedSave(this, fault); };
    FSideFileAsker = [this](const QStringList& files) {
        return AskToBringInSideFiles(this, files);
    };
#if QT_CONFIG(sessionmanager)
    // The session manager announces the end of the desktop session; the
    // close that follows cannot wait for a person. A key typed afterwards
    // (the end was called off) shows that someone is there again.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { FSessionEnding = true; });
#endif
    CreateComponents();
    FormCreate();
}

// A window destroyed without being closed (the application was told to
// quit) has nobody to ask either.
TForm1::~TForm1()
{
    FNobodyToAsk = true;
    FormDestroy();
    // The expander's worker answers the candidates' feed: it stops first, so
    // that no answer is on its way to a feed that is gone.
    FRomaji.reset();
    delete FCandidateFeed;
    FCandidateFeed = nullptr;
}

// The stored layout: Panel1 on the left holding Edit1, Panel2 filling the
// rest; sizes and positions are laid out in resizeEvent.
void TForm1::CreateComponents()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(Caption));
    QFont formFont(QStringLiteral("IPAGothic"));
    formFont.setPixelSize(FormFontPixels);
    setFont(formFont);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    Edit1 = new TEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(Edit1Bounds);
    Edit1->setFont(MonospaceFont());
    Edit1->setAccessibleName(QString::fromUtf8(QC_MsgEdit1Name));
    Edit1->setAccessibleDescription(QString::fromUtf8(QC_MsgHint) +
                                    QString::fromUtf8(QC_MsgEdit1MoreKeys));
    Edit1->installEventFilter(this);
    FCtrlRepeat = new TCtrlRepeat([this] { Guard([this] { Edit1KeyDownCtrlRepeat(); }); }, this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Guard([this] { Edit1Change(); }); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Guard([this] { Edit1Edited(); }); });

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setTextFormat(Qt::PlainText);  // entries are never markup
    Panel2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setAutoFillBackground(true);
    QPalette palette = Panel2->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    Panel2->setPalette(palette);
    Panel2->setFont(MonospaceFont());
    Panel2->setAccessibleName(QString::fromUtf8(QC_MsgPanel2Name));
    Panel2->setAccessibleDescription(QString::fromUtf8(QC_MsgPanel2Description));
    Panel2->installEventFilter(this);
    CreateMenuActions();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1Timer(); }); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { FClipMonitor.Changed(); });

    // The stored settings: CR LF lines, both dictionaries off.
    AWKStr1 = std::make_unique<TAWKStr>();
    AWKStr1->SetLineSeparator(mcls_CRLF);
    AWKStr1->SetUseFuzzyCharDic(false);
    AWKStr1->SetUseSynonymDic(false);
    FSearch = std::make_unique<TSearch>(*AWKStr1);
    FRomaji = std::make_unique<TRomajiExpander>();
    FCandidateFeed = new TCandidateFeed(
        this, [this] { return FCommands.Entries(); }, FRomaji.get());
    FCandidateFeed->Popup().SetClicked(
        [this](int line) { Guard([this, line] { ChooseCandidate(line); }); });

    setMaximumSize(MaxTrackWidth, MaxTrackHeight);
    setMinimumSize(MinimumInnerSize(maximumSize()));
    move(StoredLeft, StoredTop);
    resize(StoredWidth, StoredHeight);
    Edit1->setFocus();
}

// The popup menu of Panel2: four checkable items, each mark the state of
// its option. A handler runs when its mark changes, whoever changed it.
void TForm1::CreateMenuActions()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setAccessibleName(QString::fromUtf8(QC_MsgMenuName));
    const auto add = [this](const char* name, const char* text, void (TForm1::*handler)(bool)) {
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        if (handler)
            connect(action, &QAction::toggled, this, [this, handler](bool checked) {
                Guard([this, handler, checked] { (this->*handler)(checked); });
            });
        return action;
    };
    K1 = add("K1", QC_MsgStayOnTop, &TForm1::K1Click);
    K2 = add("K2", QC_MsgFuzzy, &TForm1::K2Click);  // its mark is the flag: Enter reads it
    K3 = add("K3", QC_MsgShowClipboard, &TForm1::K3Click);
    K4 = add("K4", QC_MsgRomaji, &TForm1::K4Click);
    K5 = add("K5", QC_MsgCandidates, &TForm1::K5Click);
    // Whether romaji search can be had is seen when the menu opens (no
    // dictionary is read for it); a disabled item says why in its tooltip.
    PopupMenu1->setToolTipsVisible(true);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        Guard([this] { OfferRomajiSearch(QString::fromStdString(FRomaji->Unavailable())); });
    });
    Panel2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel2, &QWidget::customContextMenuRequested, this, &TForm1::PopupOptions);
}

// The popup menu at `pos` in Panel2: where the mouse clicked, or below the
// panel's left end when the keyboard asked for it.
void TForm1::PopupOptions(const QPoint& pos)
{
    PopupMenu1->popup(Panel2->mapToGlobal(pos));
}

namespace {

// The message of the fault that `handler` raised, if it raised one.
template <class F>
std::optional<QString> FaultOf(F&& handler)
{
    try {
        handler();
        return std::nullopt;
    } catch (const Exception& e) {
        return QString::fromStdString(e.Message());
    } catch (const std::bad_alloc&) {
        return QString::fromUtf8(QC_MsgOutOfMemory);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString::fromUtf8(QC_MsgUnknownFault);
    }
}

}  // namespace

template <class F>
void TForm1::Guard(F&& handler)
{
    if (const std::optional<QString> fault = FaultOf(std::forward<F>(handler))) Report(*fault);
}

// A fault's message for the user; on the standard error output when nobody
// may be there to answer a box, and also when a termination signal took its
// box away unread (the message may say where a list went).
void TForm1::Report(const QString& message)
{
    if (!Unattended()) FMessageSink(message);
    if (Unattended()) std::fprintf(stderr, "q_card: %s\n", message.toLocal8Bit().constData());
}

// Each step that can fail is guarded on its own: a settings file that cannot
// be read must not keep the list from loading.
void TForm1::FormCreate()
{
    Guard([this] { RestoreGeometry(); });
    EnableHint();
    Guard([this] { LoadEntries(); });
    for (const QString& hint : StartHints(FCommands.Entries(), FilePath(DataFileName)))
        Report(hint);
    FCommands.ResetChanged();
    Edit1->SetModified(false);
    QTimer::singleShot(0, this, [this] { Guard([this] { OfferSideFiles(); }); });
}

// The settings file may hold anything a person or another program wrote
// into it: values are limited before they make a rectangle (whose corner
// sums must not overflow), and ApplyOuter brings a window that would lie off
// every screen back onto one.
// A settings file that cannot be read (no regular file, too large) leaves
// the window where a first start puts it.
void TForm1::RestoreGeometry()
{
    const QString path = FilePath(SettingsFileName);
    QRect outer(0, 0, StoredWidth, StoredHeight);
    FPendingOuter = outer;
    ApplyOuter(outer);
    if (QFileInfo::exists(path)) {
        int top = 0, height = 0, left = 0, width = 0, candidates = -1;
        {
            const TIniFile ini(NativePath(path));
            top = ini.ReadInteger(Section, "top", -1);
            height = ini.ReadInteger(Section, "height", -1);
            left = ini.ReadInteger(Section, "left", -1);
            width = ini.ReadInteger(Section, "width", -1);
            candidates = ini.ReadInteger(CandidatesSection, CandidatesKey, -1);
        }
        outer = StoredOuter(left, top, width, height);
        FCandidatesInSettings = candidates != -1;
        K5->setChecked(candidates == 1);
    }
    FPendingOuter = outer;
    ApplyOuter(outer);
}

void TForm1::EnableHint()
{
    if (!dynamic_cast<const THintPauseStyle*>(QApplication::style()))
        QApplication::setStyle(new THintPauseStyle);
    Edit1->setToolTip(QString::fromUtf8(QC_MsgHint));
}

void TForm1::LoadEntries()
{
    const std::string path = NativePath(FilePath(DataFileName));
    // What saves killed part way left behind, now that no other window
    // writes here.
    RemoveStaleTemporaries(path);
    RemoveStaleTemporaries(NativePath(FilePath(SettingsFileName)));
    EnsureTextFileExists(path);  // creates a missing file; never opens an existing one
    // A list that could not be read whole stays absent: no command touches
    // it and it is never written back over the file.
    auto list = std::make_unique<TLightStrings>();
    list->LoadFromFile(path);
    if (list->LoadComplete()) FCommands.SetEntries(std::move(list));
}

// Lists that earlier saves put beside the data file, which another program
// had changed: their entries come in when the user says so, and the list is
// saved at once; only then are the files removed.
void TForm1::OfferSideFiles()
{
    TLightStrings* entries = FCommands.Entries();
    if (!entries || Unattended()) return;
    const QString path = FilePath(DataFileName);
    const std::vector<std::string> files = SideFilesOf(NativePath(path));
    if (files.empty()) return;
    QStringList shown;
    for (const std::string& f : files) shown << QFile::decodeName(QByteArray::fromStdString(f));
    if (!FSideFileAsker(shown) || FCommands.Entries() != entries) return;
    if (BringInSideFiles(*entries, files) > 0) {
        const std::string side = entries->SaveToFile(NativePath(path));
        if (!side.empty()) return Report(ConflictMessage(path, side));
    }
    RemoveSideFiles(files);
}

// False when the list could not be saved and the user keeps the window
// open: then nothing is freed and the window goes on as before.
bool TForm1::FormDestroy()
{
    if (FDestroyed) return true;
    if (!SaveAtExit()) return false;
    FDestroyed = true;
    FCommands.ReleaseEntries();
    FPendingOuter.reset();
    return true;
}

// The settings, then the list; the list is saved whatever happened to the
// settings. A list that could not be saved is the user's to decide on: save
// again, close without saving (the data file stays as it was) or keep the
// window open. Nobody is asked when the window closes unattended: the fault
// goes to the standard error output and the window closes.
bool TForm1::SaveAtExit()
{
    for (;;) {
        const std::optional<QString> settingsFault = FaultOf([this] { SaveSettings(); });
        const std::optional<QString> listFault = FaultOf([this] { SaveEntries(); });
        if (!listFault) {
            if (settingsFault) Report(*settingsFault);
            return true;
        }
        const QString fault =
            settingsFault ? *settingsFault + QLatin1Char('\n') + *listFault : *listFault;
        const TSaveChoice choice =
            Unattended() ? TSaveChoice::CloseWithoutSaving : FSaveFailureAsker(fault);
        if (Unattended()) {  // also when a signal came while the box was open
            if (settingsFault) Report(*settingsFault);
            Report(*listFault);
            FSaveFailedUnattended = true;
            return true;
        }
        if (choice != TSaveChoice::Retry) return choice == TSaveChoice::CloseWithoutSaving;
    }
}

void TForm1::SaveSettings()
{
    const QRect outer = frameGeometry();
    TIniFile ini(NativePath(FilePath(SettingsFileName)));
    ini.WriteInteger(Section, "top", outer.top());
    ini.WriteInteger(Section, "height", outer.height());
    ini.WriteInteger(Section, "left", outer.left());
    ini.WriteInteger(Section, "width", outer.width());
    if (K5->isChecked() || FCandidatesInSettings)
        ini.WriteInteger(CandidatesSection, CandidatesKey, K5->isChecked() ? 1 : 0);
    ini.UpdateFile();
}

// A data file that another program changed since the start is kept as that
// program left it; the list then goes beside it, and the user hears where
// both are (on the standard error output when nobody is there to answer).
void TForm1::SaveEntries()
{
    if (!FCommands.Entries() || !FCommands.Changed()) return;
    const QString path = FilePath(DataFileName);
    const std::string side = FCommands.Entries()->SaveToFile(NativePath(path));
    if (!side.empty()) Report(ConflictMessage(path, side));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormDestroy())
        event->accept();
    else
        event->ignore();
}

// A box that is open now waits for a person too: it goes first. A close
// under way that waited for it (the failed-save question, the message that
// names a side file) then goes on unattended, and the toolkit ignores the
// close asked for here; otherwise this close is the one.
void TForm1::CloseUnattended()
{
    FNobodyToAsk = true;
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    close();
}

// ---- keys ------------------------------------------------------------------

// In the edit box, the keyboard's menu request opens the options (the mouse's
// right click keeps the edit box's own menu).
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && AsksForMenuByKeyboard(*event)) {
        PopupOptions(QPoint(0, Panel2->height()));
        return true;
    }
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        return RouteKeyPress(*static_cast<QKeyEvent*>(event));
    if (watched == Edit1 &&
        (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut))
        FCtrlRepeat->Stop();
    if (watched == Panel2 && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guard([this] { Panel2DblClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Key-down first, then, for a key that gives a character or searches, the
// character handler; a key it handled does not reach the edit box. Ctrl
// thus acts on its own key-down, also as the first key of a combination.
bool TForm1::RouteKeyPress(QKeyEvent& event)
{
    FSessionEnding = false;
    if (event.key() == Qt::Key_Control)
        FCtrlRepeat->Pressed(event.isAutoRepeat());
    else
        FCtrlRepeat->Stop();
    if (FCandidateFeed->Open() && RouteCandidateKey(event)) return true;
    Guard([&] { Edit1KeyDown(event.key()); });
    bool handled = false;
    Guard([&] { Edit1KeyPress(event, handled); });
    return handled;
}

void TForm1::Edit1KeyDown(int Key)
{
    if (Key == Qt::Key_Control || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown)
        FCandidateFeed->Close();  // the list or the text is about to change
    const bool shown = !FCommands.Caption().empty();
    if (Key == Qt::Key_Control && shown) Edit1KeyDownCtrl();
    if (Key == Qt::Key_PageUp && !Edit1->text().isEmpty()) Edit1KeyDownPageUp();
    if (Key == Qt::Key_PageDown && shown) Edit1KeyDownPageDown();
}

// A held Ctrl's repeat is its key-down once more.
void TForm1::Edit1KeyDownCtrlRepeat()
{
    Edit1KeyDown(Qt::Key_Control);
}

// Puts the next field of the shown entry into the edit box and onto the
// clipboard.
void TForm1::Edit1KeyDownCtrl()
{
    const std::optional<std::string> field = FCommands.NextField();
    if (!field) return;
    Edit1->SetText(ToWidgetText(*field, QC_MsgFieldNotForEditBox));
    Edit1->selectAll();
    SetClipboardText(Edit1->text());
}

// Registers the typed text as the new top entry.
void TForm1::Edit1KeyDownPageUp()
{
    if (!FCommands.Entries()) {
        ShowRefusal(Edit1, QString::fromUtf8(QC_MsgNoListRefusal));
        return;
    }
    const std::string text = ToListText(Edit1->text());
    Edit1->Clear();  // runs Edit1Change, which empties Panel2
    FCommands.Register(text);
    ShowPanel2Caption();
}

// Takes the top entry (the one Panel2 shows) back into the edit box. The
// entry is converted first, so that an entry that cannot be shown exactly
// stays in the list.
void TForm1::Edit1KeyDownPageDown()
{
    const std::optional<std::string_view> top = FCommands.Top();
    if (!top) return;
    const QString text = ToWidgetText(*top, QC_MsgEntryNotForEditBox);
    Edit1->Clear();
    Edit1->SetText(text);
    Edit1->selectAll();
    Edit1->SetModified(true);  // the next Enter is a new search
    FCommands.TakeTop();
    ShowPanel2Caption();
}

void TForm1::Panel2DblClick()
{
    if (!FCommands.Caption().empty()) Edit1KeyDownPageDown();
}

// A romaji search on its way is for the text it was asked for only.
void TForm1::Edit1Change()
{
    FRomajiWaiting.reset();  // a romaji search on its way is for its own text only
    if (!Edit1->text().isEmpty()) return;
    FCandidateFeed->Close();
    FCommands.TextCleared();
    ShowPanel2Caption();
}

// Esc closes the window; Enter searches. The whole text stays selected after
// a search, so that an Enter right after it steps on to the next match,
// while typing or a click into the text makes the next Enter a new search.
// With romaji search on, an expression not yet at hand is asked for and the
// search made when it arrives; an Enter on the same text meanwhile would
// repeat a search not yet made, and waits with it.
void TForm1::Edit1KeyPress(const QKeyEvent& Event, bool& Handled)
{
    if (Event.key() == Qt::Key_Escape) close();
    if (!IsSearchKey(Event)) return;
    Handled = true;  // every Enter, set first so that not even a failed search lets it through
    FCandidateFeed->Close();
    if (Edit1->text().isEmpty() || !FCommands.Entries()) return;
    const std::string text = ToListText(Edit1->text());
    if (RomajiSearch() && FRomajiWaiting && FRomajiWaiting->Text == text) return;
    if (!Edit1->hasSelectedText()) Edit1->SetModified(true);
    const bool newSearch = Edit1->Modified();
    Edit1->SetModified(false);
    Edit1->selectAll();
    if (RomajiSearch() && !HaveRomajiPattern(text)) {
        AwaitRomaji(text, newSearch);
        return;
    }
    ShowLookup(text, newSearch);
}

// Enter's search for Text: the entry found goes to the panel, the clipboard
// and the top of the list.
void TForm1::ShowLookup(const std::string& Text, bool NewSearch)
{
    const std::optional<std::string> found =
        FCommands.Enter(NewSearch, [this, &Text](const TLightStrings& List, std::int32_t Start) {
            return LookupEntry(List, Text, Start);
        });
    if (!found) return;
    ShowPanel2Caption();
    SetClipboardText(ToWidgetText(*found, QC_MsgEntryNotForClipboard));
}

// The candidates follow what the user types, pastes or commits through the
// input method (not the texts that commands put into the edit box).
void TForm1::Edit1Edited()
{
    if (!K5->isChecked()) return;
    // Romaji search that failed meanwhile (its dictionary, a crashed
    // libmigemo) goes from the menu first, as Enter would find.
    if (RomajiSearch())
        if (const std::string why = FRomaji->Unavailable(); !why.empty())
            OfferRomajiSearch(QString::fromStdString(why));
    FCandidateFeed->Request(ToListText(Edit1->text()), SearchKind());
}

// Another search kind makes other candidates: the list follows at once.
void TForm1::RefreshCandidates()
{
    if (FCandidateFeed && (FCandidateFeed->Open() || FCandidateFeed->Busy())) Edit1Edited();
}

// While the candidates show: Down and Up move the choice (Down from the
// edit box enters the list), Enter takes the chosen line, Esc closes the
// list. Any other key, and Enter with no line chosen, is the edit box's.
bool TForm1::RouteCandidateKey(const QKeyEvent& event)
{
    TCandidatePopup& popup = FCandidateFeed->Popup();
    switch (event.key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:  // lines of an older text are only to be seen
            if (FCandidateFeed->Settled()) popup.MoveChoice(event.key() == Qt::Key_Down ? 1 : -1);
            return true;
        case Qt::Key_Escape:
            FCandidateFeed->Close();
            return true;
        default:
            break;
    }
    if (!IsSearchKey(event) || popup.Choice() < 0) return false;
    const int line = popup.Choice();
    Guard([this, line] { ChooseCandidate(line); });
    return true;
}

// A chosen line is what Enter does with an entry it found: the panel shows
// it, the clipboard gets it, it moves to the top; the next Enter on the same
// text steps on from it.
void TForm1::ChooseCandidate(int line)
{
    if (!FCandidateFeed->Settled()) return;  // a click on an older text's line
    const std::optional<std::int32_t> index = FCandidateFeed->EntryOf(line);
    FCandidateFeed->Close();
    if (!index) return;
    const std::optional<std::string> found = FCommands.Choose(*index);
    if (!found) return;
    Edit1->SetModified(false);
    Edit1->selectAll();
    ShowPanel2Caption();
    SetClipboardText(ToWidgetText(*found, QC_MsgEntryNotForClipboard));
}

// The first entry at or after StartIndex that the checked search finds.
// Only whether an entry matches counts, not where. A romaji query's
// expression is at hand (HaveRomajiPattern came first).
std::optional<TEntryHit> TForm1::LookupEntry(const TLightStrings& List, const std::string& Text,
                                             std::int32_t StartIndex)
{
    const TSearchKind kind = SearchKind();
    FSearch->AssignPattern(Text, kind.Mode == TSearchMode::Romaji ? FRomajiPattern->second : Text,
                           kind);
    return FSearch->Find(List, StartIndex);
}

// The fuzzy mode is the check mark of K2; there is no other flag.
bool TForm1::FuzzySearch() const
{
    return K2->isChecked();
}

// Romaji search is the check mark of K4.
bool TForm1::RomajiSearch() const
{
    return K4->isChecked();
}

// The menu's marks as a search: romaji (widened while K2 is checked), a
// widened pattern, or the plain search.
TSearchKind TForm1::SearchKind() const
{
    if (RomajiSearch()) return {TSearchMode::Romaji, FuzzySearch()};
    if (FuzzySearch()) return {TSearchMode::Pattern, true};
    return {TSearchMode::Plain, false};
}

// Runs f; a fault of romaji search as a whole (a dictionary that cannot be
// opened after all, when the menu could tell only that it is there, or a
// libmigemo that crashed) takes the item away, with the reason as its
// tooltip, before the fault is shown. A query that ran too long leaves it.
template <class F>
auto TForm1::RomajiFault(F&& f)
{
    try {
        return f();
    } catch (const ERomajiTimedOut&) {
        throw;
    } catch (const ERomajiUnavailable& e) {
        OfferRomajiSearch(QString::fromStdString(e.Message()));
        throw;
    }
}

// Whether libmigemo's expression for Text is at hand (the last one that
// arrived, or the expander's memo); it is then FRomajiPattern. A query
// that cannot be expanded raises here.
bool TForm1::HaveRomajiPattern(const std::string& Text)
{
    if (FRomajiPattern && FRomajiPattern->first == Text) return true;
    std::optional<std::string> pattern = RomajiFault([&] { return FRomaji->Ready(Text); });
    if (pattern) FRomajiPattern.emplace(Text, std::move(*pattern));
    return pattern.has_value();
}

// Asks for Text's expression off the window's thread; the search is made
// when it arrives, on the window's thread.
void TForm1::AwaitRomaji(const std::string& Text, bool NewSearch)
{
    RomajiFault([&] {
        FRomaji->ExpandLater(
            Text, [this, Text](const std::string& Pattern, std::exception_ptr Fault) {
                QMetaObject::invokeMethod(
                    this, [this, Text, Pattern, Fault] { RomajiArrived(Text, Pattern, Fault); },
                    Qt::QueuedConnection);
            });
        return 0;
    });
    FRomajiWaiting = TRomajiWaiting{Text, NewSearch};  // the answer is queued behind this handler
}

// The search Enter asked for, unless it is no longer wanted: the text
// changed, the item was unchecked or the window closed meanwhile.
void TForm1::RomajiArrived(const std::string& Text, const std::string& Pattern,
                           std::exception_ptr Fault)
{
    if (!FRomajiWaiting || FRomajiWaiting->Text != Text) return;
    const bool newSearch = FRomajiWaiting->NewSearch;
    FRomajiWaiting.reset();
    if (FDestroyed || !FCommands.Entries() || !RomajiSearch()) return;
    Guard([&] {
        if (Fault)
            RomajiFault([&]() -> int { std::rethrow_exception(Fault); });
        else
            FRomajiPattern.emplace(Text, Pattern);
        ShowLookup(Text, newSearch);
    });
}

// K4 can be checked while romaji search can be had; otherwise it is
// unchecked and disabled, and its tooltip names what is missing.
void TForm1::OfferRomajiSearch(const QString& unavailable)
{
    K4->setEnabled(unavailable.isEmpty());
    K4->setToolTip(unavailable);
    if (!unavailable.isEmpty()) K4->setChecked(false);
}

// ---- popup menu and clipboard monitor -----------------------------------------

// Always on top, toggled. A shown window changes the flag on its native
// window, which keeps it, its focus and the edit box's selection (a repeat
// search must stay a repeat); the widget's own flag change would make a new
// native window.
void TForm1::K1Click(bool Checked)
{
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, Checked);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, Checked);
}

// Checking romaji search starts opening its dictionary on a thread of its
// own, so that the first lookup finds it open.
void TForm1::K4Click(bool Checked)
{
    if (Checked) FRomaji->Prepare();
    RefreshCandidates();
}

void TForm1::K2Click(bool)
{
    RefreshCandidates();
}

void TForm1::K5Click(bool Checked)
{
    if (!Checked) FCandidateFeed->Close();
}

void TForm1::K3Click(bool Checked)
{
    if (Checked) {
        Timer1->start();
    } else {
        Timer1->stop();
        setWindowTitle(QString::fromUtf8(Caption));
    }
}

// Shows the clipboard's text in the caption when it differs from the text
// last shown. A clipboard without text, or whose owner does not answer in
// time or does not send its text in time, reads as the empty text: the
// caption then says nothing rather than show the clipboard before. A text
// longer than the caption shows is read as far as it shows it.
// FClipMonitor says when a tick reads (once per change, an owner that did
// not answer only once it answers late or another owner takes over), and
// the probe's read keeps any owner from holding the window longer than its
// time limit.
void TForm1::Timer1Timer()
{
    if (TakeLateAnswer()) FClipMonitor.AnsweredLate();
    if (!FClipMonitor.ReadDue(ClipboardOwner)) return;
    const TClipboardText read = ReadClipboardText(TClipboardMonitor::MaxCaptionClip);
    FClipMonitor.Answered(read.Answered);
    const QString& text = read.Text;
    const std::string utf8 = text.toStdString();
    if (utf8 == FLastClip) return;
    FLastClip = utf8;
    setWindowTitle(QString::fromUtf8(Caption) + QStringLiteral(" '") +
                   TClipboardMonitor::CaptionPart(text) + QLatin1Char('\''));
}

// ---- widgets and files -------------------------------------------------------

void TForm1::ShowPanel2Caption()
{
    const QString text = ToDisplayText(FCommands.Caption());
    Panel2->setText(text);
    Panel2->setAccessibleName(text.isEmpty()
                                  ? QString::fromUtf8(QC_MsgPanel2Name)
                                  : QString::fromUtf8(QC_MsgPanel2Name) + QLatin1Char(' ') + text);
}

void TForm1::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString TForm1::FilePath(const char* name) const
{
    return FBaseDir + QLatin1Char('/') + QLatin1String(name);
}

// ---- geometry ----------------------------------------------------------------

// The window at `outer` as far as the screens and its limits let it be; the
// frame is known only once the window manager has framed it.
void TForm1::ApplyOuter(const QRect& outer)
{
    const QRect placed =
        PlacedOuter(outer, FFrameMargins, minimumSize(), maximumSize(), ScreenAreas());
    move(placed.topLeft());
    resize(InnerSize(placed.size(), FFrameMargins, minimumSize(), maximumSize()));
}

void TForm1::FollowFrameMargins()
{
    const QWindow* window = windowHandle();
    if (!window || window->frameMargins() == FFrameMargins) return;
    FFrameMargins = window->frameMargins();
    const QSize maxInner = MaxInnerSize(FFrameMargins);
    setMinimumSize(0, 0);  // so that no limit ever crosses the other
    setMaximumSize(maxInner);
    setMinimumSize(MinimumInnerSize(maxInner));
    if (FPendingOuter) {
        const QRect outer = *FPendingOuter;
        FPendingOuter.reset();
        ApplyOuter(outer);
    }
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FollowFrameMargins();
    if (FCandidateFeed) FCandidateFeed->Popup().Follow();
}

// The candidates belong to the window in use: they go when another window
// takes over.
void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && FCandidateFeed)
        FCandidateFeed->Close();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Panel1->setGeometry(0, 0, Panel1Width, height());
    Panel2->setGeometry(Panel1Width, 0, std::max(0, width() - Panel1Width), height());
    FollowFrameMargins();
    if (FCandidateFeed) FCandidateFeed->Popup().Follow();
}
