#include "platform/exception.h"

#include <cerrno>
#include <cstring>

namespace {

// The file's name as the messages quote it.
std::string Quoted(const std::string& fileName)
{
    return "「" + fileName + "」";
}

// The reasons a user meets most, in the program's language; any other
// reason in the system's own text (which follows the user's locale).
std::string Reason(const std::string& fileName, int errorCode)
{
    const std::string file = Quoted(fileName);
    switch (errorCode) {
        case ENOENT:
            return file + "が見つかりません";
        case EACCES:
        case EPERM:
            return file + "へのアクセスが拒否されました";
        case EISDIR:
            return file + "はファイルではなくフォルダーです";
        case ENOSPC:
            return "ディスクに空きがないため、" + file + "に書き込めません";
        case EROFS:
            return file + "は読み取り専用のファイルシステムにあるため、書き込めません";
        case EIO:
            return file + "の読み書き中に入出力エラーが起きました";
        default:
            return file + ": " + std::strerror(errorCode);
    }
}

}  // namespace

EInOutError::EInOutError(const std::string& fileName, int errorCode)
    : Exception(Reason(fileName, errorCode)), FErrorCode(errorCode)
{
}

EInOutError::EInOutError(const std::string& fileName, const std::string& what)
    : Exception(Quoted(fileName) + ": " + what), FErrorCode(0)
{
}
