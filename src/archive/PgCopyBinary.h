#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velkor {

// Rows in COPY's binary format, built field by field. The fields must be given in the
// table's own types (bigint, smallint, double precision, bytea, text): the server takes
// the bytes as they come, without parsing a number's text. A batch's dozens of doubles
// per row cost the server and this program far less so than written out and read back.
class PgCopyBinary {
public:
    // Builds in buffer, emptied first: a writer that keeps one for every batch does not have
    // its tens of megabytes allocated and their pages faulted in each time.
    explicit PgCopyBinary(std::string& buffer);

    // Starts a row of that many fields.
    PgCopyBinary& Row(int fields);
    PgCopyBinary& Int64(std::int64_t value);
    PgCopyBinary& Int32(std::int32_t value);
    PgCopyBinary& Int16(std::int16_t value);
    // Bit for bit: NaN and the infinities too.
    PgCopyBinary& Real(double value);
    PgCopyBinary& Bytes(const std::uint8_t* data, std::size_t size);
    PgCopyBinary& Text(std::string_view value);
    PgCopyBinary& Null();

    // The whole stream, its end mark included; no row may follow.
    const std::string& Finish();

private:
    void Put(std::uint64_t value, int bytes);

    std::string& data_;
    bool finished_ = false;
};

} // namespace velkor
