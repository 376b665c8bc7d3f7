#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velkor {

// What the server refused, with its SQLSTATE ("40001" a serialization failure, "40P01" a
// deadlock, "" when the connection itself failed), the password taken out of the text.
class PgFailure : public std::runtime_error {
public:
    PgFailure(std::string state, const std::string& message)
        : std::runtime_error(message)
        , state_(std::move(state)) {}
    const std::string& State() const { return state_; }
    // A failure that the same transaction, tried again from its start, may not meet.
    bool Transient() const { return state_ == "40001" || state_ == "40P01"; }

private:
    std::string state_;
};

// The rows of one statement, in the server's text or binary format (PgConnection::ExecBinary):
// the readers below take either.
class PgRows {
public:
    explicit PgRows(pg_result* result);
    int Count() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    double Real(int row, int column) const;
    // A bytea column read in binary or as its "\x..." text.
    std::vector<std::uint8_t> Bytes(int row, int column) const;

private:
    std::shared_ptr<pg_result> result_;
};

// A value for a statement's parameter: its text, or NULL.
struct PgValue {
    PgValue() = default;
    PgValue(std::string value)
        : text(std::move(value))
        , null(false) {}
    PgValue(const char* value)
        : text(value)
        , null(false) {}
    PgValue(std::int64_t value)
        : text(std::to_string(value))
        , null(false) {}
    static PgValue Real(double value);
    static PgValue Bytea(const std::uint8_t* data, std::size_t size);
    // An array of numbers as the server reads it ("{1,2}"), for `= ANY($1::bigint[])` and
    // unnest: one parameter, however many numbers.
    static PgValue Array(std::span<const std::int64_t> numbers);

    std::string text;
    bool null = true;
};

// One connection to the archive's database server through libpq, which reads ~/.pgpass,
// PGPASSWORD and the TLS settings (sslmode and the like, in the URI or the environment) as
// it does for any client. Throws PgFailure.
class PgConnection {
public:
    // uri: any libpq connection URI. A writer waits for another writer's transaction as
    // long as it lasts (a batch's, seconds): the server breaks a deadlock, and the batch that
    // lost is tried again.
    explicit PgConnection(const std::string& uri);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgRows Exec(const std::string& sql, const std::vector<PgValue>& parameters = {});
    // The same with the rows in binary: a chart's thousands of numbers are copied, not parsed.
    // Its columns must be integers (smallint, integer, bigint), double precision, bytea or text.
    PgRows ExecBinary(const std::string& sql, const std::vector<PgValue>& parameters = {});
    // Ends a transaction that failed; never throws (a lost connection has none left anyway).
    void Rollback() noexcept;
    // Sends rows into a table in the format the COPY statement names: text (one line each,
    // tab between fields) or binary (PgCopyBinary).
    void Copy(const std::string& copySql, const std::string& rows);
    // The password of a connection URI ("" when it has none), to take out of any message.
    static std::string PasswordOf(const std::string& uri);

private:
    PgRows Run(const std::string& sql, const std::vector<PgValue>& parameters, int resultFormat);
    [[noreturn]] void Fail(pg_result* result);
    std::string Scrub(std::string message) const;

    pg_conn* connection_ = nullptr;
    std::string password_;
};

} // namespace velkor
