#pragma once

#include "PowerModel.h"
#include "SynthRandom.h"
#include "SynthRecording.h"

#include <array>
#include <cstdint>
#include <span>

namespace velkor::synth {

// The satellite's three computers. The power system's restart cuts every board's supply,
// so the radio and the on-board computer restart with it.
enum class Subsystem { Eps, Com, Obc };

// Where a ground-station pass stands: outside one, or inside pass number pass, with its
// progress from acquisition (0) to loss of signal (1).
struct Contact {
    bool inPass = false;
    int pass = -1;
    double progress = 0.0;
};

// The satellite as its beacons show it: power and heat (PowerModel), three clocks a few
// seconds off the ground's, boot counts and causes, and counters that only grow, except
// those that count since the last boot.
class SatelliteModel {
public:
    SatelliteModel(std::uint64_t seed, std::int64_t startTime);

    // Moves the satellite on to time t; earlier times are ignored.
    void AdvanceTo(std::int64_t t, const Contact& contact);
    void Reboot(Subsystem which);

    // Beacon bodies as the satellite sends them now: KISS command byte 0, then the payload.
    Bytes Kind0Beacon();
    Bytes Kind1Beacon();

private:
    struct Boot {
        std::uint32_t count = 0;
        std::uint32_t cause = 0;
        std::int64_t time = 0;
    };
    // What the radio has done over a stretch of time: a beacon every ten seconds, and a
    // command heard now and then.
    struct RadioTraffic {
        double txCount = 0, rxCount = 0, txBytes = 0, rxBytes = 0;
    };
    static RadioTraffic TrafficOver(double seconds);

    void SetBootState(std::int64_t startTime);
    void AdvanceClocks(double dt);
    void RebootCom();
    void RebootObc();
    std::uint32_t NewCause(std::uint32_t old, std::span<const std::uint32_t> causes);
    std::uint32_t ClockField(double offset) const;
    double AgeDays() const;
    void PutKind1Eps(Bytes& body) const;
    void PutKind1Com(Bytes& body);
    void PutKind1Obc(Bytes& body) const;
    void FinishPayload(Bytes& body, int tailOffset);

    SynthRandom rng_;
    PowerModel power_;
    std::int64_t now_;
    Contact contact_;
    // The lifetime counters are functions of the time since this moment, so that
    // recordings of different days continue one another.
    std::int64_t launch_;
    Boot eps_, com_, obc_;
    std::array<std::uint32_t, 4> watchdogCounts_{}; // I2C, ground, CSP #1, CSP #2
    std::uint32_t obcSoftwareCount_ = 0;
    std::int64_t lastContact_ = 0;
    double epsClockOffset_ = -3.0, comClockOffset_ = -1.0, obcClockOffset_ = 2.0; // seconds
    double lastRssi_ = -104.0, lastRfError_ = 0.0;
    std::int64_t watchdogPhase_ = 0;
};

} // namespace velkor::synth
