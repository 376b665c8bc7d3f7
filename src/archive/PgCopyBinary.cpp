/*
 * Writes PostgreSQL's binary COPY stream into a string the caller owns. The constructor lays down
 * the signature and two zero 32-bit header words. Row writes a 16-bit field count, and each typed
 * call appends a 32-bit length followed by the value's big-endian bytes. Finish appends the end
 * mark once and returns the buffer.
 */
#include "archive/PgCopyBinary.h"

#include <cstring>

namespace velkor {
namespace {

// "PGCOPY\n\377\r\n\0", no flags, no header extension.
constexpr char kSignature[] = {'P', 'G', 'C', 'O', 'P', 'Y', '\n', '\377', '\r', '\n', '\0'};

} // namespace

PgCopyBinary::PgCopyBinary(std::string& buffer)
    : data_(buffer) {
    // assign drops whatever the reused buffer held. sizeof counts all eleven bytes, the final '\0'
    // among them.
    data_.assign(kSignature, sizeof kSignature);
    // The flags word, then the header extension's length; both are zero.
    Put(0, 4);
    Put(0, 4);
}

// Every integer of the format is big-endian.
void PgCopyBinary::Put(std::uint64_t value, int bytes) {
    char out[8];
    // Fills from the last byte backwards. Put(0x0102, 2) sets out[1] = 0x02 and then out[0] =
    // 0x01, giving bytes 01 02.
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    data_.append(out, static_cast<std::size_t>(bytes));
}

PgCopyBinary& PgCopyBinary::Row(int fields) {
    Put(static_cast<std::uint16_t>(fields), 2);
    return *this;
}

PgCopyBinary& PgCopyBinary::Int64(std::int64_t value) {
    // Each field is its byte length followed by its bytes: 8 for a bigint.
    Put(8, 4);
    Put(static_cast<std::uint64_t>(value), 8);
    return *this;
}

PgCopyBinary& PgCopyBinary::Int32(std::int32_t value) {
    Put(4, 4);
    Put(static_cast<std::uint32_t>(value), 4);
    return *this;
}

PgCopyBinary& PgCopyBinary::Int16(std::int16_t value) {
    Put(2, 4);
    Put(static_cast<std::uint16_t>(value), 2);
    return *this;
}

PgCopyBinary& PgCopyBinary::Real(double value) {
    std::uint64_t bits = 0;
    // memcpy takes the double's bit pattern unchanged, so Put writes the IEEE bits big-endian.
    std::memcpy(&bits, &value, sizeof bits);
    Put(8, 4);
    Put(bits, 8);
    return *this;
}

PgCopyBinary& PgCopyBinary::Bytes(const std::uint8_t* data, std::size_t size) {
    Put(static_cast<std::uint32_t>(size), 4);
    data_.append(reinterpret_cast<const char*>(data), size);
    return *this;
}

PgCopyBinary& PgCopyBinary::Text(std::string_view value) {
    Put(static_cast<std::uint32_t>(value.size()), 4);
    data_.append(value);
    return *this;
}

PgCopyBinary& PgCopyBinary::Null() {
    // A length of all ones is COPY's NULL, and no bytes follow it.
    Put(0xFFFFFFFF, 4);
    return *this;
}

const std::string& PgCopyBinary::Finish() {
    // The end mark is a field count of all ones. The flag keeps a second Finish from adding
    // another.
    if (!finished_)
        Put(0xFFFF, 2);
    finished_ = true;
    return data_;
}

} // namespace velkor
