#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velkor::test {

// A PostgreSQL server of its own for one test program or benchmark: initdb into a temporary
// folder and pg_ctl start with its Unix socket in that folder and no TCP port, so that any
// number run side by side and nothing of the machine's is touched. As root (initdb refuses
// root) the folder belongs to the postgres system user, who runs the server. Stopped, and
// its folder removed, when the object goes. Shared by the tests and the benchmarks.
class PgTestServer {
public:
    // The one user who must give a password (SCRAM); every other user is trusted.
    static constexpr const char* kPasswordUser = "velkor_password";

    // The server, or nullptr with the reason in whyNot (no PostgreSQL installed, a failed start).
    static std::unique_ptr<PgTestServer> Start(std::string& whyNot);
    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    // A fresh, empty database; gives its name.
    std::string NewDatabase();
    // The connection URI of a database for a user (the superuser "postgres" by default).
    std::string Uri(const std::string& database, const std::string& user = "postgres") const;
    // Runs SQL in a database as the superuser; gives the first column of each row, or throws
    // std::runtime_error with the server's message.
    std::vector<std::string> Sql(const std::string& database, const std::string& sql) const;
    const std::string& Folder() const { return folder_; }

private:
    explicit PgTestServer(std::string folder);

    std::string folder_;
    int databases_ = 0;
};

} // namespace velkor::test
