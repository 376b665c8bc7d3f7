#include "dashboard/MountDashboard.h"

#include "dashboard/AlarmWatch.h"
#include "dashboard/AnswerCache.h"
#include "dashboard/ArchivePool.h"
#include "dashboard/BeaconRows.h"
#include "dashboard/ChartAnswer.h"
#include "dashboard/DashboardFiles.h"
#include "dashboard/LatestAnswer.h"
#include "dashboard/RequestParameters.h"
#include "dashboard/StationsAnswer.h"

#include <httplib.h>

#include <memory>

namespace velkor::dashboard {
namespace {

using Pool = std::shared_ptr<ArchivePool>;
using MakeJson = std::function<ArchiveResult<nlohmann::json>(TelemetryArchive&)>;

// A thread serves one connection while it is kept alive: as many as the clients a busy
// read side has at once, most of them waiting for their next request.
constexpr std::size_t kServerThreads = 64;

// How many beacons go into one chunk of /api/beacons: some hundred kilobytes.
constexpr std::size_t kRowsPerChunk = 2000;

void Secure(httplib::Response& response) {
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
}

void Fail(httplib::Response& response, int status, const std::string& line) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(line + "\n", "text/plain; charset=utf-8");
}

ParameterLookup Parameters(const httplib::Request& request) {
    return [&request](const std::string& name) -> std::optional<std::string> {
        if (!request.has_param(name.c_str()))
            return std::nullopt;
        return request.get_param_value(name.c_str());
    };
}

// Answers with the body, or 503 with the archive's one-line error: an archive that is not
// there yet or is busy is the server's state, not the request's fault.
void Answer(httplib::Response& response, const ArchiveResult<std::string>& body, const char* contentType) {
    Secure(response);
    if (!body)
        return Fail(response, 503, body.Error().Message());
    response.set_header("Cache-Control", "no-store");
    response.set_content(*body, contentType);
}

ArchiveResult<std::string> WithArchive(ArchivePool& pool, const MakeJson& make) {
    auto lease = pool.Borrow();
    if (!lease)
        return lease.Error();
    ArchiveResult<nlohmann::json> json = make(***lease);
    if (!json) {
        (*lease)->Failed();
        return json.Error();
    }
    // A callsign or a source's name is whatever bytes came: a byte that is not UTF-8 shows as
    // U+FFFD instead of failing the answer.
    return json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void ServeFile(const DashboardFile& file, const httplib::Request& request, httplib::Response& response) {
    Secure(response);
    // The page's files change only with the program: a browser asks again each time and
    // gets 304 while the digest holds, so a new version is never hidden behind an old copy.
    response.set_header("Cache-Control", "no-cache");
    response.set_header("ETag", std::string(file.etag));
    response.set_header("Vary", "Accept-Encoding");
    if (request.get_header_value("If-None-Match") == file.etag) {
        response.status = 304;
        return;
    }
    // The HTTP library gzips text on the way out when the browser accepts it.
    response.set_content(file.bytes.data(), file.bytes.size(), std::string(file.contentType).c_str());
}

void MountFiles(httplib::Server& server) {
    for (const DashboardFile& file : DashboardFiles()) {
        const std::string path = file.path == "/index.html" ? std::string("/") : std::string(file.path);
        server.Get(path, [&file](const httplib::Request& request, httplib::Response& response) {
            ServeFile(file, request, response);
        });
    }
}

void MountCachedJson(httplib::Server& server, const std::string& path, const Pool& pool,
                     int cacheMilliseconds, MakeJson make) {
    auto cache = std::make_shared<AnswerCache>(std::chrono::milliseconds(cacheMilliseconds));
    server.Get(path, [pool, cache, make](const httplib::Request&, httplib::Response& response) {
        Answer(response, cache->Get([&] { return WithArchive(*pool, make); }), "application/json");
    });
}

void StreamBeacons(ArchivePool& pool, const BeaconsRequest& request, httplib::Response& response) {
    Secure(response);
    auto lease = pool.Borrow();
    if (!lease)
        return Fail(response, 503, lease.Error().Message());
    // The rows outlive the handler: the archive goes with them and is closed at their end.
    auto opened = BeaconRows::Open((*lease)->Keep(), request);
    if (!opened)
        return Fail(response, 503, opened.Error().Message());
    std::shared_ptr<BeaconRows> rows = std::move(*opened);
    response.set_header("Cache-Control", "no-store");
    const bool csv = request.format == BeaconsRequest::Format::Csv;
    // A failure after the first chunk can no longer change the status: the answer is cut
    // off, which the client sees as a broken transfer rather than a short table.
    response.set_chunked_content_provider(csv ? "text/csv; charset=utf-8" : "application/x-ndjson",
                                          [rows](std::size_t, httplib::DataSink& sink) {
                                              std::string chunk;
                                              const auto more = rows->Next(chunk, kRowsPerChunk);
                                              if (!more)
                                                  return false;
                                              if (!chunk.empty() && !sink.write(chunk.data(), chunk.size()))
                                                  return false;
                                              if (!*more)
                                                  sink.done();
                                              return true;
                                          });
}

void MountQueries(httplib::Server& server, DashboardContext& context, const Pool& pool) {
    server.Get("/api/chart", [&context, pool](const httplib::Request& request, httplib::Response& response) {
        const auto parsed = ParseChartRequest(Parameters(request));
        if (const auto* bad = std::get_if<BadRequest>(&parsed)) {
            Secure(response);
            return Fail(response, 400, bad->reason);
        }
        const auto& chart = std::get<ChartParameters>(parsed);
        Answer(response,
               WithArchive(
                   *pool,
                   [&](TelemetryArchive& archive) { return ChartAnswer(archive, context.limits, chart); }),
               "application/json");
    });
    server.Get("/api/beacons", [pool](const httplib::Request& request, httplib::Response& response) {
        const auto parsed = ParseBeaconsRequest(Parameters(request));
        if (const auto* bad = std::get_if<BadRequest>(&parsed)) {
            Secure(response);
            return Fail(response, 400, bad->reason);
        }
        StreamBeacons(*pool, std::get<BeaconsRequest>(parsed), response);
    });
}

} // namespace

void TuneForDashboard(httplib::Server& server) {
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    server.new_task_queue = [] {
        return new httplib::ThreadPool(kServerThreads);
    };
}

void MountDashboard(httplib::Server& server, DashboardContext& context) {
    const Pool pool = std::make_shared<ArchivePool>(context.openArchive);
    MountFiles(server);
    MountCachedJson(server, "/api/latest", pool, context.cacheMilliseconds,
                    [&context](TelemetryArchive& archive) {
                        return LatestAnswer(archive, context.limits, context.clock());
                    });
    auto alarms = std::make_shared<AlarmWatch>(context.limits);
    MountCachedJson(server, "/api/alarms", pool, context.cacheMilliseconds,
                    [alarms](TelemetryArchive& archive) { return alarms->Answer(archive); });
    MountCachedJson(server, "/api/stations", pool, context.cacheMilliseconds, StationsAnswer);
    MountQueries(server, context, pool);
}

} // namespace velkor::dashboard
