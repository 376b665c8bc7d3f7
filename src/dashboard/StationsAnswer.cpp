/*
 * Builds the /api/stations JSON object from the archive's station summaries, one entry per station
 * in the order Stations() gives them; an archive error is returned as is, with no answer.
 */
#include "dashboard/StationsAnswer.h"

#include "dashboard/JsonAnswer.h"

namespace velkor::dashboard {

ArchiveResult<nlohmann::json> StationsAnswer(TelemetryArchive& archive) {
    auto stations = archive.Stations();
    if (!stations)
        return stations.Error();
    nlohmann::json list = nlohmann::json::array();
    for (const StationSummary& station : *stations) {
        // A station with no location gets JSON null rather than a missing key, so each entry has
        // the same six keys.
        nlohmann::json location = nullptr;
        if (station.location)
            location = {{"latitude", station.location->latitude}, {"longitude", station.location->longitude}};
        list.push_back({{"station", station.station},
                        {"beacons", station.beacons},
                        {"receptions", station.receptions},
                        {"first", TimeJson(station.first)},
                        {"last", TimeJson(station.last)},
                        {"location", std::move(location)}});
    }
    return nlohmann::json{{"stations", std::move(list)}};
}

} // namespace velkor::dashboard
