#include "platform/exception.h"

#include <cstring>

EInOutError::EInOutError(const std::string& fileName, int errorCode)
    : Exception(fileName + ": " + std::strerror(errorCode)), FErrorCode(errorCode)
{
}

EInOutError::EInOutError(const std::string& fileName, const std::string& what)
    : Exception(fileName + ": " + what), FErrorCode(0)
{
}
