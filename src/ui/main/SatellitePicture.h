#pragma once

#include <QImage>
#include <QSize>

namespace velkor::ui {

// The Info window's picture: a 1U cube satellite with body-mounted solar cells and its four
// whip antennas deployed, over the Earth's limb, drawn here rather than taken from a file.
class SatellitePicture {
public:
    static constexpr QSize kSize{300, 215};

    // Always the same picture: the star field comes from a fixed seed.
    static QImage Draw(QSize size = kSize);
};

} // namespace velkor::ui
