#pragma once

#include "SynthRecording.h"

#include <QString>

namespace velkor::ui::testing {

// The recording without its timestamp frames: its beacons are then timed by the satellite's
// clock in the archive.
synth::Bytes WithoutTimestamps(const synth::Bytes& recording);

// An archive file for the History window's tests and pictures, made by importing generated
// recordings: three passes with reception times from 2026-03-14 10:00 UTC, and a day later
// two passes heard without any (timed by the satellite's clock).
// Returns the archive's path in folder; stops the program when the import fails.
QString MakeHistoryArchive(const QString& folder);

} // namespace velkor::ui::testing
