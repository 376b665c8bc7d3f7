#pragma once

#include "PgTestServer.h"
#include "ScratchFolder.h"
#include "archive/OpenArchive.h"
#include "archive/PgSchema.h"
#include "archive/SqliteSchema.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace velkor::test {

// The stores an archive can live in: the same cases run against each.
enum class Backend { Sqlite, Postgres };

inline void PrintTo(Backend backend, std::ostream* os) {
    *os << (backend == Backend::Sqlite ? "Sqlite" : "Postgres");
}

inline std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The server of this test program, started by the first test that asks for one and stopped
// when the program ends (a GoogleTest environment), failed tests or not; nullptr when
// PostgreSQL cannot run here, with the reason in whyNot.
PgTestServer* TestServer(std::string& whyNot);

// The server, or the test ends: failed under CI (CI=true), where PostgreSQL must be there,
// skipped with the reason elsewhere. VELKOR_REQUIRE_SERVER(server) at the top of a test.
#define VELKOR_REQUIRE_SERVER(server)                                                                        \
    std::string whyNoServer_;                                                                                \
    PgTestServer* const server = TestServer(whyNoServer_);                                                   \
    if (server == nullptr) {                                                                                 \
        if (::velkor::test::UnderCi())                                                                       \
            FAIL() << "PostgreSQL is needed under CI: " << whyNoServer_;                                     \
        GTEST_SKIP() << "no PostgreSQL here: " << whyNoServer_;                                              \
    }

bool UnderCi();

// A test run once per backend, each with a fresh archive.
class BackendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;

    // The name of a fresh archive, not there yet: a file in the scratch folder (named file),
    // or a new database on the test server.
    std::string NewArchive(const std::string& file = "archive.sqlite");
    // Runs SQL in the archive behind the store's back, as an older program or another one
    // would have left it.
    void RunSql(const std::string& archive, const std::string& sql);
    // The schema version this program writes in the test's store.
    int CurrentVersion() const {
        return GetParam() == Backend::Sqlite ? SqliteSchema::kVersion : PgSchema::kVersion;
    }

    ScratchFolder folder_;
    PgTestServer* server_ = nullptr;

private:
    int archives_ = 0;
};

#define VELKOR_ON_BOTH_BACKENDS(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, testing::Values(Backend::Sqlite, Backend::Postgres),           \
                             BackendName)

} // namespace velkor::test
