/*
 * Starts a private PostgreSQL 15 server for tests and gives them helpers to reach it. Start checks
 * that initdb exists and makes a temporary folder. When running as root, it hands the folder to
 * the postgres user. It then runs initdb, rewrites pg_hba.conf and starts the server with pg_ctl,
 * which listens only on a Unix socket inside that folder. Every external program goes through Run,
 * which forks and execs it without a shell and sends its output to a log. Sql opens a new libpq
 * connection from Uri for each call. The destructor stops the server and removes the folder.
 */
#include "PgTestServer.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace velkor::test {
namespace {

// Fixed install prefix for every program this file runs; Start gives up when initdb is not found
// here.
const std::string kBin = "/usr/lib/postgresql/15/bin/";

// Runs a command (no shell), as the postgres user when this is root; true when it ends well.
bool Run(std::vector<std::string> arguments, const std::string& log) {
    // As root the command is wrapped, so argv[0] becomes runuser and the real program follows
    // "--".
    if (::geteuid() == 0)
        arguments.insert(arguments.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    const pid_t child = ::fork();
    if (child == 0) {
        // Both output streams are appended to one file, or discarded when no log is given; failing
        // to open it ends the child with 126.
        const std::string target = log.empty() ? "/dev/null" : log;
        if (std::freopen(target.c_str(), "a", stdout) == nullptr ||
            std::freopen(target.c_str(), "a", stderr) == nullptr)
            ::_exit(126);
        // execv does no PATH search, so each first argument must be an absolute path; the pointers
        // stay valid because arguments outlives the call.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal or exiting with any nonzero code counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A missing or unreadable log gives an empty string, so the reason keeps its prefix with nothing
// after it.
std::string ReadLog(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

} // namespace

std::unique_ptr<PgTestServer> PgTestServer::Start(std::string& whyNot) {
    if (!std::filesystem::exists(kBin + "initdb")) {
        whyNot = "PostgreSQL 15 is not installed (no " + kBin + "initdb)";
        return nullptr;
    }
    // mkdtemp fills in the X's in place, which is why the pattern is a writable array.
    char pattern[] = "/tmp/velkor-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        whyNot = "cannot make a temporary folder";
        return nullptr;
    }
    const std::string folder = pattern;
    // Made before the remaining steps so that every early return destroys it; with no
    // postmaster.pid yet, the destructor only removes the folder.
    std::unique_ptr<PgTestServer> server(new PgTestServer(folder));
    // Reachable by every user: the tests connect as root and as others through the socket.
    std::filesystem::permissions(folder, std::filesystem::perms::all & ~std::filesystem::perms::others_write &
                                             ~std::filesystem::perms::group_write);
    if (::geteuid() == 0) {
        const passwd* postgres = ::getpwnam("postgres");
        if (postgres == nullptr || ::chown(folder.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            whyNot = "no postgres system user to run the server as root";
            return nullptr;
        }
    }
    // The server writes its own log as the postgres user; initdb's output goes to another.
    const std::string log = folder + "/server.log";
    const std::string initLog = folder + "/initdb.log";
    // Trust authentication and a "postgres" superuser let Sql connect without a password;
    // --no-sync skips flushing a data folder that is thrown away anyway.
    if (!Run({kBin + "initdb", "-D", folder + "/data", "-A", "trust", "-U", "postgres", "--no-sync",
              "--locale=C.UTF-8", "-E", "UTF8"},
             initLog)) {
        whyNot = "initdb failed: " + ReadLog(initLog);
        return nullptr;
    }
    // Replaces initdb's file; PostgreSQL uses the first matching line, so only kPasswordUser needs
    // SCRAM. If the file cannot be opened, initdb's own rules stay in force.
    if (FILE* hba = std::fopen((folder + "/data/pg_hba.conf").c_str(), "w")) {
        std::fprintf(hba, "local all %s scram-sha-256\nlocal all all trust\n", kPasswordUser);
        std::fclose(hba);
    }
    // -w waits until the server accepts connections; an empty listen_addresses turns TCP off, and
    // the durability settings are off for speed.
    if (!Run({kBin + "pg_ctl", "-D", folder + "/data", "-l", log, "-w", "-o",
              "-c listen_addresses='' -c unix_socket_directories=" + folder +
                  " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60",
              "start"},
             "")) {
        whyNot = "the server did not start: " + ReadLog(log);
        return nullptr;
    }
    return server;
}

PgTestServer::PgTestServer(std::string folder)
    : folder_(std::move(folder)) {}

PgTestServer::~PgTestServer() {
    // The pid file shows that a server was started; immediate mode stops it without waiting for
    // clients.
    if (std::filesystem::exists(folder_ + "/data/postmaster.pid"))
        Run({kBin + "pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"}, "");
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(folder_, ignored);
}

std::string PgTestServer::Uri(const std::string& database, const std::string& user) const {
    return "postgresql://" + user + "@/" + database + "?host=" + folder_;
}

std::vector<std::string> PgTestServer::Sql(const std::string& database, const std::string& sql) const {
    PGconn* connection = PQconnectdb(Uri(database).c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error(message);
    }
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::vector<std::string> rows;
    std::string failure;
    // Only column 0 is read; a command without rows gives an empty vector.
    if (status == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r)
            rows.emplace_back(PQgetvalue(result, r, 0));
    } else if (status != PGRES_COMMAND_OK) {
        failure = PQresultErrorMessage(result);
    }
    // Both handles are released before any throw, so a failing statement leaks neither.
    PQclear(result);
    PQfinish(connection);
    if (!failure.empty())
        throw std::runtime_error(failure);
    return rows;
}

std::string PgTestServer::NewDatabase() {
    // The counter is incremented first, so names run archive1, archive2 and so on, each unique for
    // this server.
    const std::string name = "archive" + std::to_string(++databases_);
    Sql("postgres", "CREATE DATABASE " + name);
    return name;
}

} // namespace velkor::test
