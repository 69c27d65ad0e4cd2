// The romaji benchmarks' shared pieces: one expander over the dictionary
// the window would use (opened once, a tenth of a second), and a libmigemo
// session of its own over the same dictionary for expansions without the
// expander's memo. Used only in bench/.
#pragma once

#include "romaji/migemo_session.h"
#include "romaji/romaji_expander.h"

inline TRomajiExpander& Expander()
{
    static TRomajiExpander expander;
    return expander;
}

inline TMigemoSession& Session()
{
    static TMigemoSession session(Expander().DictionaryPath());
    return session;
}
