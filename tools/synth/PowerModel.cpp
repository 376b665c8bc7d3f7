#include "PowerModel.h"

#include <algorithm>
#include <cmath>

namespace velkor::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr auto kOrbitEpoch = static_cast<double>(PowerModel::kLaunchTime);
constexpr double kSunlitFraction = 0.63;    // the rest of the orbit is in the Earth's shadow
constexpr double kTumbleSeconds = 420.0;    // slow tumble: each panel faces the sun in turn
constexpr double kBatteryCapacity = 1400.0; // mAh
constexpr double kStepSeconds = 20.0;
constexpr double kPanelPeakCurrent = 750.0; // mA, panel facing the sun at full illumination

double OrbitPhase(double t) {
    const double phase = std::fmod((t - kOrbitEpoch) / PowerModel::kOrbitSeconds + 0.13, 1.0);
    return phase < 0.0 ? phase + 1.0 : phase;
}

// Open-circuit voltage of the two-cell pack plus the drop or rise across its resistance.
double BatteryVolt(double stateOfCharge, double netCurrent) {
    return 7150.0 + 1050.0 * stateOfCharge + 0.25 * netCurrent;
}

double PanelVolt(double projection) {
    return 4100.0 + 900.0 * std::sqrt(projection);
}

// First-order lag: heat capacity against the sun's or the eclipse's pull.
double Approach(double value, double target, double dt, double tau) {
    return target + (value - target) * std::exp(-dt / tau);
}

} // namespace

PowerModel::PowerModel(std::uint64_t seed, std::int64_t startTime)
    : rng_(seed)
    , now_(static_cast<double>(startTime) - 2.0 * kOrbitSeconds)
    , epsTemp_{8.0, 18.0, 5.0, 5.0, 5.0, 10.0}
    , comTemp_{16.0, 19.0}
    , obcTemp_{21.0, 24.0} {
    // Two orbits before the start bring battery and temperatures to their usual swing.
    AdvanceTo(startTime, false);
}

double PowerModel::Illumination(double t) const {
    const double phase = OrbitPhase(t);
    if (phase >= kSunlitFraction)
        return 0.0;
    return 0.75 + 0.25 * std::sin(kPi * phase / kSunlitFraction);
}

double PowerModel::PanelProjection(double t, int panel) const {
    const double angle = 2.0 * kPi * ((t - kOrbitEpoch) / kTumbleSeconds + panel / 3.0);
    return 0.08 + 0.92 * std::max(0.0, std::cos(angle));
}

double PowerModel::MeanLoadCurrent(double batteryVolt, bool inPass) const {
    const double txDuty = inPass ? 0.35 : 0.08;
    const double rail3v3 = 92.0 + (gpsOn_ ? 35.0 : 0.0) + 64.0 + txDuty * (560.0 - 64.0);
    const double rail5v = (cameraOn_ ? 185.0 : 0.0) + 135.0 + (heaterOn_ ? 240.0 : 0.0);
    return (3.3 * rail3v3 + 5.0 * rail5v) / (batteryVolt / 1000.0) / 0.88;
}

double PowerModel::ChargeCurrent(double t, double batteryVolt) const {
    const double illumination = Illumination(t);
    double milliwatts = 0.0;
    for (int panel = 0; panel < 3; ++panel) {
        const double projection = PanelProjection(t, panel);
        milliwatts += PanelVolt(projection) * kPanelPeakCurrent * illumination * projection / 1000.0;
    }
    return 0.9 * milliwatts / (batteryVolt / 1000.0);
}

void PowerModel::AdvanceTo(std::int64_t t, bool inPass) {
    const auto target = static_cast<double>(t);
    while (now_ + kStepSeconds <= target)
        Step(kStepSeconds, inPass);
    if (now_ < target)
        Step(target - now_, inPass);
}

void PowerModel::Step(double dt, bool inPass) {
    const double t = now_ + dt;
    const double volt = BatteryVolt(stateOfCharge_, netCurrent_);
    const double load = MeanLoadCurrent(volt, inPass);
    double charge = ChargeCurrent(t, volt);
    if (stateOfCharge_ >= 0.995 && charge > load)
        charge = load + 15.0; // full: the charger backs off to a trickle
    netCurrent_ = charge - load;
    stateOfCharge_ = std::clamp(stateOfCharge_ + netCurrent_ * dt / 3600.0 / kBatteryCapacity, 0.05, 1.0);

    const bool sunlit = Illumination(t) > 0.0;
    epsTemp_[0] = Approach(epsTemp_[0], (sunlit ? 12.0 : 4.0) + (heaterOn_ ? 7.0 : 0.0), dt, 2500.0);
    epsTemp_[1] = Approach(epsTemp_[1], sunlit ? 23.0 : 13.0, dt, 1500.0);
    for (int panel = 0; panel < 3; ++panel) {
        const double sunTarget = 28.0 + 8.0 * PanelProjection(t, panel);
        const double shadowTarget =
            -25.0 + 3.0 * panel; // each panel sees the warm Earth a little differently
        auto& temp = epsTemp_[static_cast<std::size_t>(2 + panel)];
        temp = Approach(temp, sunlit ? sunTarget : shadowTarget, dt, 700.0 + 80.0 * panel);
    }
    epsTemp_[5] = Approach(epsTemp_[5], sunlit ? 16.0 : 4.0, dt, 3000.0);
    const double radioHeat = inPass ? 5.0 : 0.0;
    comTemp_[0] = Approach(comTemp_[0], (sunlit ? 19.0 : 12.0) + radioHeat, dt, 1400.0);
    comTemp_[1] = Approach(comTemp_[1], (sunlit ? 22.0 : 15.0) + radioHeat, dt, 1700.0);
    obcTemp_[0] = Approach(obcTemp_[0], sunlit ? 24.0 : 18.0, dt, 2000.0);
    obcTemp_[1] = Approach(obcTemp_[1], sunlit ? 27.0 : 21.0, dt, 2300.0);
    now_ = t;
    SwitchLoads();
}

void PowerModel::SwitchLoads() {
    if (!Sunlit())
        cameraOn_ = false;
    else if (!cameraOn_ && rng_.Chance(0.015))
        cameraOn_ = true;
    else if (cameraOn_ && rng_.Chance(0.12))
        cameraOn_ = false;
    if (epsTemp_[0] < 5.5)
        heaterOn_ = true;
    else if (epsTemp_[0] > 9.0)
        heaterOn_ = false;
    if (gpsOn_ ? rng_.Chance(0.003) : rng_.Chance(0.05))
        gpsOn_ = !gpsOn_;
}

PowerSample PowerModel::Sample(bool transmitting) {
    PowerSample s;
    const double pvMilliwatts = SamplePanels(s);
    SampleOutputs(s, transmitting);
    SampleBattery(s, pvMilliwatts);
    s.obcCurrent = {
        84.0 + rng_.Normal(3.0), 21.0 + rng_.Normal(1.5),    gpsOn_ ? 62.0 + rng_.Normal(3.0) : 0.0,
        12.0 + rng_.Normal(1.0), std::abs(rng_.Normal(0.5)), 5.0 + rng_.Normal(0.6)};
    for (std::size_t i = 0; i < s.epsTemp.size(); ++i)
        s.epsTemp[i] = epsTemp_[i] + rng_.Normal(0.3);
    s.comTemp = {comTemp_[0] + (transmitting ? 2.5 : 0.0) + rng_.Normal(0.15),
                 comTemp_[1] + rng_.Normal(0.15)};
    s.obcTemp = {obcTemp_[0] + rng_.Normal(0.1), obcTemp_[1] + rng_.Normal(0.1)};
    return s;
}

// Fills the panels' voltages and currents; returns the power they deliver, in mW.
double PowerModel::SamplePanels(PowerSample& s) {
    const double illumination = Illumination(now_);
    double pvMilliwatts = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double projection = PanelProjection(now_, static_cast<int>(k));
        if (illumination > 0.0) {
            s.pvCurrent[k] = std::max(0.0, kPanelPeakCurrent * illumination * projection + rng_.Normal(4.0));
            s.pvVolt[k] = PanelVolt(projection) + rng_.Normal(12.0);
        } else {
            s.pvCurrent[k] = std::abs(rng_.Normal(0.8));
            s.pvVolt[k] = 35.0 + std::abs(rng_.Normal(20.0));
        }
        pvMilliwatts += s.pvVolt[k] * s.pvCurrent[k] / 1000.0;
    }
    return pvMilliwatts;
}

// The seven outputs: OBC and radio on 3.3 V (the radio draws most while it sends), camera,
// attitude control and battery heater on 5 V, two spare outputs.
void PowerModel::SampleOutputs(PowerSample& s, bool transmitting) {
    const double adcs = 105.0 + 45.0 * std::abs(std::sin(4.0 * kPi * (now_ - kOrbitEpoch) / kTumbleSeconds));
    s.outputCurrent = {92.0 + (gpsOn_ ? 35.0 : 0.0) + rng_.Normal(4.0),
                       transmitting ? 560.0 + rng_.Normal(12.0) : 64.0 + rng_.Normal(3.0),
                       cameraOn_ ? 185.0 + rng_.Normal(6.0) : 0.0,
                       adcs + rng_.Normal(4.0),
                       heaterOn_ ? 240.0 + rng_.Normal(5.0) : 0.0,
                       std::abs(rng_.Normal(0.7)),
                       std::abs(rng_.Normal(0.7))};
}

// Battery current in or out is what the panels give less what the outputs take, both seen
// from the battery's side of the converters.
void PowerModel::SampleBattery(PowerSample& s, double pvMilliwatts) {
    const auto& out = s.outputCurrent;
    const double volt = BatteryVolt(stateOfCharge_, netCurrent_);
    const double load = (3.3 * (out[0] + out[1] + out[5] + out[6]) + 5.0 * (out[2] + out[3] + out[4])) /
                        (volt / 1000.0) / 0.88;
    double charge = 0.9 * pvMilliwatts / (volt / 1000.0);
    if (stateOfCharge_ >= 0.995 && charge > load) {
        // Full: the charger moves the panels off their best point and takes only what the
        // loads and a trickle need.
        const double limited = load + 15.0;
        for (double& current : s.pvCurrent)
            current *= limited / charge;
        charge = limited;
    }
    const double net = charge - load;
    s.batteryIn = std::max(0.0, net);
    s.batteryOut = std::max(0.0, -net);
    s.batteryVolt = BatteryVolt(stateOfCharge_, net) + rng_.Normal(5.0);
    s.batteryMode = s.batteryVolt < 7000.0 ? 1 : s.batteryVolt < 7400.0 ? 2 : stateOfCharge_ >= 0.98 ? 4 : 3;
}

} // namespace velkor::synth
