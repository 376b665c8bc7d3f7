/*
 * Wraps libpq for the archive: PgConnection runs statements with text parameters and returns
 * PgRows, which decode fields in text or binary result format, while PgValue encodes parameters in
 * the text forms the server parses. Each failure goes through Fail, which makes libpq's message
 * one line, takes the password out and throws PgFailure with the SQLSTATE. Copy streams rows into
 * a COPY the caller starts and drains its results.
 */
#include "archive/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velkor {
namespace {

// libpq's messages end in a line break, some have several lines: one line for the user.
std::string OneLine(std::string text) {
    // Trailing breaks and spaces go first, then each inner break becomes a space, so a two-line
    // message reads as one.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 lower-cases a letter, so 'B' and 'b' both give 11.
    return (c | 0x20) - 'a' + 10;
}

// A binary field: a big-endian integer of its length (2, 4 or 8 bytes).
std::uint64_t BigEndian(const char* bytes, int length) {
    std::uint64_t value = 0;
    // Most significant byte first: bytes 01 02 give 258.
    for (int i = 0; i < length; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

// Copies of PgRows share the result, and PQclear frees it when the last copy goes.
PgRows::PgRows(pg_result* result)
    : result_(result, PQclear) {}

int PgRows::Count() const {
    return PQntuples(result_.get());
}

bool PgRows::IsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

std::string PgRows::Text(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::int64_t PgRows::Int(int row, int column) const {
    const char* value = PQgetvalue(result_.get(), row, column);
    // Format 0 is text, parsed as decimal; binary fields are big-endian, their length picks the
    // width and the signed cast restores the sign, so bytes FF FE read as -2. A NULL reads as 0
    // either way.
    if (PQfformat(result_.get(), column) == 0)
        return std::strtoll(value, nullptr, 10);
    const int length = PQgetlength(result_.get(), row, column);
    const std::uint64_t bits = BigEndian(value, length);
    if (length == 2)
        return static_cast<std::int16_t>(bits);
    if (length == 4)
        return static_cast<std::int32_t>(bits);
    return static_cast<std::int64_t>(bits);
}

// The server writes the shortest text that reads back as the same double.
double PgRows::Real(int row, int column) const {
    const char* value = PQgetvalue(result_.get(), row, column);
    if (PQfformat(result_.get(), column) == 0)
        return std::strtod(value, nullptr);
    if (PQgetlength(result_.get(), row, column) != 8) // NULL, as the text's empty field reads
        return 0;
    // The eight bytes are the double's bits in network order; once reordered they are copied, not
    // converted, into the double.
    const std::uint64_t bits = BigEndian(value, 8);
    double real = 0;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

std::vector<std::uint8_t> PgRows::Bytes(int row, int column) const {
    const char* text = PQgetvalue(result_.get(), row, column);
    const auto length = static_cast<std::size_t>(PQgetlength(result_.get(), row, column));
    if (PQfformat(result_.get(), column) == 1)
        return std::vector<std::uint8_t>(text, text + length);
    std::vector<std::uint8_t> bytes;
    // Text is expected as \x and two hex digits per byte; anything else yields no bytes, and an
    // odd trailing digit is dropped.
    if (length < 2 || text[0] != '\\' || text[1] != 'x')
        return bytes;
    bytes.reserve((length - 2) / 2);
    for (std::size_t i = 2; i + 1 < length; i += 2)
        bytes.push_back(static_cast<std::uint8_t>(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
    return bytes;
}

PgValue PgValue::Array(std::span<const std::int64_t> numbers) {
    std::string text = "{";
    // A comma goes before every number but the first: 7 and -1 give "{7,-1}", none give "{}".
    for (const std::int64_t number : numbers)
        text += (text.size() > 1 ? "," : "") + std::to_string(number);
    return PgValue(text + "}");
}

PgValue PgValue::Real(double value) {
    // NaN and the infinities are spelled as the server reads them; 17 significant digits read back
    // as the same double.
    if (std::isnan(value))
        return PgValue(std::string("NaN"));
    if (std::isinf(value))
        return PgValue(std::string(value > 0 ? "Infinity" : "-Infinity"));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return PgValue(std::string(text));
}

PgValue PgValue::Bytea(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // The server's hex bytea form: bytes 0F A0 become \x0fa0.
    std::string text = "\\x";
    text.reserve(2 + 2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return PgValue(std::move(text));
}

std::string PgConnection::PasswordOf(const std::string& uri) {
    char* error = nullptr;
    // A URI that does not parse gives no options, so the password stays empty; the error text is
    // freed unread.
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    PQfreemem(error);
    std::string password;
    for (PQconninfoOption* option = options; option != nullptr && option->keyword != nullptr; ++option) {
        if (std::string(option->keyword) == "password" && option->val != nullptr)
            password = option->val;
    }
    PQconninfoFree(options);
    return password;
}

PgConnection::PgConnection(const std::string& uri)
    : password_(PasswordOf(uri)) {
    connection_ = PQconnectdb(uri.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) {
        const std::string message = Scrub(OneLine(PQerrorMessage(connection_)));
        PQfinish(connection_);
        connection_ = nullptr;
        throw PgFailure("", "cannot connect to the database server (" + message + ")");
    }
    // Warnings (a table that exists already) are no news to the user.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    Exec("SET client_min_messages = warning");
    // The planner's guess for a chart's ranges (thousands of index steps, each a few rows) is
    // millions of rows, and compiling such a statement took half a second of a 20 ms answer;
    // the archive's statements are short, so none is worth compiling.
    Exec("SET jit = off");
}

PgConnection::~PgConnection() {
    PQfinish(connection_);
}

std::string PgConnection::Scrub(std::string message) const {
    if (password_.empty())
        return message;
    // Each match becomes *** and the search resumes past the three stars, so a replacement is
    // never searched again.
    for (std::size_t at = message.find(password_); at != std::string::npos;
         at = message.find(password_, at + 3))
        message.replace(at, password_.size(), "***");
    return message;
}

void PgConnection::Fail(pg_result* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message =
        OneLine(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
    if (message.empty())
        message = OneLine(PQerrorMessage(connection_));
    const std::string code = state != nullptr ? state : "";
    PQclear(result);
    throw PgFailure(code, Scrub(message));
}

void PgConnection::Rollback() noexcept {
    // Its result, an error included, is dropped, so Rollback never throws.
    PQclear(PQexec(connection_, "ROLLBACK"));
}

PgRows PgConnection::Exec(const std::string& sql, const std::vector<PgValue>& parameters) {
    return Run(sql, parameters, 0);
}

PgRows PgConnection::ExecBinary(const std::string& sql, const std::vector<PgValue>& parameters) {
    return Run(sql, parameters, 1);
}

PgRows PgConnection::Run(const std::string& sql, const std::vector<PgValue>& parameters, int resultFormat) {
    // Parameters go as text with no declared type, the server inferring each; a NULL PgValue
    // becomes a null pointer, SQL NULL.
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const PgValue& parameter : parameters)
        values.push_back(parameter.null ? nullptr : parameter.text.c_str());
    pg_result* result = PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, resultFormat);
    const ExecStatusType status = PQresultStatus(result);
    // Only a completed command or returned rows count as success; a missing result reads as a
    // fatal error and also reaches Fail.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail(result);
    return PgRows(result);
}

void PgConnection::Copy(const std::string& copySql, const std::string& rows) {
    pg_result* start = PQexec(connection_, copySql.c_str());
    if (PQresultStatus(start) != PGRES_COPY_IN)
        Fail(start);
    PQclear(start);
    // In pieces: libpq copies each piece into its own buffer before sending it, and a batch's
    // tens of megabytes at once would be copied whole.
    constexpr std::size_t kPiece = 1 << 20;
    // Pieces of 1 MiB: 2.5 MiB of rows go as 1, 1 and 0.5 MiB.
    for (std::size_t at = 0; at < rows.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, rows.size() - at);
        if (PQputCopyData(connection_, rows.data() + at, static_cast<int>(size)) != 1)
            Fail(nullptr);
    }
    if (PQputCopyEnd(connection_, nullptr) != 1)
        Fail(nullptr);
    pg_result* end = PQgetResult(connection_);
    const bool ok = PQresultStatus(end) == PGRES_COMMAND_OK;
    if (!ok) {
        // Drains what follows, so that the connection is ready for the next statement.
        while (pg_result* more = PQgetResult(connection_))
            PQclear(more);
        Fail(end);
    }
    PQclear(end);
    // Further results are drained even on success, so the next statement does not find the
    // connection busy.
    while (pg_result* more = PQgetResult(connection_))
        PQclear(more);
}

} // namespace velkor
