// The messages of file faults: the file's path and the reason, in Japanese
// for the reasons users meet most, in the system's text for the rest.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/exception.h"

namespace {

struct ReasonCase {
    int errorCode;
    const char* message;
};

const ReasonCase ReasonCases[] = {
    {ENOENT, "「/u/q_data.txt」が見つかりません"},
    {EACCES, "「/u/q_data.txt」へのアクセスが拒否されました"},
    {EPERM, "「/u/q_data.txt」へのアクセスが拒否されました"},
    {EISDIR, "「/u/q_data.txt」はファイルではなくフォルダーです"},
    {ENOSPC, "ディスクに空きがないため、「/u/q_data.txt」に書き込めません"},
    {EROFS, "「/u/q_data.txt」は読み取り専用のファイルシステムにあるため、書き込めません"},
    {EIO, "「/u/q_data.txt」の読み書き中に入出力エラーが起きました"},
};

TEST(InOutErrorMessage, CommonReasonsInJapaneseWithThePath)
{
    for (const ReasonCase& c : ReasonCases) {
        const EInOutError e("/u/q_data.txt", c.errorCode);
        EXPECT_EQ(e.Message(), c.message) << "errno " << c.errorCode;
        EXPECT_EQ(e.ErrorCode(), c.errorCode);
    }
}

TEST(InOutErrorMessage, OtherReasonsInTheSystemsText)
{
    const EInOutError e("/u/q_data.txt", ELOOP);
    EXPECT_EQ(e.Message(), std::string("「/u/q_data.txt」: ") + std::strerror(ELOOP));
    const EInOutError own("/u/q_data.txt", "書き込めませんでした");
    EXPECT_EQ(own.Message(), "「/u/q_data.txt」: 書き込めませんでした");
    EXPECT_EQ(own.ErrorCode(), 0);
}

}  // namespace
