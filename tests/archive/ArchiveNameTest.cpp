// An archive's name: which store it names, and how messages show it without its password.
#include "ScratchFolder.h"
#include "archive/OpenArchive.h"

#include <gtest/gtest.h>

namespace velkor::test {
namespace {

struct NameCase {
    const char* title;
    std::string name;
    bool server;
    std::string shown;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.title;
}

class ArchiveName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ArchiveName, TellsTheStoreAndHidesThePassword) {
    const NameCase& c = GetParam();
    EXPECT_EQ(IsServerArchiveName(c.name), c.server);
    EXPECT_EQ(ArchiveDisplayName(c.name), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveName,
    ::testing::Values(
        NameCase{"file", "/home/op/archive.sqlite", false, "/home/op/archive.sqlite"},
        NameCase{"relative file with colon and at", "team:pw@x.sqlite", false, "team:pw@x.sqlite"},
        NameCase{"file named like a scheme", "postgresql:/x", false, "postgresql:/x"},
        NameCase{"user without password", "postgresql://op@db.example/velkor", true,
                 "postgresql://op@db.example/velkor"},
        NameCase{"user and password", "postgresql://op:s3cret@db.example:5433/velkor", true,
                 "postgresql://op:***@db.example:5433/velkor"},
        NameCase{"short scheme", "postgres://op:s3cret@db/velkor", true, "postgres://op:***@db/velkor"},
        NameCase{"at sign in the password", "postgresql://op:a@b@db/velkor", true,
                 "postgresql://op:***@db/velkor"},
        NameCase{"empty password", "postgresql://op:@db/velkor", true, "postgresql://op:***@db/velkor"},
        NameCase{"no host, socket folder", "postgresql:///velkor?host=/run/postgresql", true,
                 "postgresql:///velkor?host=/run/postgresql"},
        NameCase{"password parameter", "postgresql:///velkor?host=/tmp&password=s3cret&sslmode=require", true,
                 "postgresql:///velkor?host=/tmp&password=***&sslmode=require"},
        NameCase{"password parameter first and last", "postgresql://db/v?password=a&user=op&password=b", true,
                 "postgresql://db/v?password=***&user=op&password=***"},
        NameCase{"both places", "postgresql://op:pw@db/v?password=pw#x", true,
                 "postgresql://op:***@db/v?password=***#x"},
        NameCase{"at sign only in the query", "postgresql://db/v?user=op@team", true,
                 "postgresql://db/v?user=op@team"},
        NameCase{"several hosts", "postgresql://op:pw@db1:5432,db2:5432/v", true,
                 "postgresql://op:***@db1:5432,db2:5432/v"}));

// A file's path opens the SQLite archive; a server's URI is told apart, and what is said of it
// never holds the password.
TEST(OpenArchive, ChoosesTheStoreByTheName) {
    ScratchFolder folder;
    const std::string path = folder / "a.sqlite";
    auto file = OpenArchive(path, {true});
    ASSERT_TRUE(file) << file.Error().Message();
    EXPECT_EQ((*file)->Location(), path);
    auto reading = OpenArchive(path);
    ASSERT_TRUE(reading) << reading.Error().Message();

    auto missing = OpenArchive(folder / "missing.sqlite");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Error().Message(),
              folder / "missing.sqlite" + ": no archive here yet; import a recording first");
}

} // namespace
} // namespace velkor::test
