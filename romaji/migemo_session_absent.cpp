// Built without libmigemo-dev: no session can be had, and every attempt
// says how to build one in.
#include "romaji/migemo_session.h"
#include "romaji/romaji_expander.h"
#include "romaji/romaji_messages.h"

std::string TMigemoSession::LibraryUnavailable()
{
    return RomajiMessages::NotBuilt;
}

TMigemoSession::TMigemoSession(const std::string&)
{
    throw ERomajiUnavailable(RomajiMessages::NotBuilt);
}

TMigemoSession::~TMigemoSession() = default;

std::string TMigemoSession::Query(const std::string&)
{
    throw ERomajiUnavailable(RomajiMessages::NotBuilt);
}
