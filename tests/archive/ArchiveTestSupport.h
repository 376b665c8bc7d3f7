/*
 * Helpers for the archive tests. Each one calls an archive or importer operation and turns a
 * failed ArchiveResult into a std::runtime_error that carries its message, so a test stops at the
 * first failure without checking results itself. Open, import, info and cursor reads all go
 * through them.
 */
#pragma once

#include "BuildPaths.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"
#include "archive/OpenArchive.h"
#include "archive/RecordingImporter.h"
#include "archive/SqliteArchive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace velkor::test {

// An archive file in a scratch folder, opened for writing.
inline std::unique_ptr<SqliteArchive> OpenWritable(const std::string& path) {
    auto archive = SqliteArchive::Open(path, {true});
    if (!archive)
        throw std::runtime_error(archive.Error().Message());
    // The result holds a unique_ptr, which cannot be copied, so it is moved out.
    return std::move(*archive);
}

// An archive file another program wrote, opened for reading only.
inline std::unique_ptr<SqliteArchive> OpenForReading(const std::string& path) {
    auto archive = SqliteArchive::Open(path, {false});
    if (!archive)
        throw std::runtime_error(archive.Error().Message());
    return std::move(*archive);
}

// Any archive, by its name (see OpenArchive), opened for writing.
inline std::unique_ptr<TelemetryArchive> OpenWritableArchive(const std::string& name) {
    auto archive = OpenArchive(name, {true});
    if (!archive)
        throw std::runtime_error(archive.Error().Message());
    return std::move(*archive);
}

// A fresh RecordingImporter is made for each call and used for one import only.
inline ImportReport Import(TelemetryArchive& archive, const std::string& recording) {
    auto report = RecordingImporter(archive).Import(recording);
    if (!report)
        throw std::runtime_error(report.Error().Message());
    return *report;
}

inline ArchiveInfo InfoOf(TelemetryArchive& archive) {
    auto info = archive.Info();
    if (!info)
        throw std::runtime_error(info.Error().Message());
    return *info;
}

// Reads the cursor until Next reports false. An error from Next throws, and the rows read so far
// are dropped.
inline std::vector<BeaconRow> Rows(TelemetryArchive& archive, const BeaconQuery& query) {
    auto cursor = archive.OpenCursor(query);
    if (!cursor)
        throw std::runtime_error(cursor.Error().Message());
    std::vector<BeaconRow> rows;
    // One row is reused for every Next, and push_back stores a copy of it each time.
    BeaconRow row;
    for (;;) {
        const ArchiveResult<bool> more = (*cursor)->Next(row);
        if (!more)
            throw std::runtime_error(more.Error().Message());
        if (!*more)
            return rows;
        rows.push_back(row);
    }
}

// Every beacon of a kind: its body, time and receptions.
inline std::vector<BeaconRow> Beacons(TelemetryArchive& archive, RecordKind kind) {
    BeaconQuery query;
    query.kind = kind;
    query.withBodies = true;
    return Rows(archive, query);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the iterators meet at once and the result is an empty string
    // rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only joins the folder and the name; it does not check that the file exists.
inline std::string Samples(const std::string& name) {
    return std::string(velkor::build::samplesDir) + "/" + name;
}

} // namespace velkor::test
