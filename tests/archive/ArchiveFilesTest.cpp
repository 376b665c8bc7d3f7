// Archive files that must be left alone, and archives that cannot be written now: each gives
// a message saying what is wrong, and the file keeps every byte it had.
#include "ArchiveTestSupport.h"
#include "archive/ArchivePath.h"

#include <SQLiteCpp/Database.h>

#include <functional>
#include <unistd.h>

namespace velkor::test {
namespace {

// A fresh archive holding the first sample.
std::string SampleArchive(const ScratchFolder& folder) {
    // Each call writes to the same name in the folder, so it gives one archive per folder.
    const std::string path = folder / "archive.sqlite";
    // The archive opened here is a temporary that closes at the end of this line, before the path
    // is handed on.
    Import(*OpenWritable(path), Samples("velkor24-2026-03-14-pass1.kss"));
    return path;
}

void RunSql(const std::string& path, const std::string& sql) {
    // OPEN_CREATE makes the file when it is missing, as the other program's database case needs.
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

// Overwrites the first page's b-tree (past the 100-byte file header) with junk: the schema
// can no longer be read.
void DamageSchemaPage(const std::string& path) {
    // Opening for input and output keeps the file's length and its other bytes.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(100);
    const std::string junk(400, '\x5A');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

struct FileCase {
    std::string title;
    std::function<std::string(const ScratchFolder&)> make; // returns the archive's path
    std::string what;                                      // the message after "PATH: "
};

const FileCase kFileCases[] = {
    {"plain_text",
     [](const ScratchFolder& f) { return f.Write("notes.sqlite", std::string("hello, world\n")); },
     "is not a telemetry archive (not an SQLite database); left as it is"},
    {"other_programs_database",
     [](const ScratchFolder& f) {
         // A real SQLite file with unrelated tables, so only the content tells it apart from an
         // archive.
         RunSql(f / "other.sqlite", "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x')");
         return f / "other.sqlite";
     },
     "is an SQLite database of some other program, not a telemetry archive; left as it is"},
    {"newer_schema",
     [](const ScratchFolder& f) {
         const std::string path = SampleArchive(f);
         // A version above the 3 this program knows, as the expected message states.
         RunSql(path, "PRAGMA user_version = 7");
         return path;
     },
     "was written by a newer version of the program (archive schema 7, this one knows up to 3); left as it "
     "is"},
    {"damaged",
     [](const ScratchFolder& f) {
         const std::string path = SampleArchive(f);
         DamageSchemaPage(path);
         return path;
     },
     "is damaged (database disk image is malformed); left as it is"},
    {"archive_without_its_tables",
     [](const ScratchFolder& f) {
         const std::string path = SampleArchive(f);
         // Dropping one table leaves a database that still reads as an archive but lacks part of
         // it.
         RunSql(path, "DROP TABLE reception");
         return path;
     },
     "is damaged (an archive without its tables); left as it is"},
};

class ArchiveFiles : public testing::TestWithParam<FileCase> {};

TEST_P(ArchiveFiles, AreRefusedWithAMessageAndKeptAsTheyWere) {
    ScratchFolder folder;
    const std::string path = GetParam().make(folder);
    // The bytes are read before any open, so a write by either mode would show in the final check.
    const std::string before = ReadBytes(path);
    // Both the writable and the read-only open must refuse with the same message.
    for (const bool writable : {true, false}) {
        auto archive = SqliteArchive::Open(path, {writable});
        ASSERT_FALSE(archive) << "writable " << writable;
        EXPECT_EQ(archive.Error().Message(), path + ": " + GetParam().what);
    }
    EXPECT_EQ(ReadBytes(path), before) << "the file was changed";
}

// The titles become test names, so they use underscores instead of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveFiles, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.title; });

TEST(ArchiveFiles, MissingArchiveIsMadeForImportsOnly) {
    ScratchFolder folder;
    const std::string path = folder / "deeper/folder/archive.sqlite";
    // Opening for reading does not create the missing file.
    auto reading = SqliteArchive::Open(path, {false});
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.Error().Message(), path + ": no archive here yet; import a recording first");
    // The writable open creates the missing folders along with the archive, and then the read-only
    // open succeeds.
    EXPECT_TRUE(SqliteArchive::Open(path, {true})) << "made with its folders";
    EXPECT_TRUE(SqliteArchive::Open(path, {false}));
}

TEST(ArchiveFiles, ArchiveOpenedForReadingRefusesWrites) {
    ScratchFolder folder;
    const std::string path = SampleArchive(folder);
    const std::string before = ReadBytes(path);
    auto archive = SqliteArchive::Open(path, {false});
    ASSERT_TRUE(archive);
    const ArchiveResult<ImportReport> report =
        RecordingImporter(**archive).Import(Samples("velkor24-2026-03-14-pass2.kss"));
    ASSERT_FALSE(report);
    EXPECT_EQ(report.Error().Message(), path + ": cannot be written: it is read-only; left as it is");
    EXPECT_EQ(ReadBytes(path), before);
}

// Root may write into a file without write permission, so this case needs another user.
TEST(ArchiveFiles, ReadOnlyFileIsNotOpenedForWriting) {
    // The effective user id 0 is root, for whom the permission bits do not stop writes.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, for whom a file's permission bits do not stop writes";
    ScratchFolder folder;
    const std::string path = SampleArchive(folder);
    // Leaves only the owner's read bit, so the writable open must fail.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    auto archive = SqliteArchive::Open(path, {true});
    ASSERT_FALSE(archive);
    EXPECT_EQ(archive.Error().Message(), path + ": cannot be written (Permission denied); left as it is");
}

// Another program holds the write lock: the import waits the busy timeout, then says so.
TEST(ArchiveFiles, BusyArchiveWaitsThenSaysSo) {
    ScratchFolder folder;
    const std::string path = SampleArchive(folder);
    SQLite::Database other(path, SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock, and other holds it until the end of the test.
    other.exec("BEGIN IMMEDIATE");
    SqliteArchiveOptions options;
    options.writable = true;
    // The short timeout keeps the test fast; the expected message reports it as 0.3 s.
    options.busyTimeout = std::chrono::milliseconds(300);
    auto archive = SqliteArchive::Open(path, options);
    ASSERT_TRUE(archive) << archive.Error().Message();
    const auto started = std::chrono::steady_clock::now();
    const ArchiveResult<ImportReport> report =
        RecordingImporter(**archive).Import(Samples("velkor24-2026-03-14-pass2.kss"));
    ASSERT_FALSE(report);
    // The check accepts a wait of up to 50 ms under the 300 ms timeout.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_EQ(report.Error().Message(),
              path + ": is busy: another program is writing to it (waited 0.3 s); try again later");
    // A reader is never kept waiting by the writer.
    auto reader = SqliteArchive::Open(path, {false});
    ASSERT_TRUE(reader);
    // The reader sees the 90 receptions of the first sample, as SampleArchive left them.
    EXPECT_EQ(InfoOf(**reader).receptions, 90);
}

struct PathCase {
    const char* xdgDataHome;
    const char* home;
    const char* expected; // nullptr: no place
};

TEST(ArchivePath, FollowsTheXdgDataHome) {
    // An absolute XDG_DATA_HOME wins; when it is unset, empty or relative, HOME/.local/share is
    // used; with neither set there is no path.
    const PathCase kCases[] = {
        {"/data", "/home/me", "/data/velkor24/archive.sqlite"},
        {nullptr, "/home/me", "/home/me/.local/share/velkor24/archive.sqlite"},
        {"", "/home/me", "/home/me/.local/share/velkor24/archive.sqlite"},
        {"relative/data", "/home/me", "/home/me/.local/share/velkor24/archive.sqlite"},
        {nullptr, nullptr, nullptr},
    };
    for (const PathCase& c : kCases) {
        const auto path = DefaultArchivePath(c.xdgDataHome, c.home);
        if (c.expected) {
            ASSERT_TRUE(path) << path.Error().Message();
            EXPECT_EQ(*path, c.expected);
        } else {
            ASSERT_FALSE(path);
            EXPECT_EQ(path.Error().Message(),
                      "cannot tell where the archive goes: neither XDG_DATA_HOME nor HOME is "
                      "set; name the archive file");
        }
    }
}

} // namespace
} // namespace velkor::test
