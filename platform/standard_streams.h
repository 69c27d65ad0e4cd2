// The three standard streams a program is started with.
//
// Takes: descriptors 0, 1 and 2 as the parent left them, open or closed.
// Hands on: `ReopenClosedStandardStreams` makes sure all three are open, so
// that no file the program opens later gets one of their numbers (a write
// meant for standard output must never land in a lock file or in the
// toolkit's event descriptor); `ReadStandardInput` the whole of standard
// input up to a limit.
// Invariants: a descriptor that was closed is opened on /dev/null for
// reading only, so that a read there finds the end at once and a write there
// fails (EBADF) as it would have on the closed descriptor: output that
// cannot go anywhere is still a fault that the program reports. An open
// descriptor is never touched.
// Tests: tests/tools/test_re_match.cpp and tests/app/test_list_command.cpp
// (both programs with a closed standard output, and `-` as standard input).
#pragma once

#include <cstdint>
#include <string>

#include "platform/messages.h"

// The name that messages give standard input.
inline constexpr const char* StandardInputName = PF_MsgStandardInput;

// Call first in main, before anything opens a file.
void ReopenClosedStandardStreams() noexcept;

// Standard input read to its end, at most `limit` bytes; raises EInOutError
// (naming 標準入力) on a read fault or for more than `limit` bytes, read no
// further than the limit.
std::string ReadStandardInput(std::uint64_t limit);
