// The language of the texts a program prints for the shell (its help).
//
// Takes: the environment's locale variables.
// Hands on: whether the user reads Japanese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides, as it does for
// the messages of the system's own programs, and it is Japanese when it
// begins with "ja" (ja_JP.UTF-8, ja_JP.eucJP, ja). Anything else, none of
// them set included, is English.
// Tests: tests/tools/test_re_match.cpp and tests/app/test_list_command.cpp
// (the help of both programs in both languages).
#pragma once

bool JapaneseLocale() noexcept;
