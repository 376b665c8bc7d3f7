#pragma once

#include "SynthRandom.h"

#include <array>
#include <cstdint>

namespace velkor::synth {

// What the power system's sensors read at one moment, in the units the beacons carry:
// millivolts, milliamperes and degrees Celsius.
struct PowerSample {
    std::array<double, 3> pvVolt{};
    std::array<double, 3> pvCurrent{};
    double batteryVolt = 0;
    double batteryIn = 0;
    double batteryOut = 0;
    std::array<double, 7> outputCurrent{}; // the seven switched outputs
    std::array<double, 6> obcCurrent{};
    int batteryMode = 3;
    std::array<double, 6> epsTemp{};
    std::array<double, 2> comTemp{};
    std::array<double, 2> obcTemp{};
};

// Sunlight, battery and heat of the satellite over its ~95-minute orbit: the panels give
// current while sunlit and tumbling, the battery charges in the sun and drains in eclipse,
// and every temperature follows the sun with its own lag.
class PowerModel {
public:
    static constexpr double kOrbitSeconds = 5700.0;
    // 2024-11-04 00:00:00 UTC: the orbit's phase and the satellite's lifetime counters start here.
    static constexpr std::int64_t kLaunchTime = 1730678400;

    PowerModel(std::uint64_t seed, std::int64_t startTime);

    // Integrates battery and temperatures up to t; earlier times are ignored.
    void AdvanceTo(std::int64_t t, bool inPass);
    // The sensors now, with their noise. transmitting: the radio is sending at this moment.
    PowerSample Sample(bool transmitting);

    bool Sunlit() const { return Illumination(now_) > 0.0; }
    bool CameraOn() const { return cameraOn_; }
    bool HeaterOn() const { return heaterOn_; }
    bool GpsOn() const { return gpsOn_; }

private:
    double Illumination(double t) const; // 0 in eclipse, 0.75 to 1 in sunlight
    double PanelProjection(double t, int panel) const;
    double MeanLoadCurrent(double batteryVolt, bool inPass) const;
    double ChargeCurrent(double t, double batteryVolt) const;
    void Step(double dt, bool inPass);
    double SamplePanels(PowerSample& s);
    void SampleOutputs(PowerSample& s, bool transmitting);
    void SampleBattery(PowerSample& s, double pvMilliwatts);
    void SwitchLoads();

    SynthRandom rng_;
    double now_;
    double stateOfCharge_ = 0.85;
    double netCurrent_ = 0;           // battery current of the last step, charging positive
    std::array<double, 6> epsTemp_{}; // battery, board, three panels, structure
    std::array<double, 2> comTemp_{};
    std::array<double, 2> obcTemp_{};
    bool cameraOn_ = false;
    bool heaterOn_ = false;
    bool gpsOn_ = true;
};

} // namespace velkor::synth
