#include "SatelliteModel.h"

#include <algorithm>
#include <cmath>

namespace velkor::synth {
namespace {

constexpr double kDay = 86400.0;
constexpr double kBeaconPeriod = 10.0; // seconds between the satellite's own beacons
constexpr std::int64_t kYear = 365 * 86400;
constexpr double kGroundWatchdog = 172800.0; // seconds without a ground contact before a reset

// The network header in front of every beacon (priority, addresses, ports). With this
// satellite's addresses two of its bytes are FEND and FESC, so every beacon needs escaping.
constexpr std::array<std::uint8_t, 4> kKind0Header{0x8A, 0xC0, 0xDB, 0x00};
constexpr std::array<std::uint8_t, 4> kKind1Header{0x8A, 0xC0, 0xDB, 0x08};

constexpr std::array<std::uint32_t, 6> kEpsCauses{
    1, 2, 3, 4, 5, 6}; // power-on, ground/I2C/CSP watchdog, command, brown-out
constexpr std::array<std::uint32_t, 5> kComCauses{0x01, 0x02, 0x04, 0x08, 0x10};
constexpr std::array<std::uint32_t, 5> kObcCauses{1, 2, 3, 4, 5};

std::int64_t RoundClamped(double value, std::int64_t lo, std::int64_t hi) {
    return std::clamp(static_cast<std::int64_t>(std::llround(value)), lo, hi);
}
void PutU8(Bytes& body, int offset, double value) {
    PutLE(body, offset, 1, RoundClamped(value, 0, 255));
}
void PutU16(Bytes& body, int offset, double value) {
    PutLE(body, offset, 2, RoundClamped(value, 0, 65535));
}
void PutS16(Bytes& body, int offset, double value) {
    PutLE(body, offset, 2, static_cast<std::uint16_t>(RoundClamped(value, -32768, 32767)));
}
void PutU32(Bytes& body, int offset, double value) {
    PutLE(body, offset, 4, static_cast<std::uint64_t>(RoundClamped(std::floor(value), 0, 4294967295)));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// A recording far from the launch date counts as if launched one to five years before it:
// the lifetime counters stay inside 32 bits, and recordings of 2025-11 to 2029-11 all see
// the same launch.
SatelliteModel::SatelliteModel(std::uint64_t seed, std::int64_t startTime)
    : rng_(SynthRandom::StreamSeed(seed, 0))
    , power_(SynthRandom::StreamSeed(seed, 1), startTime)
    , now_(startTime)
    , launch_(std::clamp(PowerModel::kLaunchTime, startTime - 5 * kYear, startTime - kYear)) {
    SetBootState(startTime);
}

SatelliteModel::RadioTraffic SatelliteModel::TrafficOver(double seconds) {
    RadioTraffic traffic;
    traffic.txCount = seconds / kBeaconPeriod * 1.04;
    traffic.txBytes = traffic.txCount * 121.0;
    traffic.rxCount = seconds / kDay * 140.0;
    traffic.rxBytes = traffic.rxCount * 38.0;
    return traffic;
}

double SatelliteModel::AgeDays() const {
    return static_cast<double>(now_ - launch_) / kDay;
}

namespace {

// Restarts that happen every interval seconds, the first offset seconds after the launch:
// how many there were up to age, and when the last one was (or 0 and the launch).
struct Schedule {
    std::int64_t interval;
    std::int64_t offset;
};
struct BootsSoFar {
    std::uint32_t count;
    std::int64_t last; // seconds after the launch
};
BootsSoFar Boots(Schedule schedule, std::int64_t age) {
    if (age < schedule.offset)
        return {0, 0};
    const std::int64_t count = (age - schedule.offset) / schedule.interval + 1;
    return {static_cast<std::uint32_t>(count), schedule.offset + (count - 1) * schedule.interval};
}

constexpr Schedule kEpsBoots{267840, 0};      // every 3.1 days: all three computers restart
constexpr Schedule kComBoots{950400, 457920}; // the radio alone, every 11 days
constexpr Schedule kObcBoots{691200, 233280}; // the on-board computer alone, every 8 days

} // namespace

// The restarts before the recording follow fixed schedules from the launch on, so that a
// later recording sees every restart since an earlier one: a higher count, another cause,
// uptime counted from then.
void SatelliteModel::SetBootState(std::int64_t startTime) {
    const std::int64_t age = startTime - launch_;
    const BootsSoFar eps = Boots(kEpsBoots, age), com = Boots(kComBoots, age), obc = Boots(kObcBoots, age);
    eps_.count = 11 + eps.count;
    eps_.time = launch_ + eps.last;
    eps_.cause = kEpsCauses[eps_.count % kEpsCauses.size()];
    com_.count = 2 + eps.count + com.count;
    com_.time = launch_ + std::max(eps.last, com.last);
    com_.cause = kComCauses[com_.count % kComCauses.size()];
    obc_.count = 6 + eps.count + obc.count;
    obc_.time = launch_ + std::max(eps.last, obc.last);
    obc_.cause = kObcCauses[obc_.count % kObcCauses.size()];

    const double days = AgeDays();
    watchdogCounts_ = {static_cast<std::uint32_t>(days / 40.0), 1 + static_cast<std::uint32_t>(days / 90.0),
                       static_cast<std::uint32_t>(days / 25.0), static_cast<std::uint32_t>(days / 33.0)};
    obcSoftwareCount_ = 3 + static_cast<std::uint32_t>(days / 14.0);
    lastContact_ = startTime - 5400 - rng_.Int(0, 36000);
    watchdogPhase_ = rng_.Int(0, 119);
}

void SatelliteModel::AdvanceTo(std::int64_t t, const Contact& contact) {
    if (t < now_)
        return;
    power_.AdvanceTo(t, contact.inPass);
    if (contact.inPass && contact.pass != contact_.pass) {
        // At acquisition the ground station sets the clock and feeds the ground watchdog.
        obcClockOffset_ = 0.3 + rng_.Normal(0.1);
        lastContact_ = t;
    }
    AdvanceClocks(static_cast<double>(t - now_));
    now_ = t;
    contact_ = contact;
    if (contact.inPass) {
        const double elevation = std::sin(3.141592653589793 * contact.progress);
        lastRssi_ = -112.0 + 24.0 * elevation + rng_.Normal(2.5);
        lastRfError_ = 9200.0 * std::cos(3.141592653589793 * contact.progress) + rng_.Normal(60.0);
    }
}

void SatelliteModel::AdvanceClocks(double dt) {
    epsClockOffset_ -= dt * 0.2 / 3600.0;
    comClockOffset_ += dt * 0.05 / 3600.0;
    obcClockOffset_ += dt * 0.4 / 3600.0;
}

std::uint32_t SatelliteModel::NewCause(std::uint32_t old, std::span<const std::uint32_t> causes) {
    std::uint32_t cause = old;
    while (cause == old)
        cause = causes[static_cast<std::size_t>(rng_.Int(0, static_cast<std::int64_t>(causes.size()) - 1))];
    return cause;
}

void SatelliteModel::Reboot(Subsystem which) {
    if (which == Subsystem::Com) {
        RebootCom();
        return;
    }
    if (which == Subsystem::Obc) {
        RebootObc();
        return;
    }
    ++eps_.count;
    eps_.cause = NewCause(eps_.cause, kEpsCauses);
    eps_.time = now_;
    if (eps_.cause >= 2 && eps_.cause <= 4)
        ++watchdogCounts_[eps_.cause - 2]; // causes 2 to 4 are the I2C, ground and CSP watchdogs
    RebootCom();
    RebootObc();
}

void SatelliteModel::RebootCom() {
    ++com_.count;
    com_.cause = NewCause(com_.cause, kComCauses);
    com_.time = now_;
}

void SatelliteModel::RebootObc() {
    ++obc_.count;
    obc_.cause = NewCause(obc_.cause, kObcCauses);
    obc_.time = now_;
    if (obc_.cause == 3)
        ++obcSoftwareCount_; // a software watchdog reset
}

std::uint32_t SatelliteModel::ClockField(double offset) const {
    return static_cast<std::uint32_t>(
        RoundClamped(std::floor(static_cast<double>(now_) + offset), 0, 4294967295));
}

// Bytes after the last field: a CRC-32 of everything before it, then a short
// authentication tag, which looks like random bytes.
void SatelliteModel::FinishPayload(Bytes& body, int tailOffset) {
    PutLE(body, tailOffset, 4, Crc32(body.data() + 1, static_cast<std::size_t>(tailOffset)));
    for (int i = tailOffset + 4; i + 1 < static_cast<int>(body.size()); ++i)
        PutLE(body, i, 1, rng_.Byte());
}

Bytes SatelliteModel::Kind0Beacon() {
    const PowerSample s = power_.Sample(rng_.Chance(contact_.inPass ? 0.35 : 0.08));
    Bytes body = velkor::synth::Kind0Body();
    for (int i = 0; i < 4; ++i)
        PutLE(body, i, 1, kKind0Header[static_cast<std::size_t>(i)]);
    // Payload byte 4 is both the beacon kind and the low byte of the EPS clock.
    PutLE(body, 4, 4, ClockField(epsClockOffset_) & ~0xFFu);
    for (int k = 0; k < 3; ++k)
        PutU16(body, 8 + 2 * k, s.pvVolt[static_cast<std::size_t>(k)]);
    PutU16(body, 14, s.batteryVolt);
    for (int k = 0; k < 7; ++k)
        PutU16(body, 16 + 2 * k, s.outputCurrent[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 3; ++k)
        PutU16(body, 30 + 2 * k, s.pvCurrent[static_cast<std::size_t>(k)]);
    PutU16(body, 36, s.batteryIn);
    PutU16(body, 38, s.batteryOut);
    for (int k = 0; k < 6; ++k)
        PutS16(body, 40 + 2 * k, s.epsTemp[static_cast<std::size_t>(k)]);
    PutU8(body, 52, s.batteryMode);
    PutLE(body, 53, 4, ClockField(comClockOffset_));
    PutS16(body, 57, s.comTemp[0] * 10.0);
    PutS16(body, 59, s.comTemp[1] * 10.0);
    PutS16(body, 61, lastRssi_);
    PutS16(body, 63, lastRfError_);
    PutS16(body, 65, -121.0 + (contact_.inPass ? 3.0 : 0.0) + rng_.Normal(1.5));
    PutLE(body, 67, 4, ClockField(obcClockOffset_));
    for (int k = 0; k < 6; ++k)
        PutU16(body, 71 + 2 * k, s.obcCurrent[static_cast<std::size_t>(k)]);
    PutS16(body, 83, s.obcTemp[0] * 10.0);
    PutS16(body, 85, s.obcTemp[1] * 10.0);
    FinishPayload(body, 87);
    return body;
}

Bytes SatelliteModel::Kind1Beacon() {
    Bytes body = velkor::synth::Kind1Body();
    for (int i = 0; i < 4; ++i)
        PutLE(body, i, 1, kKind1Header[static_cast<std::size_t>(i)]);
    PutKind1Eps(body);
    PutKind1Com(body);
    PutKind1Obc(body);
    FinishPayload(body, 127);
    return body;
}

// Payload bytes 4 to 59: the power system's clock, watchdogs, boots, latch-ups and outputs.
void SatelliteModel::PutKind1Eps(Bytes& body) const {
    PutLE(body, 4, 4, (ClockField(epsClockOffset_) & ~0xFFu) | 1u);
    PutU32(body, 8, 600.0 - static_cast<double>((now_ + watchdogPhase_) % 120)); // pinged every two minutes
    PutU32(body, 12, std::max(0.0, kGroundWatchdog - static_cast<double>(now_ - lastContact_)));
    PutU32(body, 16, eps_.count);
    for (int k = 0; k < 4; ++k)
        PutU32(body, 20 + 4 * k, watchdogCounts_[static_cast<std::size_t>(k)]);
    PutU8(body, 36, 8.0 - static_cast<double>((now_ / 60 + watchdogPhase_) % 4));
    PutU8(body, 37, 8.0 - static_cast<double>((now_ / 60 + watchdogPhase_ + 2) % 4));
    PutU8(body, 38, eps_.cause);
    constexpr std::array<double, 6> latchUpDays{17.0, 29.0, 61.0, 45.0, 120.0, 200.0};
    for (int k = 0; k < 6; ++k)
        PutU16(body, 39 + 2 * k, std::floor(AgeDays() / latchUpDays[static_cast<std::size_t>(k)] + 0.37 * k));
    const std::array<bool, 8> outputs{true,  true,  power_.CameraOn(), true, power_.HeaterOn(),
                                      false, false, power_.GpsOn()};
    for (int k = 0; k < 8; ++k)
        PutU8(body, 51 + k, outputs[static_cast<std::size_t>(k)] ? 1 : 0);
    PutU8(body, 59, 2); // maximum power point tracking
}

// Payload bytes 60 to 103: the radio's clock, duty, traffic in total and since its boot.
void SatelliteModel::PutKind1Com(Bytes& body) {
    PutLE(body, 60, 4, ClockField(comClockOffset_));
    PutU8(body, 64, contact_.inPass ? 30.0 + rng_.Int(0, 10) : 6.0 + rng_.Int(0, 4));
    RadioTraffic total = TrafficOver(static_cast<double>(now_ - launch_));
    total.txCount += 1500.0; // commissioning, before the counters were kept this way
    total.rxCount += 300.0;
    const RadioTraffic sinceBoot = TrafficOver(static_cast<double>(now_ - com_.time));
    PutU32(body, 65, total.txCount);
    PutU32(body, 69, total.rxCount);
    PutU32(body, 73, total.txBytes);
    PutU32(body, 77, total.rxBytes);
    PutU16(body, 81, com_.count);
    PutU32(body, 83, com_.cause);
    PutU32(body, 87, sinceBoot.txBytes);
    PutU32(body, 91, sinceBoot.rxBytes);
    PutU8(body, 95, 0x07);
    PutU32(body, 96, sinceBoot.txCount);
    PutU32(body, 100, sinceBoot.rxCount);
}

// Payload bytes 104 to 126: the on-board computer's clock, power switches, boots and uptime.
void SatelliteModel::PutKind1Obc(Bytes& body) const {
    PutLE(body, 104, 4, ClockField(obcClockOffset_));
    const std::array<bool, 6> obcPower{true, true, power_.GpsOn(), false, true, power_.CameraOn()};
    for (int k = 0; k < 6; ++k)
        PutU8(body, 108 + k, obcPower[static_cast<std::size_t>(k)] ? 1 : 0);
    PutU16(body, 114, obcSoftwareCount_);
    PutU8(body, 116, 1); // file system mounted
    PutU16(body, 117, obc_.count);
    PutU32(body, 119, obc_.cause);
    PutU32(body, 123, static_cast<double>(now_ - obc_.time)); // uptime in seconds
}

} // namespace velkor::synth
