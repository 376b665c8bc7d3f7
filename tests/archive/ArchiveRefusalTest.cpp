// What an archive that must be left alone says, from a file and from a database alike: one
// that holds another program's tables and no archive, one of a newer schema, and an empty one
// that is only to be read. Nothing is written to any of them.
#include "ArchiveBackend.h"
#include "ArchiveTestSupport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <filesystem>

namespace velkor::test {
namespace {

class ArchiveRefusal : public BackendTest {
protected:
    // The tables the archive holds, by name, as the store lists them.
    std::string Tables(const std::string& archive) {
        std::string names;
        if (GetParam() == Backend::Sqlite) {
            if (!std::filesystem::exists(archive))
                return names;
            SQLite::Database db(archive, SQLite::OPEN_READONLY);
            SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (tables.executeStep())
                names += tables.getColumn(0).getString() + " ";
            return names;
        }
        const std::size_t start = archive.find("@/") + 2;
        for (const std::string& name :
             server_->Sql(archive.substr(start, archive.find('?') - start),
                          "SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename"))
            names += name + " ";
        return names;
    }
};

VELKOR_ON_BOTH_BACKENDS(ArchiveRefusal);

TEST_P(ArchiveRefusal, OtherProgramsTablesAreLeftAlone) {
    const std::string name = NewArchive();
    RunSql(name, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')");
    const std::string before = Tables(name);
    const std::string why =
        GetParam() == Backend::Sqlite
            ? "is an SQLite database of some other program, not a telemetry archive; left as it is"
            : "holds tables of some other program and no telemetry archive; left as it is";
    for (const bool writable : {false, true}) {
        const auto opened = OpenArchive(name, {writable});
        ASSERT_FALSE(opened) << (writable ? "writing" : "reading");
        EXPECT_EQ(opened.Error().Message(), ArchiveDisplayName(name) + ": " + why);
    }
    EXPECT_EQ(Tables(name), before) << "nothing made beside them";
}

TEST_P(ArchiveRefusal, NewerSchemaIsLeftAlone) {
    const std::string name = NewArchive();
    OpenWritableArchive(name);
    RunSql(name, GetParam() == Backend::Sqlite ? "PRAGMA user_version = 7"
                                               : "UPDATE velkor24_archive SET version = 7");
    for (const bool writable : {false, true}) {
        const auto opened = OpenArchive(name, {writable});
        ASSERT_FALSE(opened) << (writable ? "writing" : "reading");
        EXPECT_EQ(opened.Error().Message(),
                  name +
                      ": was written by a newer version of the program (archive schema 7, this one knows up "
                      "to " +
                      std::to_string(CurrentVersion()) + "); left as it is");
    }
}

TEST_P(ArchiveRefusal, NothingToReadYetSaysSo) {
    const std::string name = NewArchive();
    const auto opened = OpenArchive(name);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Error().Message(),
              name + (GetParam() == Backend::Sqlite ? ": no archive here yet; import a recording first"
                                                    : ": holds no archive yet; import a recording first"));
    EXPECT_EQ(Tables(name), "") << "a reader makes nothing";
}

// The first writer makes the archive; a second one opens it as it is.
TEST_P(ArchiveRefusal, FirstWriterMakesTheArchive) {
    const std::string name = NewArchive();
    auto first = OpenWritableArchive(name);
    EXPECT_EQ(InfoOf(*first).schemaVersion, CurrentVersion());
    auto second = OpenWritableArchive(name);
    EXPECT_EQ(InfoOf(*second).receptions, 0);
    auto reader = OpenArchive(name);
    ASSERT_TRUE(reader) << reader.Error().Message();
}

} // namespace
} // namespace velkor::test
