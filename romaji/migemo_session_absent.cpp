// Built without libmigemo-dev: no session can be had, and every attempt
// says how to build one in.
#include "romaji/messages.h"
#include "romaji/migemo_session.h"
#include "romaji/romaji_expander.h"

std::string TMigemoSession::LibraryUnavailable()
{
    return RJ_MsgNotBuilt;
}

TMigemoSession::TMigemoSession(const std::string&)
{
    throw ERomajiUnavailable(RJ_MsgNotBuilt);
}

TMigemoSession::~TMigemoSession() = default;

std::string TMigemoSession::Query(const std::string&)
{
    throw ERomajiUnavailable(RJ_MsgNotBuilt);
}
