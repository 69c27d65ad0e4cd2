// The platform layer's fixed texts for people, exactly as they are to be seen
// (UTF-8), each once: file errors, refusals of a data folder or of a file
// that is not the user's own, and the notes of a moved list.
//
// Takes:    nothing; constants read by the platform's units (and by the
//           layers above, where they say the same thing).
// Hands on: whole messages, and the fixed pieces of those composed at run
//           time. A piece is named for where it stands: ...Head before a
//           name or a number, the plain name after it, ...Tail at the end.
//           Names in messages are quoted 「thus」 by the unit that writes them.
// Invariant: every fixed Japanese text of platform/ is here and nowhere else.
// Tests:    tests/platform/test_exception.cpp compares the file errors
//           whole; test_text_file.cpp and test_data_folder.cpp look for the
//           words that say what was refused.
#pragma once

// Text that code page 932 cannot hold (EConvertError).
inline constexpr const char* PF_MsgNotCp932Bytes =
    "コードページ932の文字でないバイトが含まれています";
inline constexpr const char* PF_MsgNotCp932Chars = "コードページ932で表せない文字が含まれています";

// A file error's reason, after the quoted name (EInOutError).
inline constexpr const char* PF_MsgNotFound = "が見つかりません";
inline constexpr const char* PF_MsgAccessDenied = "へのアクセスが拒否されました";
inline constexpr const char* PF_MsgIsFolder = "はファイルではなくフォルダーです";
inline constexpr const char* PF_MsgDiskFullHead = "ディスクに空きがないため、";
inline constexpr const char* PF_MsgDiskFull = "に書き込めません";
inline constexpr const char* PF_MsgReadOnlyFs =
    "は読み取り専用のファイルシステムにあるため、書き込めません";
inline constexpr const char* PF_MsgIoError = "の読み書き中に入出力エラーが起きました";
inline constexpr const char* PF_MsgNotWritten = "書き込めませんでした";

// What is read whole, and its bound in bytes.
inline constexpr const char* PF_MsgStandardInput = "標準入力";
inline constexpr const char* PF_MsgInputTooLargeHead = "入力が大きすぎます（上限は ";
inline constexpr const char* PF_MsgInputTooLarge = " バイトです）。この入力は読み込みません。";
inline constexpr const char* PF_MsgFileTooLargeHead = "ファイルが大きすぎます（上限は ";
inline constexpr const char* PF_MsgFileTooLarge = " バイトです）。このファイルは読み込みません。";

// A file that is not a regular one: its kind, then what is not done with it.
inline constexpr const char* PF_MsgKindFolder = "フォルダー";
inline constexpr const char* PF_MsgKindFifo = "名前付きパイプ（FIFO）";
inline constexpr const char* PF_MsgKindDevice = "デバイス";
inline constexpr const char* PF_MsgKindSocket = "ソケット";
inline constexpr const char* PF_MsgKindSpecial = "特殊なファイル";
inline constexpr const char* PF_MsgNotRegularHead = "通常のファイルではありません（";
inline constexpr const char* PF_MsgNotRegular = "）。";  // then the action
inline constexpr const char* PF_MsgNoReadNoReplace =
    "このファイルは読み込まず、置き換えもしません。";
inline constexpr const char* PF_MsgNoReplace = "このファイルを置き換えません。";
inline constexpr const char* PF_MsgPlantedLink =
    "は、だれでも書き込めるフォルダーにある別のユーザーのシンボリックリンクです。"
    "仕掛けられたリンクかもしれないため、たどりません";

// A side file that could not be named.
inline constexpr const char* PF_MsgNoSideFileHead =
    "別のプログラムが書き換えたファイルの代わりに保存する別のファイルを作れませんでした。";
inline constexpr const char* PF_MsgNoSideFile =
    " のような名前がこのフォルダーですべて使われています";

// The data folder, and a file linked from it.
inline constexpr const char* PF_MsgNoDataFolder =
    "HOME と XDG_DATA_HOME のどちらも絶対パスでないため、データフォルダーが決まりません。"
    "HOME を自分のホームフォルダーにしてから起動してください。";
inline constexpr const char* PF_MsgDataFolder = "データフォルダー";  // before its quoted name
inline constexpr const char* PF_MsgFolderLinkHead = "（シンボリックリンク。その先の";
inline constexpr const char* PF_MsgUserHead = "はユーザー ";  // then the user's name
inline constexpr const char* PF_MsgOwnedBy = "がユーザー ";   // then the user's name
inline constexpr const char* PF_MsgOwnedByTail = " のものなので";
inline constexpr const char* PF_MsgOthersWrite = "にはほかのユーザーも書き込めるので";
inline constexpr const char* PF_MsgLinkRefusalHead = "はシンボリックリンクで、その先の";
inline constexpr const char* PF_MsgLinkRefusalRm = "使いません。リンクを消して（rm ";
inline constexpr const char* PF_MsgLinkRefusalTail =
    "）、必要なら元のファイルをその名前でコピーしてから起動してください。";
inline constexpr const char* PF_MsgAgain = "、q_card をもう一度起動してください。";
inline constexpr const char* PF_MsgForeignLink =
    " が作ったシンボリックリンクなので使いません。リンクを消して（rm ";
inline constexpr const char* PF_MsgCloseParen = "）";
inline constexpr const char* PF_MsgNotFolderHead = "はフォルダーではありません（";
inline constexpr const char* PF_MsgNotFolder = "）。別の名前に移して";
inline constexpr const char* PF_MsgForeignFolder =
    " のものなので使いません。ほかの人がロックを握ったり、一覧を読み書きしたり"
    "できるからです。中身を確かめてから別の名前に移すか、持ち主を自分に変えて（sudo chown -R ";
inline constexpr const char* PF_MsgOpenAncestorHead = "の上のフォルダー";
inline constexpr const char* PF_MsgOpenAncestor =
    "はだれでも書き込めて、スティッキービットもないので、ほかのユーザーがデータ"
    "フォルダーを差し替えられます。chmod o-w ";
inline constexpr const char* PF_MsgOpenAncestorTail =
    " とするか、XDG_DATA_HOME を自分だけのフォルダーにして";
inline constexpr const char* PF_MsgWritableHead = "はほかのユーザーも書き込める設定（";
inline constexpr const char* PF_MsgNarrowed = "だったので、自分だけが使える 0700 にしました。";
inline constexpr const char* PF_MsgNotNarrowedHead = "で、q_card には変えられません（";
inline constexpr const char* PF_MsgNotNarrowed = "）。chmod 700 ";
inline constexpr const char* PF_MsgNotNarrowedTail = " で自分だけのものにして";

// A list moved into the data folder.
inline constexpr const char* PF_MsgEarlierList = "以前の一覧";         // before its quoted name
inline constexpr const char* PF_MsgIntoFolder = "をデータフォルダー";  // then its quoted name
inline constexpr const char* PF_MsgNotMovedHead = "に移せませんでした（";
inline constexpr const char* PF_MsgNotMoved = "）。元の場所に残してあります。";
inline constexpr const char* PF_MsgMoved = "に移しました。";
inline constexpr const char* PF_MsgBothKeptHead =
    "データフォルダーにはすでに一覧があるので、以前の一覧";
inline constexpr const char* PF_MsgBothKeptAs = "は";
inline constexpr const char* PF_MsgBothKept = "として移し、両方を残しました。q_card --import '";
inline constexpr const char* PF_MsgBothKeptTail =
    "' --cp932 で取り込むなどして、一つにまとめてください。";
