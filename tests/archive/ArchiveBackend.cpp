/*
 * Shares one PostgreSQL test server per test program through a GoogleTest environment, started by
 * the first test that asks and stopped in the environment's TearDown. BackendTest uses it to give
 * each parameterised case a fresh archive: a SQLite file in a scratch folder or a new database on
 * that server.
 */
#include "ArchiveBackend.h"

#include <SQLiteCpp/Database.h>

#include <cstdlib>
#include <cstring>

namespace velkor::test {
namespace {

class ServerEnvironment : public ::testing::Environment {
public:
    // Stops the server once all tests have run, whether they passed or not.
    void TearDown() override { server.reset(); }

    std::unique_ptr<PgTestServer> server;
    std::string whyNot;
    // The start is tried only once; after a failed start, every caller gets nullptr and the same
    // whyNot.
    bool tried = false;
};

ServerEnvironment* Environment() {
    // GoogleTest takes ownership of the environment; the function-local static registers it once.
    static ServerEnvironment* const environment =
        static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));
    return environment;
}

// Registered before main() runs the tests, so that the server is stopped at their end.
[[maybe_unused]] const ServerEnvironment* const kRegistered = Environment();

} // namespace

PgTestServer* TestServer(std::string& whyNot) {
    ServerEnvironment* environment = Environment();
    if (!environment->tried) {
        environment->tried = true;
        environment->server = PgTestServer::Start(environment->whyNot);
    }
    whyNot = environment->whyNot;
    return environment->server.get();
}

bool UnderCi() {
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts; "1" or "TRUE" do not.
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

void BackendTest::SetUp() {
    // SQLite cases need no server and skip the check below.
    if (GetParam() != Backend::Postgres)
        return;
    // FAIL or GTEST_SKIP in the macro returns from SetUp, so server_ stays null then.
    VELKOR_REQUIRE_SERVER(server);
    server_ = server;
}

std::string BackendTest::NewArchive(const std::string& file) {
    if (GetParam() == Backend::Sqlite)
        return folder_ / (++archives_ == 1 ? file : std::to_string(archives_) + "-" + file);
    return server_->Uri(server_->NewDatabase());
}

// The database is the URI's path: "postgresql://postgres@/NAME?host=...".
void BackendTest::RunSql(const std::string& archive, const std::string& sql) {
    if (GetParam() == Backend::Sqlite) {
        SQLite::Database(archive, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec(sql);
        return;
    }
    const std::size_t start = archive.find("@/") + 2;
    server_->Sql(archive.substr(start, archive.find('?') - start), sql);
}

} // namespace velkor::test
