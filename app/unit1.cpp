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
#include <limits>

#include "clipboard_probe.h"
#include "ctrl_repeat.h"
#include "data_files.h"
#include "display_text.h"
#include "edit_box.h"
#include "entries/lookup.h"
#include "layout.h"
#include "placement.h"
#include "platform/comma_text.h"
#include "platform/exception.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "refusal.h"
#include "regexp/awk_str.h"
#include "romaji/romaji_expander.h"

namespace {

// Virtual-key codes that the key-down handler tests.
constexpr std::uint16_t VK_RETURN = 13, VK_ESCAPE = 27, VK_CONTROL = 17;
constexpr std::uint16_t VK_PRIOR = 33, VK_NEXT = 34;
// Characters that the character handler tests.
constexpr char16_t ChEnter = 13, ChEscape = 27, ChLineFeed = 10;

const char* const Section = "setting";
const char* const HintText = "Enter:検索 PageUp:登録 PageDown:削除 Ctrl:選択";
const char* const Caption = "q_card";
// What a screen reader says of the controls. The result panel's name carries
// the shown entry too: a label has no other text that a reader can reach.
const char* const Edit1Name = "検索文字列";
const char* const Edit1MoreKeys = " Esc:終了 Shift+F10:メニュー";  // after the hint's keys
const char* const Panel2Name = "検索結果";
const char* const Panel2Description = "ダブルクリック:削除 右クリック:メニュー";
const char* const PopupMenu1Name = "メニュー";
// How often the clipboard monitor looks at the clipboard: five times a
// second is quick enough to follow a copy and costs nothing.
constexpr int Timer1IntervalMs = 200;
// The delay before a hint shows.
constexpr int HintPauseMs = 1000;

// What the window could not do with an entry or a field that holds bytes
// which are no characters of code page 932 (the list keeps them as they are).
const char* const EntryNotForClipboard =
    "この項目にはコードページ932の文字でないバイトが含まれているため、クリップボードに入れられませ"
    "ん";
const char* const FieldNotForEditBox =
    "このフィールドにはコードページ932の文字でないバイトが含まれているため、編集欄とクリップボード"
    "に入れられません";
const char* const EntryNotForEditBox =
    "この項目にはコードページ932の文字でないバイトが含まれているため、編集欄に移せません。項目は一"
    "覧に残してあります";
const char* const NoListRefusal = "一覧を読み込めなかったため、登録できません";
const char* const OutOfMemory = "メモリが足りません";
const char* const UnknownFault = "不明なエラーが起きました";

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

std::uint16_t VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        default:
            break;
    }
    // Letters and digits have the same codes in both worlds.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::uint16_t>(key);
    return 0;
}

// The character a key gives, if any: Enter and Esc always do, other keys
// when the toolkit reports a text for them.
std::optional<char16_t> CharacterOf(const QKeyEvent& event)
{
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter gives a line feed, which is no search.
            return event.modifiers() & Qt::ControlModifier ? ChLineFeed : ChEnter;
        case Qt::Key_Escape:
            return ChEscape;
        default:
            break;
    }
    if (event.text().isEmpty()) return std::nullopt;
    return event.text().front().unicode();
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
    Edit1->setAccessibleName(QString::fromUtf8(Edit1Name));
    Edit1->setAccessibleDescription(QString::fromUtf8(HintText) + QString::fromUtf8(Edit1MoreKeys));
    Edit1->installEventFilter(this);
    FCtrlRepeat = new TCtrlRepeat([this] { Guard([this] { Edit1KeyDownCtrlRepeat(); }); }, this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Guard([this] { Edit1Change(); }); });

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
    Panel2->setAccessibleName(QString::fromUtf8(Panel2Name));
    Panel2->setAccessibleDescription(QString::fromUtf8(Panel2Description));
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
    FRomaji = std::make_unique<TRomajiExpander>();

    setMaximumSize(MaxTrackWidth, MaxTrackHeight);
    setMinimumSize(MinimumInnerSize(maximumSize()));
    move(StoredLeft, StoredTop);
    resize(StoredWidth, StoredHeight);
    Edit1->setFocus();
}

// The popup menu of Panel2. The toolkit flips a checkable item's mark before
// its click handler runs; here the handlers own the marks, so the flip is
// undone first and each handler reads the mark as it was.
void TForm1::CreateMenuActions()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setAccessibleName(QString::fromUtf8(PopupMenu1Name));
    const auto add = [this](const char* name, const char* text, void (TForm1::*handler)()) {
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action, handler] {
            action->setChecked(!action->isChecked());
            Guard([this, handler] { (this->*handler)(); });
        });
        return action;
    };
    K1 = add("K1", "最前面表示", &TForm1::K1Click);
    K2 = add("K2", "あいまい検索", &TForm1::K2Click);
    K3 = add("K3", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示", &TForm1::K3Click);
    K4 = add("K4", "ローマ字検索", &TForm1::K4Click);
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
        return QString::fromUtf8(OutOfMemory);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString::fromUtf8(UnknownFault);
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
    FChanged.clear();
    Edit1->SetModified(false);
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
        int top = 0, height = 0, left = 0, width = 0;
        {
            const TIniFile ini(NativePath(path));
            top = ini.ReadInteger(Section, "top", -1);
            height = ini.ReadInteger(Section, "height", -1);
            left = ini.ReadInteger(Section, "left", -1);
            width = ini.ReadInteger(Section, "width", -1);
        }
        outer = StoredOuter(left, top, width, height);
    }
    FPendingOuter = outer;
    ApplyOuter(outer);
}

void TForm1::EnableHint()
{
    if (!dynamic_cast<const THintPauseStyle*>(QApplication::style()))
        QApplication::setStyle(new THintPauseStyle);
    Edit1->setToolTip(QString::fromUtf8(HintText));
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
    if (list->LoadComplete()) FEntries = std::move(list);
}

// False when the list could not be saved and the user keeps the window
// open: then nothing is freed and the window goes on as before.
bool TForm1::FormDestroy()
{
    if (FDestroyed) return true;
    if (!SaveAtExit()) return false;
    FDestroyed = true;
    FEntries.reset();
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
    ini.UpdateFile();
}

// A data file that another program changed since the start is kept as that
// program left it; the list then goes beside it, and the user hears where
// both are (on the standard error output when nobody is there to answer).
void TForm1::SaveEntries()
{
    if (!FEntries || FChanged.empty()) return;
    const QString path = FilePath(DataFileName);
    const std::string side = FEntries->SaveToFile(NativePath(path));
    if (!side.empty())
        Report(QStringLiteral(
                   "データファイルは q_card の起動後に別のプログラムで書き換えられていたため、"
                   "上書きしませんでした。\n"
                   "書き換えられたファイル: %1\n"
                   "このウィンドウの一覧の保存先: %2")
                   .arg(path, QFile::decodeName(QByteArray::fromStdString(side))));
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

// Key-down with the virtual-key code first, then, for a key that gives a
// character, the character handler; a character set to 0 does not reach the
// edit box. Ctrl thus acts on its own key-down, also as the first key of a
// combination.
bool TForm1::RouteKeyPress(QKeyEvent& event)
{
    FSessionEnding = false;
    if (event.key() == Qt::Key_Control)
        FCtrlRepeat->Pressed(event.isAutoRepeat());
    else
        FCtrlRepeat->Stop();
    std::uint16_t virtualKey = VirtualKeyOf(event);
    Guard([&] { Edit1KeyDown(virtualKey); });
    const std::optional<char16_t> character = CharacterOf(event);
    if (!character) return false;
    char16_t key = *character;
    Guard([&] { Edit1KeyPress(key); });
    return key == 0;
}

void TForm1::Edit1KeyDown(std::uint16_t& Key)
{
    if (Key == VK_CONTROL && !FPanel2Caption.empty()) Edit1KeyDownCtrl();
    if (Key == VK_PRIOR && !Edit1->text().isEmpty()) Edit1KeyDownPageUp();
    if (Key == VK_NEXT && !FPanel2Caption.empty()) Edit1KeyDownPageDown();
}

// A held Ctrl's repeat is its key-down once more.
void TForm1::Edit1KeyDownCtrlRepeat()
{
    std::uint16_t Key = VK_CONTROL;
    Edit1KeyDown(Key);
}

// Steps through the fields of the shown entry; stepping restarts at the
// first field whenever the panel shows another text than last time.
void TForm1::Edit1KeyDownCtrl()
{
    const std::vector<std::string> fields = SplitCommaText(FPanel2Caption);
    if (FPanel2Caption != FFieldSource) {
        FFieldIndex = 0;
        FFieldSource = FPanel2Caption;
    } else if (++FFieldIndex > static_cast<std::int32_t>(fields.size()) - 1) {
        FFieldIndex = 0;
    }
    if (fields.empty()) return;  // a caption of blanks only has no field: nothing to show
    Edit1->SetText(ToWidgetText(fields[static_cast<std::size_t>(FFieldIndex)], FieldNotForEditBox));
    Edit1->selectAll();
    SetClipboardText(Edit1->text());
}

// Registers the typed text as the new top entry; a text already in the list
// is registered again.
void TForm1::Edit1KeyDownPageUp()
{
    if (!FEntries) {
        ShowRefusal(Edit1, QString::fromUtf8(NoListRefusal));
        return;
    }
    const std::string text = ToListText(Edit1->text());
    Edit1->Clear();  // runs Edit1Change, which empties Panel2
    FEntries->Insert(0, text);
    FChanged = "1";
    SetPanel2Caption(text);
}

// Takes the top entry (the one Panel2 shows) back into the edit box. The
// entry is converted first, so that an entry that cannot be shown exactly
// stays in the list.
void TForm1::Edit1KeyDownPageDown()
{
    if (!FEntries) return;
    const QString text = ToWidgetText(FEntries->View(0), EntryNotForEditBox);
    Edit1->Clear();
    Edit1->SetText(text);
    Edit1->selectAll();
    Edit1->SetModified(true);  // the next Enter is a new search
    SetPanel2Caption({});
    FEntries->Delete(0);
    FChanged = "1";
}

void TForm1::Panel2DblClick()
{
    if (!FPanel2Caption.empty()) Edit1KeyDownPageDown();
}

// A romaji search on its way is for the text it was asked for only.
void TForm1::Edit1Change()
{
    FRomajiWaiting.reset();
    if (Edit1->text().isEmpty()) SetPanel2Caption({});
}

// Esc closes the window; Enter searches. The whole text stays selected after
// a search, so that an Enter right after it steps on to the next match,
// while typing or a click into the text makes the next Enter a new search.
// With romaji search on, an expression not yet at hand is asked for and the
// search made when it arrives; an Enter on the same text meanwhile would
// repeat a search not yet made, and waits with it.
void TForm1::Edit1KeyPress(char16_t& Key)
{
    if (Key == ChEscape) close();
    if (Key != ChEnter) return;
    Key = 0;  // every Enter, set first so that not even a failed search lets it through
    if (Edit1->text().isEmpty() || !FEntries) return;
    const std::string text = ToListText(Edit1->text());
    if (RomajiSearch() && FRomajiWaiting == text) return;
    if (!Edit1->hasSelectedText()) Edit1->SetModified(true);
    if (Edit1->Modified()) {
        FSearchIndex = 0;
        Edit1->SetModified(false);
    } else if (FSearchIndex < std::numeric_limits<std::int32_t>::max()) {
        ++FSearchIndex;
    }
    Edit1->selectAll();
    if (RomajiSearch() && !HaveRomajiPattern(text)) {
        AwaitRomaji(text);
        return;
    }
    ShowLookup(text);
}

// The search for Text from FSearchIndex on: the entry found goes to the
// panel, the clipboard and the top of the list.
void TForm1::ShowLookup(const std::string& Text)
{
    std::string Found;
    LookupEntry(*FEntries, Text, Found, FSearchIndex);
    if (!Found.empty()) {
        FChanged = "1";
        SetPanel2Caption({});
        SetPanel2Caption(Found);
        SetClipboardText(ToWidgetText(Found, EntryNotForClipboard));
    }
}

// Finds the first entry at or after StartIndex that the checked search
// finds and moves it to the top; Found is empty when there is none. Only
// whether an entry matches counts, not where.
void TForm1::LookupEntry(TLightStrings& List, const std::string& Text, std::string& Found,
                         std::int32_t StartIndex)
{
    Found.clear();
    std::optional<TEntryHit> hit;
    if (RomajiSearch() || FuzzySearch()) {
        // The list keeps the bytes after each entry that MatchEntry reads.
        static_assert(TLightStrings::ReadPadding >= TAWKStr::EntryPadding);
        AssignPattern(Text);
        hit = FindEntry(
            List,
            [this](std::string_view Entry, std::int32_t& MatchPos, std::int32_t& MatchLen) {
                return AWKStr1->MatchEntry(Entry, MatchPos, MatchLen) != 0;
            },
            StartIndex);
    } else {
        hit = FindEntry(List, Text, StartIndex);
    }
    if (hit) {
        Found = List.Get(hit->Index);
        List.Move(hit->Index, 0);  // the others keep their order
    }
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

// The pattern of a fuzzy or romaji lookup: Text itself, or libmigemo's
// expression for it (at hand: HaveRomajiPattern came first) when Text is a
// romaji query; its literal characters are widened to their equivalent
// spellings while K2 is checked. The dictionary flag is written before the
// assignment, so that a pattern that the engine refuses raises, with its
// position in the widened text, before any entry is examined.
void TForm1::AssignPattern(const std::string& Text)
{
    const std::string& pattern = RomajiSearch() ? FRomajiPattern->second : Text;
    AWKStr1->SetUseFuzzyCharDic(FuzzySearch());
    AWKStr1->SetRegExp(pattern);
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
void TForm1::AwaitRomaji(const std::string& Text)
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
    FRomajiWaiting = Text;  // the answer is queued behind this handler
}

// The search Enter asked for, unless it is no longer wanted: the text
// changed, the item was unchecked or the window closed meanwhile.
void TForm1::RomajiArrived(const std::string& Text, const std::string& Pattern,
                           std::exception_ptr Fault)
{
    if (FRomajiWaiting != Text) return;
    FRomajiWaiting.reset();
    if (FDestroyed || !FEntries || !RomajiSearch()) return;
    Guard([&] {
        if (Fault)
            RomajiFault([&]() -> int { std::rethrow_exception(Fault); });
        else
            FRomajiPattern.emplace(Text, Pattern);
        ShowLookup(Text);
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
void TForm1::K1Click()
{
    const bool W = !K1->isChecked();
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, W);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, W);
    K1->setChecked(W);
}

void TForm1::K2Click()
{
    K2->setChecked(!K2->isChecked());
}

// Checking romaji search starts opening its dictionary on a thread of its
// own, so that the first lookup finds it open.
void TForm1::K4Click()
{
    K4->setChecked(!K4->isChecked());
    if (K4->isChecked()) FRomaji->Prepare();
}

void TForm1::K3Click()
{
    if (K3->isChecked()) {
        K3->setChecked(false);
        Timer1->stop();
        setWindowTitle(QString::fromUtf8(Caption));
    } else {
        K3->setChecked(true);
        Timer1->start();
    }
}

// Shows the clipboard's text in the caption when it differs from the text
// last shown. A clipboard without text, or whose owner does not answer in
// time or does not send its text in time, reads as the empty text: the
// caption then says nothing rather than show the clipboard before. A text
// longer than the caption shows is read as far as it shows it.
// FClipMonitor says when a tick reads (once per change, an owner that did
// not answer again later), and the probe's read keeps any owner from
// holding the window longer than its time limit.
void TForm1::Timer1Timer()
{
    if (!FClipMonitor.ReadDue()) return;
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

void TForm1::SetPanel2Caption(const std::string& caption)
{
    FPanel2Caption = caption;
    const QString text = ToDisplayText(caption);
    Panel2->setText(text);
    Panel2->setAccessibleName(text.isEmpty()
                                  ? QString::fromUtf8(Panel2Name)
                                  : QString::fromUtf8(Panel2Name) + QLatin1Char(' ') + text);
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
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Panel1->setGeometry(0, 0, Panel1Width, height());
    Panel2->setGeometry(Panel1Width, 0, std::max(0, width() - Panel1Width), height());
    FollowFrameMargins();
}
