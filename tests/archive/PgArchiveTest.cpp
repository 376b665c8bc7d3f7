// What only the database archive does, against a PostgreSQL server of the test's own.
#include "ArchiveBackend.h"
#include "ArchiveTestSupport.h"

namespace velkor::test {
namespace {

TEST(PgArchive, Placeholder) {
    VELKOR_REQUIRE_SERVER(server);
    EXPECT_FALSE(server->Folder().empty());
}

} // namespace
} // namespace velkor::test
