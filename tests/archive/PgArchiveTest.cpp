// What only the database archive does, against a PostgreSQL server of the test's own: four
// stations importing at once, an export that is the SQLite archive's byte for byte, passwords
// that never show, a reader with SELECT rights only, and an import killed half way.
#include "ArchiveBackend.h"
#include "ArchiveProgram.h"
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "GeneratedRecordings.h"
#include "ProcessRunner.h"
#include "archive/PgConnection.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velkor::test {
namespace {

const std::vector<std::string> kSampleNames = {
    "velkor24-2026-03-14-pass1.kss", "velkor24-2026-03-14-pass2.kss", "velkor24-2026-03-15-passes1-4.kss"};

ProcessResult RunArchive(const std::vector<std::string>& arguments) {
    return RunProcess(velkor::build::archiveProgram, arguments);
}

ProcessResult ImportSamples(const std::string& archive) {
    std::vector<std::string> arguments{"--archive", archive, "import"};
    for (const std::string& name : kSampleNames)
        arguments.push_back(Samples(name));
    return RunArchive(arguments);
}

// The count of "RECORDING: N new beacons, ..." among an import's lines.
std::size_t NewBeaconsIn(const std::string& output) {
    for (const std::string& line : Lines(output)) {
        const std::size_t end = line.find(" new beacons, ");
        if (end != std::string::npos) {
            const std::size_t start = line.rfind(": ", end) + 2;
            return std::stoul(line.substr(start, end - start));
        }
    }
    return 0;
}

class PgArchive : public testing::Test {
protected:
    void SetUp() override {
        VELKOR_REQUIRE_SERVER(server);
        server_ = server;
    }

    // A fresh database and its URI for the superuser.
    std::string NewArchive() {
        database_ = server_->NewDatabase();
        return server_->Uri(database_);
    }
    std::int64_t Count(const std::string& sql) { return std::stoll(server_->Sql(database_, sql).at(0)); }

    ScratchFolder folder_;
    PgTestServer* server_ = nullptr;
    std::string database_;
};

// The same recordings in both stores export the same bytes: the CSV of each kind, a range of
// chosen channels, the JSON records with their times and receptions. info tells the same.
TEST_F(PgArchive, ExportIsTheSqliteArchivesByteForByte) {
    const std::string file = folder_ / "a.sqlite";
    const std::string database = NewArchive();
    for (const std::string& archive : {file, database}) {
        const ProcessResult imported = ImportSamples(archive);
        ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    }
    const std::vector<std::vector<std::string>> exports = {
        {"export", "--csv"},
        {"export", "--kind", "1", "--csv"},
        {"export", "--from", "2026-03-14 10:05:00", "--to", "2026-03-15 12:00:00", "--channels", "3,16,23",
         "--csv"},
        {"export", "--kind", "0", "--json"},
        {"export", "--kind", "1", "--json"},
    };
    int n = 0;
    for (std::vector<std::string> arguments : exports) {
        std::string written[2];
        for (int store = 0; store < 2; ++store) {
            const std::string output = folder_ / ("out" + std::to_string(++n));
            std::vector<std::string> run{"--archive", store == 0 ? file : database};
            run.insert(run.end(), arguments.begin(), arguments.end());
            run.push_back(output);
            const ProcessResult result = RunArchive(run);
            ASSERT_EQ(result.exitStatus, 0) << result.err;
            written[store] = ReadBytes(output);
        }
        EXPECT_GT(written[0].size(), 1000u) << arguments.back();
        EXPECT_TRUE(written[0] == written[1])
            << "export " << arguments[1] << " " << arguments.back() << " differs";
    }
    const std::vector<std::string> fromFile = Lines(RunArchive({"--archive", file, "info"}).out);
    const std::vector<std::string> fromDatabase = Lines(RunArchive({"--archive", database, "info"}).out);
    ASSERT_EQ(fromFile.size(), fromDatabase.size());
    EXPECT_EQ(fromDatabase[0], "archive: " + database);
    for (std::size_t line = 1; line < fromFile.size(); ++line) {
        if (fromFile[line].rfind("schema version: ", 0) == 0) { // each store numbers its own
            EXPECT_EQ(fromDatabase[line], "schema version: " + std::to_string(PgSchema::kVersion));
        } else if (line == 2) {
            EXPECT_EQ(fromFile[line].rfind("file size: ", 0), 0u) << fromFile[line];
            EXPECT_EQ(fromDatabase[line].rfind("database size: ", 0), 0u) << fromDatabase[line];
        } else {
            EXPECT_EQ(fromDatabase[line], fromFile[line]);
        }
    }
}

// Four stations heard the same passes, each beacon first by a different one, and import at
// the same moment, each several batches. Every beacon is stored once with four receptions at
// its earliest time, the new beacons the four report add up to the beacons, and the charts
// read through the buckets are the ones every beacon gives.
TEST_F(PgArchive, FourStationsImportingAtOnceStoreEachBeaconOnce) {
    constexpr int kKind0 = 40000, kKind1 = 15000, kStations = 4;
    const Bytes heard = Generated(21, kKind0, kKind1, 60);
    std::vector<std::string> recordings;
    for (int station = 0; station < kStations; ++station) {
        recordings.push_back(folder_.Write("station" + std::to_string(station) + ".kss",
                                           EditTimestamps(heard, [station](int index, std::int64_t t) {
                                               return UtcDateTimeText(t +
                                                                      10 * ((index + station) % kStations));
                                           })));
    }
    const std::string database = NewArchive();
    ASSERT_EQ(RunArchive({"--archive", database, "info"}).exitStatus, 1) << "no archive before the imports";
    std::vector<pid_t> importers;
    for (int station = 0; station < kStations; ++station)
        importers.push_back(StartArchiveProgram({"--archive", database, "import", recordings[station]},
                                                folder_ / ("import" + std::to_string(station) + ".out")));
    std::size_t newBeacons = 0;
    for (int station = 0; station < kStations; ++station) {
        EXPECT_EQ(WaitForProgram(importers[station]), 0)
            << folder_.Read("import" + std::to_string(station) + ".out");
        newBeacons += NewBeaconsIn(folder_.Read("import" + std::to_string(station) + ".out"));
    }
    EXPECT_EQ(newBeacons, std::size_t{kKind0 + kKind1});
    EXPECT_EQ(Count("SELECT count(*) FROM beacon WHERE kind = 0"), kKind0);
    EXPECT_EQ(Count("SELECT count(*) FROM beacon WHERE kind = 1"), kKind1);
    EXPECT_EQ(
        Count("SELECT count(*) FROM (SELECT beacon FROM reception GROUP BY beacon HAVING count(*) <> 4) "
              "AS b"),
        0);
    EXPECT_EQ(Count("SELECT count(*) FROM reception"), kStations * (kKind0 + kKind1));

    // The one station's view of the same beacons with their earliest times, in a file.
    const std::string file = folder_ / "one.sqlite";
    ASSERT_EQ(RunArchive({"--archive", file, "import", folder_.Write("first.kss", heard)}).exitStatus, 0);
    for (const std::string kind : {"0", "1"}) {
        ASSERT_EQ(RunArchive({"--archive", file, "export", "--kind", kind, "--csv", folder_ / "file.csv"})
                      .exitStatus,
                  0);
        ASSERT_EQ(RunArchive({"--archive", database, "export", "--kind", kind, "--csv", folder_ / "db.csv"})
                      .exitStatus,
                  0);
        EXPECT_TRUE(folder_.Read("file.csv") == folder_.Read("db.csv")) << "kind " << kind;
    }
    auto archive = OpenArchive(database);
    ASSERT_TRUE(archive) << archive.Error().Message();
    const ArchiveInfo info = InfoOf(**archive);
    for (const int channel : {3, 23, 40}) {
        const auto& kind = info.kinds[static_cast<std::size_t>(ChannelCatalogue::TableOf(channel))];
        const std::int64_t first = *kind.first, end = *kind.last + 1;
        for (const int columns : {7, 600}) {
            const ChartRequest request{channel, first + 1000, end - 1000, columns};
            const auto fast = (*archive)->QueryChart(request);
            const auto plain = (*archive)->TelemetryArchive::QueryChart(request);
            ASSERT_TRUE(fast && plain);
            EXPECT_EQ(fast->times, plain->times) << "channel " << channel << ", " << columns << " columns";
            EXPECT_EQ(fast->values, plain->values) << "channel " << channel << ", " << columns << " columns";
            EXPECT_EQ(fast->receptions, plain->receptions);
        }
    }
    const auto stations = (*archive)->Stations();
    ASSERT_TRUE(stations);
    ASSERT_EQ(stations->size(), std::size_t{kStations});
    for (const StationSummary& station : *stations)
        EXPECT_EQ(station.receptions, kKind0 + kKind1) << station.station;
}

// The buckets that disagree with their beacons: the count, the first and last times and the
// channel's extremes of every bucket of the kind, against those of the beacons themselves.
constexpr const char* kBucketsAgainstBeacons =
    "SELECT count(*) FROM chart_bucket{kind} c FULL JOIN (SELECT floor(utc_time / 60.0)::bigint AS bucket, "
    "count(*) AS n, min(utc_time) AS t0, max(utc_time) AS t1, min({c}) AS lo, max({c}) AS hi FROM beacon "
    "WHERE kind = {kind} GROUP BY 1) b ON b.bucket = c.bucket WHERE c.bucket IS NULL OR b.bucket IS NULL OR "
    "c.beacons <> b.n OR c.first_time <> b.t0 OR c.last_time <> b.t1 OR c.{c}_low <> b.lo OR c.{c}_high <> "
    "b.hi";

// Stations whose batches each span nearly ten thousand chart buckets (a beacon a minute over
// many passes, more buckets than the server's lock table has entries) import at the same
// moment, their passes among each other's: they write buckets that the others wrote a moment
// before. Every beacon is stored, every bucket agrees with its beacons, and the charts read
// through the buckets are the beacons'.
TEST_F(PgArchive, BatchesOfThousandsOfBucketsImportAtOnce) {
    constexpr int kKind0 = 12000, kKind1 = 1200, kPasses = 1200, kStations = 3;
    std::vector<std::string> recordings;
    for (int station = 0; station < kStations; ++station)
        recordings.push_back(folder_.Write("station" + std::to_string(station) + ".kss",
                                           Generated(40 + station, kKind0, kKind1, kPasses)));
    const std::string database = NewArchive();
    std::vector<pid_t> importers;
    for (int station = 0; station < kStations; ++station)
        importers.push_back(StartArchiveProgram({"--archive", database, "import", recordings[station]},
                                                folder_ / ("import" + std::to_string(station) + ".out")));
    for (int station = 0; station < kStations; ++station)
        EXPECT_EQ(WaitForProgram(importers[station]), 0)
            << folder_.Read("import" + std::to_string(station) + ".out");
    EXPECT_EQ(Count("SELECT count(*) FROM beacon"), kStations * (kKind0 + kKind1));
    EXPECT_GT(Count("SELECT count(*) FROM chart_bucket0"), 9000);
    for (const auto& [kind, channel] : {std::pair{"0", "c3"}, std::pair{"1", "c40"}}) {
        std::string sql = kBucketsAgainstBeacons;
        for (const auto& [name, value] : {std::pair{"{kind}", kind}, std::pair{"{c}", channel}})
            for (std::size_t at; (at = sql.find(name)) != std::string::npos;)
                sql.replace(at, std::string(name).size(), value);
        EXPECT_EQ(Count(sql), 0) << "kind " << kind;
    }

    auto archive = OpenArchive(database);
    ASSERT_TRUE(archive) << archive.Error().Message();
    const ArchiveInfo info = InfoOf(**archive);
    for (const int channel : {3, 40}) {
        const auto& kind = info.kinds[static_cast<std::size_t>(ChannelCatalogue::TableOf(channel))];
        for (const int columns : {500, 20000}) {
            const ChartRequest request{channel, *kind.first, *kind.last + 1, columns};
            const auto fast = (*archive)->QueryChart(request);
            const auto plain = (*archive)->TelemetryArchive::QueryChart(request);
            ASSERT_TRUE(fast && plain);
            EXPECT_EQ(fast->times, plain->times) << "channel " << channel << ", " << columns << " columns";
            EXPECT_EQ(fast->values, plain->values) << "channel " << channel << ", " << columns << " columns";
        }
    }
}

struct PasswordCase {
    const char* title;
    std::string uri; // "DB" and "HOST" stand for the database and the socket's folder
    bool opens;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.title;
}

// The password user's password has an "@" in it, written "%40" in a URI.
constexpr const char* kPassword = "s3cr@tPw";

class PgPasswords : public PgArchive, public testing::WithParamInterface<PasswordCase> {};

// Whether the archive opens or not, nothing the program writes holds the password, and the
// archive is named with "***" in its place.
TEST_P(PgPasswords, NeverAppearInWhatTheProgramSays) {
    const PasswordCase& c = GetParam();
    const std::string database = server_->NewDatabase();
    server_->Sql("postgres", "DO $$BEGIN CREATE ROLE " + std::string(PgTestServer::kPasswordUser) +
                                 " LOGIN PASSWORD '" + kPassword +
                                 "'; EXCEPTION WHEN duplicate_object THEN NULL; END$$");
    server_->Sql("postgres", "ALTER DATABASE " + database + " OWNER TO " + PgTestServer::kPasswordUser);
    server_->Sql(database, "ALTER SCHEMA public OWNER TO " + std::string(PgTestServer::kPasswordUser));
    std::string uri = c.uri;
    uri.replace(uri.find("DB"), 2, database);
    uri.replace(uri.find("HOST"), 4, server_->Folder());
    const std::string shown = ArchiveDisplayName(uri);
    EXPECT_EQ(shown.find("s3cr"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("wr0ng"), std::string::npos) << shown;

    const auto opened = OpenArchive(uri, {true});
    EXPECT_EQ(bool(opened), c.opens) << (opened ? "" : opened.Error().Message());
    if (opened)
        EXPECT_EQ((*opened)->Location(), shown);
    else
        EXPECT_EQ(opened.Error().Message().rfind(shown + ": cannot connect to the database server (", 0), 0u)
            << opened.Error().Message();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--archive", uri, "import", Samples(kSampleNames[0])},
          std::vector<std::string>{"--archive", uri, "info"}}) {
        const ProcessResult run = RunArchive(arguments);
        EXPECT_EQ(run.exitStatus, c.opens ? 0 : 1) << run.err;
        for (const std::string& said : {run.out, run.err}) {
            EXPECT_EQ(said.find("s3cr"), std::string::npos) << said;
            EXPECT_EQ(said.find("wr0ng"), std::string::npos) << said;
        }
        if (!c.opens || arguments.back() == "info") {
            EXPECT_NE((run.out + run.err).find(shown), std::string::npos) << run.out << run.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Uris, PgPasswords,
    testing::Values(
        PasswordCase{"right password", "postgresql://velkor_password:s3cr%40tPw@/DB?host=HOST", true},
        PasswordCase{"right password as a parameter",
                     "postgresql:///DB?host=HOST&user=velkor_password&password=s3cr%40tPw", true},
        PasswordCase{"wrong password", "postgresql://velkor_password:wr0ngPw@/DB?host=HOST", false},
        PasswordCase{"wrong password as a parameter",
                     "postgres:///DB?password=wr0ngPw&host=HOST&user=velkor_password", false},
        PasswordCase{"password of a database that is not there",
                     "postgresql://velkor_password:wr0ngPw@/nDB?host=HOST", false}));

// libpq's own ways to the password: PGPASSWORD, and ~/.pgpass (only when no one else may read it).
TEST_F(PgArchive, PasswordFromTheEnvironmentOrPgpass) {
    NewArchive();
    server_->Sql("postgres", "DO $$BEGIN CREATE ROLE " + std::string(PgTestServer::kPasswordUser) +
                                 " LOGIN PASSWORD '" + kPassword +
                                 "'; EXCEPTION WHEN duplicate_object THEN NULL; END$$");
    server_->Sql(database_, "ALTER SCHEMA public OWNER TO " + std::string(PgTestServer::kPasswordUser));
    const std::string uri = server_->Uri(database_, PgTestServer::kPasswordUser);
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", folder_.Path().c_str(), 1);
    auto without = OpenArchive(uri, {true});
    EXPECT_FALSE(without) << "no password anywhere";

    ::setenv("PGPASSWORD", kPassword, 1);
    auto fromEnvironment = OpenArchive(uri, {true});
    ::unsetenv("PGPASSWORD");
    EXPECT_TRUE(fromEnvironment) << fromEnvironment.Error().Message();

    const std::string pgpass = folder_.Write(".pgpass", std::string("*:*:*:") + PgTestServer::kPasswordUser +
                                                            ":" + kPassword + "\n");
    ::chmod(pgpass.c_str(), 0600);
    auto fromPgpass = OpenArchive(uri, {true});
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_TRUE(fromPgpass) << fromPgpass.Error().Message();
}

// A reader role with SELECT rights only reads, charts and exports what a writer stored; its
// import is refused with a clear message and changes nothing.
TEST_F(PgArchive, ReaderWithSelectRightsOnlyReadsAndExports) {
    const std::string writer = NewArchive();
    ASSERT_EQ(ImportSamples(writer).exitStatus, 0);
    server_->Sql("postgres",
                 "DO $$BEGIN CREATE ROLE velkor_reader LOGIN; EXCEPTION WHEN duplicate_object THEN "
                 "NULL; END$$");
    server_->Sql(database_, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO velkor_reader");
    const std::string reader = server_->Uri(database_, "velkor_reader");

    const ProcessResult info = RunArchive({"--archive", reader, "info"});
    EXPECT_EQ(info.exitStatus, 0) << info.err;
    EXPECT_NE(info.out.find("receptions: 353"), std::string::npos) << info.out;
    for (const std::string& archive : {writer, reader}) {
        const std::string name = archive == writer ? "writer.csv" : "reader.csv";
        const ProcessResult exported = RunArchive({"--archive", archive, "export", "--csv", folder_ / name});
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    }
    EXPECT_TRUE(folder_.Read("writer.csv") == folder_.Read("reader.csv"));
    auto chart = OpenArchive(reader);
    ASSERT_TRUE(chart) << chart.Error().Message();
    EXPECT_TRUE((*chart)->QueryChart({3, 0, std::int64_t{1} << 40, 100}));

    const ProcessResult import =
        RunArchive({"--archive", reader, "import", folder_.Write("new.kss", Generated(3, 20, 10, 1))});
    EXPECT_EQ(import.exitStatus, 1);
    EXPECT_EQ(
        import.err.rfind("velkor24-archive: " + reader + ": cannot be written by this database user (", 0),
        0u)
        << import.err;
    EXPECT_EQ(Count("SELECT count(*) FROM reception"), 353);
}

// An archive of schema 3 counted each beacon's receptions in its row too. A reader reads it
// as it is, counting from the receptions; the next writer drops the counts, and another
// station's receptions of the same beacons count from then on, in rows, charts and exports.
TEST_F(PgArchive, ArchiveOfSchemaThreeIsCountedFromItsReceptions) {
    const std::string database = NewArchive();
    const Bytes heard = Generated(5, 30, 10, 2);
    ASSERT_EQ(RunArchive({"--archive", database, "import", folder_.Write("one.kss", heard)}).exitStatus, 0);
    server_->Sql(database_, "ALTER TABLE beacon ADD COLUMN receptions integer NOT NULL DEFAULT 7; "
                            "UPDATE velkor24_archive SET version = 3");
    const auto receptionsOf = [](TelemetryArchive& archive) {
        std::set<int> seen;
        for (const BeaconRow& row : Beacons(archive, RecordKind::Kind0))
            seen.insert(row.receptions);
        const ChartSeries chart = *archive.QueryChart({3, 0, std::int64_t{1} << 40, 1000});
        seen.insert(chart.receptions.begin(), chart.receptions.end());
        return seen;
    };
    {
        auto reader = OpenArchive(database);
        ASSERT_TRUE(reader) << reader.Error().Message();
        EXPECT_EQ(InfoOf(**reader).schemaVersion, 3);
        EXPECT_EQ(receptionsOf(**reader), std::set<int>{1});
    }
    Bytes other = synth::KissFrame(Bytes{1, 2}); // the same beacons, in another station's recording
    other.insert(other.end(), heard.begin(), heard.end());
    ASSERT_EQ(RunArchive({"--archive", database, "import", folder_.Write("two.kss", other)}).exitStatus, 0);
    EXPECT_EQ(Count("SELECT count(*) FROM information_schema.columns WHERE table_name = 'beacon' AND "
                    "column_name = 'receptions'"),
              0);
    auto archive = OpenArchive(database);
    ASSERT_TRUE(archive) << archive.Error().Message();
    EXPECT_EQ(InfoOf(**archive).schemaVersion, PgSchema::kVersion);
    EXPECT_EQ(receptionsOf(**archive), std::set<int>{2});
    ASSERT_EQ(RunArchive({"--archive", database, "export", "--json", folder_ / "all.json"}).exitStatus, 0);
    const std::string json = folder_.Read("all.json");
    EXPECT_EQ(json.find("\"receptions\":1"), std::string::npos);
    EXPECT_NE(json.find("\"receptions\":2"), std::string::npos) << json.substr(0, 500);
}

// An import killed as soon as its first batch is in: the database holds whole batches only,
// every count agrees, and the next import goes on where the last batch ended.
TEST_F(PgArchive, KilledImportLeavesWholeBatchesAndGoesOnLater) {
    constexpr int kKind0 = 60000, kKind1 = 60000;
    constexpr std::int64_t kBatch = 50000;
    const std::string recording = folder_.Write("large.kss", Generated(11, kKind0, kKind1, 200));
    const std::string database = NewArchive();
    const pid_t child =
        StartArchiveProgram({"--archive", database, "import", recording}, folder_ / "killed.out");
    bool sawBatch = false;
    for (int wait = 0; wait < 2400 && !sawBatch; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        auto reader = OpenArchive(database);
        sawBatch = reader && (*reader)->Info() && (*reader)->Info()->receptions > 0;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(sawBatch) << "no batch was stored within 60 s";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed; make the recording larger";
    const std::int64_t receptions = Count("SELECT count(*) FROM reception");
    EXPECT_EQ(receptions % kBatch, 0) << "whole batches only";
    EXPECT_LT(receptions, kKind0 + kKind1);
    EXPECT_EQ(Count("SELECT count(DISTINCT beacon) FROM reception"), receptions);
    EXPECT_EQ(Count("SELECT count(*) FROM beacon"), receptions);
    EXPECT_EQ(Count("SELECT sum(beacons) FROM chart_bucket0") +
                  Count("SELECT sum(beacons) FROM chart_bucket1"),
              receptions);
    EXPECT_EQ(Count("SELECT complete FROM source"), 0);

    const ProcessResult again = RunArchive({"--archive", database, "import", recording});
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_NE(again.out.find("where an earlier import stopped"), std::string::npos) << again.out;
    EXPECT_EQ(Count("SELECT count(*) FROM beacon"), kKind0 + kKind1);
    EXPECT_EQ(Count("SELECT count(*) FROM reception"), kKind0 + kKind1);
    EXPECT_EQ(Count("SELECT complete FROM source"), 1);
}

struct RowsCase {
    const char* title;
    const char* value; // one SQL expression
    enum { Int, Real, Bytes } read;
};

void PrintTo(const RowsCase& c, std::ostream* os) {
    *os << c.title;
}

class PgRowsFormats : public PgArchive, public testing::WithParamInterface<RowsCase> {};

// Charts read their rows in binary: every value reads the same as from the server's text,
// the extremes of each width, a double's last bit, NaN and NULL among them.
TEST_P(PgRowsFormats, BinaryRowsReadAsTheText) {
    const RowsCase& c = GetParam();
    PgConnection db(NewArchive());
    const std::string sql = std::string("SELECT ") + c.value;
    const PgRows text = db.Exec(sql);
    const PgRows binary = db.ExecBinary(sql);
    ASSERT_EQ(binary.Count(), 1);
    EXPECT_EQ(binary.IsNull(0, 0), text.IsNull(0, 0));
    if (c.read == RowsCase::Int) {
        EXPECT_EQ(binary.Int(0, 0), text.Int(0, 0));
    } else if (c.read == RowsCase::Real) {
        const double fromText = text.Real(0, 0);
        const double fromBinary = binary.Real(0, 0);
        EXPECT_TRUE(fromBinary == fromText || (std::isnan(fromBinary) && std::isnan(fromText)))
            << fromBinary << " against " << fromText;
    } else {
        EXPECT_EQ(binary.Bytes(0, 0), text.Bytes(0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, PgRowsFormats,
    testing::Values(RowsCase{"smallest smallint", "(-32768)::smallint", RowsCase::Int},
                    RowsCase{"largest smallint", "32767::smallint", RowsCase::Int},
                    RowsCase{"smallest integer", "(-2147483648)::integer", RowsCase::Int},
                    RowsCase{"negative bigint", "(-9007199254740993)::bigint", RowsCase::Int},
                    RowsCase{"largest bigint", "9223372036854775807::bigint", RowsCase::Int},
                    RowsCase{"NULL bigint", "NULL::bigint", RowsCase::Int},
                    RowsCase{"double's last bit", "0.30000000000000004::float8", RowsCase::Real},
                    RowsCase{"tiny negative double", "'-4.9e-324'::float8", RowsCase::Real},
                    RowsCase{"minus infinity", "'-Infinity'::float8", RowsCase::Real},
                    RowsCase{"NaN", "'NaN'::float8", RowsCase::Real},
                    RowsCase{"NULL double", "NULL::float8", RowsCase::Real},
                    RowsCase{"bytes", "'\\x00ff7f80'::bytea", RowsCase::Bytes}));

} // namespace
} // namespace velkor::test
