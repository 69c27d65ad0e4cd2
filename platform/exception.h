// Exceptions of the whole system.
//
// Every fault is an exception, never an error code. `Exception` carries a
// message for people in UTF-8 (the display's encoding), in Japanese, the
// program's language; `EInOutError` is the fault of a file operation and
// names the file and the reason.
// Nothing in the system catches an exception for good: guarded blocks free
// what they made, restore a defined state and raise the same exception again.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A file fault. The message names the file and the reason, in Japanese for
// the common reasons (no such file, permission denied, is a directory, no
// space left, read-only file system, input/output error), for example
// "ディスクに空きがないため、「/home/u/q_data.txt」に書き込めません", and with the
// system's own text for the rest. The second form takes a reason of the
// caller's (in Japanese). `ErrorCode` is the errno value (0 when the fault
// has no system error, e.g. a short write).
class EInOutError : public Exception {
public:
    EInOutError(const std::string& fileName, int errorCode);
    EInOutError(const std::string& fileName, const std::string& what);
    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};
