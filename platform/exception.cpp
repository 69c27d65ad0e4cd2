#include "platform/exception.h"

#include <cerrno>
#include <cstring>

#include "platform/messages.h"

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
            return file + PF_MsgNotFound;
        case EACCES:
        case EPERM:
            return file + PF_MsgAccessDenied;
        case EISDIR:
            return file + PF_MsgIsFolder;
        case ENOSPC:
            return PF_MsgDiskFullHead + file + PF_MsgDiskFull;
        case EROFS:
            return file + PF_MsgReadOnlyFs;
        case EIO:
            return file + PF_MsgIoError;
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
