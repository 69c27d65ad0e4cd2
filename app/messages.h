// The window's and the commands' fixed texts for people, exactly as they are
// to be seen (UTF-8), each once: the window's names and menu items, its
// refusals and notes, the message boxes and their buttons, the start hints,
// and what --import and --export say.
//
// Takes:    nothing; constants read by app/.
// Hands on: whole messages, and the fixed pieces of those composed at run
//           time (...Head before a name or a number, the plain name after
//           it, ...Tail at the end; a "%1" is a QString argument). The
//           --help tables stay in command_line.cpp: they are texts already.
// Invariant: every fixed Japanese text of app/ outside the --help tables is
//           here and nowhere else; the "q_card: " prefix of a command's line
//           is added where it is written.
// Tests:    tests/app (test_form_*.cpp for the window, test_list_command.cpp
//           for the commands) and tests/e2e/run_other_user.sh (the lock's
//           refusals) look for these texts.
#pragma once

// The window: its hint, the names a screen reader says, the menu. The result
// panel's name carries the shown entry too: a label has no other text that a
// reader can reach.
inline constexpr const char* QC_MsgHint = "Enter:検索 PageUp:登録 PageDown:削除 Ctrl:選択";
inline constexpr const char* QC_MsgEdit1Name = "検索文字列";
inline constexpr const char* QC_MsgEdit1MoreKeys =
    " Esc:終了 Shift+F10:メニュー";  // after the hint
inline constexpr const char* QC_MsgPanel2Name = "検索結果";
inline constexpr const char* QC_MsgPanel2Description = "ダブルクリック:削除 右クリック:メニュー";
inline constexpr const char* QC_MsgMenuName = "メニュー";
inline constexpr const char* QC_MsgStayOnTop = "最前面表示";
inline constexpr const char* QC_MsgFuzzy = "あいまい検索";
inline constexpr const char* QC_MsgShowClipboard = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示";
inline constexpr const char* QC_MsgRomaji = "ローマ字検索";
inline constexpr const char* QC_MsgCandidates = "候補一覧";  // the menu item and the popup

// What the window refuses or reports. The first three are for an entry or a
// field that holds bytes which are no characters of code page 932 (the list
// keeps them as they are).
inline constexpr const char* QC_MsgEntryNotForClipboard =
    "この項目にはコードページ932の文字でないバイトが含まれているため、クリップボードに入れられませ"
    "ん";
inline constexpr const char* QC_MsgFieldNotForEditBox =
    "このフィールドにはコードページ932の文字でないバイトが含まれているため、編集欄とクリップボード"
    "に入れられません";
inline constexpr const char* QC_MsgEntryNotForEditBox =
    "この項目にはコードページ932の文字でないバイトが含まれているため、編集欄に移せません。項目は一"
    "覧に残してあります";
inline constexpr const char* QC_MsgNoListRefusal = "一覧を読み込めなかったため、登録できません";
inline constexpr const char* QC_MsgOutOfMemory = "メモリが足りません";
inline constexpr const char* QC_MsgUnknownFault = "不明なエラーが起きました";
inline constexpr const char* QC_MsgConflict =
    "データファイルは q_card "
    "の起動後に別のプログラムで書き換えられていたため、上書きしませんでした。\n"
    "書き換えられたファイル: %1\n"
    "このウィンドウの一覧の保存先: %2";

// The edit box.
inline constexpr const char* QC_MsgNotCp932Input =
    "コードページ932で表せない文字を含むため、入力できません";
inline constexpr const char* QC_MsgReplaced = " に置き換えました (一覧にはこの文字で入ります)";

// A save that failed, and its buttons.
inline constexpr const char* QC_MsgSaveFailed = "変更した一覧を保存できませんでした";
inline constexpr const char* QC_MsgSaveFailedChoices =
    "空きを作るなどしてから「再試行」を選ぶと、もう一度保存します。\n"
    "「保存せずに終了」を選ぶと、今回の変更は失われ、ファイルは元のまま残ります。\n"
    "「終了しない」を選ぶと、変更を残したままウィンドウを開いておきます。";
inline constexpr const char* QC_MsgRetry = "再試行(&R)";
inline constexpr const char* QC_MsgCloseWithoutSaving = "保存せずに終了(&D)";
inline constexpr const char* QC_MsgStayOpen = "終了しない(&C)";

// Side files left by earlier saves, and their buttons.
inline constexpr const char* QC_MsgSideFiles =
    "以前の保存で、別のプログラムが書き換えたデータファイルを上書きしないよう、q_card "
    "の一覧を次のファイルに保存しました";
inline constexpr const char* QC_MsgSideFilesChoices =
    "「取り込む」を選ぶと、これらのファイルの項目のうち一覧にないものを一覧の末尾に加えて保存し、"
    "ファイルを削除します。\n"
    "「そのままにする」を選ぶと、一覧もファイルも変えません（次の起動でもまた尋ねます）。";
inline constexpr const char* QC_MsgBringIn = "取り込む(&I)";
inline constexpr const char* QC_MsgLeave = "そのままにする(&L)";

// One window for a folder.
inline constexpr const char* QC_MsgLockUnusable =
    "このフォルダーのロックファイルを使えません。\n%1\n\n"
    "同じ一覧を二つのウィンドウで開くと変更が失われるため、q_card を終了します。";
inline constexpr const char* QC_MsgLockedByImport =
    "q_card --import がこのフォルダーの一覧に取り込んでいるところです。\n"
    "ロックファイル: %1\n\n"
    "取り込みが終わってから起動してください。"
    "同じ一覧を同時に書き換えると変更が失われるため、q_card を終了します。";
inline constexpr const char* QC_MsgLockedSilent =
    "このフォルダーの一覧は別のプロセスがロックしていますが、q_card のウィンドウが応答しません。\n"
    "ロックファイル: %1\n\n"
    "別のユーザーやプログラムがこのファイルをロックしていないか確かめてください。"
    "同じ一覧を二つのウィンドウで開くと変更が失われるため、q_card を終了します。";
inline constexpr const char* QC_MsgNoSocketFolder =
    "ソケット用の自分だけのフォルダーを用意できません。"
    "二つ目の起動はこのウィンドウを前面に出せません。";

// No display to open the window on.
inline constexpr const char* QC_MsgNoDisplay = "ウィンドウを開くディスプレイがありません: ";
inline constexpr const char* QC_MsgNoDisplayReached =
    "ウィンドウを開くディスプレイにつながりません";
inline constexpr const char* QC_MsgVariablesHead = "環境変数 ";
inline constexpr const char* QC_MsgVariablesAlso = " も ";  // between two names
inline constexpr const char* QC_MsgVariablesUnsetOne = " が設定されていません";
inline constexpr const char* QC_MsgVariablesUnsetAll = " も設定されていません";
inline constexpr const char* QC_MsgDisplayAdvice =
    "X11 か Wayland のデスクトップの中で起動してください (一覧の取り込みと書き出し、"
    "--import と --export はディスプレイなしで使えます)。";

// Hints at the start: a data file in another form, a missing font.
inline constexpr const char* QC_MsgLooksUtf8Lf =
    "UTF-8 で書かれ、改行が LF だけのため、全体が一つの項目として読まれ、文字化けして見えます。";
inline constexpr const char* QC_MsgLooksUtf8 =
    "UTF-8 で書かれているため、コードページ932として読むと文字化けして見えます。";
inline constexpr const char* QC_MsgLooksLf =
    "改行が LF だけのため、全体が一つの項目として読まれています。";
inline constexpr const char* QC_MsgDataFileHead = "一覧のファイル ";
inline constexpr const char* QC_MsgDataFileIs = " は、";
inline constexpr const char* QC_MsgDataFileTail =
    "ファイルはそのままにしてあります。\n"
    "q_card の一覧 (コードページ932、改行は CR LF) にするには、q_card "
    "を閉じてから次のコマンドを実行してください:\n\n";
inline constexpr const char* QC_MsgNoJapaneseFont =
    "日本語を表示できるフォントが見つからないため、日本語の文字が四角で表示されます。\n"
    "Debian では、次のコマンドでフォントを入れてから q_card を起動し直してください:\n\n"
    "sudo apt install fonts-ipafont-gothic\n\n"
    // The lines above show as boxes too, without such a font.
    "No font for Japanese text was found: install fonts-ipafont-gothic.";

// --import and --export: faults in the command line.
inline constexpr const char* QC_MsgSeeHelp = "\n詳しくは q_card --help で表示します。";
inline constexpr const char* QC_MsgRejectsNeeded =
    "標準入力やパイプから --skip-bad で取り込むときは、"
    "取り込まない行の書き出し先を --rejects FILE で指定してください。";
inline constexpr const char* QC_MsgRejectsIsInput =
    "--rejects のファイルが取り込むファイルと同じです。";
inline constexpr const char* QC_MsgRejectsIsList =
    "--rejects のファイルが一覧のファイルそのものです。";

// --import and --export: the list and its lock.
inline constexpr const char* QC_MsgListUnreadable = "一覧を読めません: ";
inline constexpr const char* QC_MsgListFolderUnwritable = "一覧のフォルダーに書き込めません: ";
inline constexpr const char* QC_MsgListUnwritable =
    "一覧を書き込めません (元の一覧はそのままです): ";
inline constexpr const char* QC_MsgHeldByWindowHead = "q_card のウィンドウがこの一覧 (";
inline constexpr const char* QC_MsgHeldByWindow =
    ") を開いています。ウィンドウを閉じてから取り込んでください。";
inline constexpr const char* QC_MsgHeldByImportHead = "別の q_card --import がこの一覧 (";
inline constexpr const char* QC_MsgHeldByImport =
    ") に取り込んでいるところです。終わってから取り込んでください。";
inline constexpr const char* QC_MsgHeldByOtherHead = "別のプログラムがこの一覧のロックファイル (";
inline constexpr const char* QC_MsgHeldByOther =
    ") をロックしています。ロックが外れてから取り込んでください。";
inline constexpr const char* QC_MsgListUnchanged = "一覧は変えていません。";

// --import: the lines refused, and what to add to take them.
inline constexpr const char* QC_MsgAtLine = " 行目: ";  // after the line's number
inline constexpr const char* QC_MsgMoreLinesHead = "  ほか ";
inline constexpr const char* QC_MsgMoreLines = " 行\n";
inline constexpr const char* QC_MsgHintCp932 =
    "UTF-8 でないバイトがあります。コードページ932のファイルなら --cp932 を付けてください。\n";
inline constexpr const char* QC_MsgHintConvert =
    "コードページ932では別の文字になる行も、その文字で取り込むには --convert を付けてください。\n";
inline constexpr const char* QC_MsgHintSkipBad =
    "取り込める行だけを取り込むには --skip-bad を付けてください "
    "(残りの行は別のファイルに書き出します)。\n";
inline constexpr const char* QC_MsgInputUnreadable = "取り込むファイルを読めません: ";
inline constexpr const char* QC_MsgRefusedHead = "一覧に入れられない行が ";
inline constexpr const char* QC_MsgRefused = " 行あるため、何も取り込みませんでした:";
inline constexpr const char* QC_MsgSkippedHead = "一覧に入れられない ";
inline constexpr const char* QC_MsgSkippedTo = " 行は取り込まず、入力のままの形で ";
inline constexpr const char* QC_MsgSkipped = " に書きました:";
inline constexpr const char* QC_MsgChangedMeanwhileHead = "取り込みの間に別のプログラムが一覧 (";
inline constexpr const char* QC_MsgChangedMeanwhileTo =
    ") を書き換えたため、一覧はそのままにして、取り込んだ結果を ";
inline constexpr const char* QC_MsgChangedMeanwhile = " に書きました。";
inline constexpr const char* QC_MsgRejectsUnwritable =
    "取り込まない行を書き出せないため、何も取り込みませんでした。\n";
inline constexpr const char* QC_MsgNothingToReplace =
    "取り込める行が一行もないため、一覧は置き換えませんでした:";
inline constexpr const char* QC_MsgReplacedList = " 件の一覧で置き換えました: ";
inline constexpr const char* QC_MsgAppended = " 件を一覧の末尾に加えました (すでに一覧にある ";
inline constexpr const char* QC_MsgAppendedTail = " 行は除きました): ";

// --export.
inline constexpr const char* QC_MsgStandardOutput = "標準出力";
inline constexpr const char* QC_MsgNotWritten = "書き出せません: ";
inline constexpr const char* QC_MsgTargetHead = "書き出し先 ";
inline constexpr const char* QC_MsgTargetIs = " は、";
inline constexpr const char* QC_MsgTargetRefused = "のため、書き出しません。";
inline constexpr const char* QC_MsgTargetIsList = "一覧のファイルそのもの";
inline constexpr const char* QC_MsgTargetIsLock = "q_card のロックファイル";
inline constexpr const char* QC_MsgTargetIsSettings = "q_card の設定ファイル";
inline constexpr const char* QC_MsgTargetIsOwn = "q_card が一覧や設定の保存に使うファイル";
inline constexpr const char* QC_MsgExportRefusedHead = "書き出せない項目が ";
inline constexpr const char* QC_MsgExportRefused = " 件あるため、何も書き出しませんでした:";
inline constexpr const char* QC_MsgExportHintCp932 =
    "コードページ932の文字でないバイトは、--cp932 を付けるとそのまま書き出せます。";
inline constexpr const char* QC_MsgExported = " 件を書き出しました: ";
inline constexpr const char* QC_MsgExportDuringImport =
    "q_card --import "
    "がこの一覧に取り込んでいるところです。書き出した一覧は取り込みの前のものです。\n";
inline constexpr const char* QC_MsgExportDuringWindow =
    "q_card のウィンドウが開いています。ウィンドウでのまだ保存されていない変更は、"
    "書き出した一覧に入っていません。\n";
