// A save killed at a random moment leaves the data file with either its old
// or its new content, never a mix or a truncation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "entries/light_strings.h"
#include "platform/text_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string MakeText(char tag, int entries)
{
    std::string text;
    for (int i = 0; i < entries; ++i)
        text += std::string(1, tag) + " entry " + std::to_string(i) + " with some more bytes\r\n";
    return text;
}

TEST(SaveCrash, AKilledSaveLeavesTheOldOrTheNewFile)
{
    const TempDir temp;
    const fs::path& dir = temp.Path();
    const std::string path = temp.File("q_data.txt");
    const std::string a = MakeText('a', 150000), b = MakeText('b', 160000);
    WriteWholeFile(path, a);

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two contents in turn until it is killed.
            TLightStrings la, lb;
            la.SetText(a);
            lb.SetText(b);
            for (int i = 0;; ++i) (i % 2 ? la : lb).SaveToFile(path);
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";
        const std::string now = ReadWholeFile(path);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        (now == a ? sawA : sawB)++;
        // A killed writer may leave its temporary file; it is never the data.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != path) fs::remove(e.path());
    }
    EXPECT_EQ(sawA + sawB, 12);
}

}  // namespace
