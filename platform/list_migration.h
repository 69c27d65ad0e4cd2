// Moves the list that an earlier version kept elsewhere (beside a per-user
// installed executable, or beside the build folder's executable) into the
// data folder, so that nothing is lost when that place goes.
//
// Takes: the earlier folders (from the install marker), the data folder
// (already checked) and its owner.
// Hands on: Japanese notes (UTF-8) of what was moved, or could not be.
// Invariants:
//  - Only a non-empty regular "q_data.txt" of the data folder's owner is
//    moved; an earlier folder that is the data folder itself is left alone.
//  - Never overwrites a list: into a data folder without a list (or with an
//    empty one) the earlier list becomes "q_data.txt"; beside a non-empty
//    list it is kept as "q_data.earlier-YYYYMMDD-HHMMSS.txt", and the note
//    says so.
//  - The earlier file is removed only after its copy is whole on disk
//    (across file systems it is copied, flushed and then removed); on any
//    failure it stays where it was.
//  - "q_card.ini" comes along when the data folder has none.
// Tests: tests/platform/test_data_folder.cpp, tests/desktop/test_install.sh.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

std::vector<std::string> MoveEarlierLists(const std::vector<std::string>& earlier,
                                          const std::string& folder, uid_t owner);
