#pragma once

#include <QIcon>

namespace velkor::ui {

// The program's icon, drawn here: a small cube satellite with solar panels and an antenna
// in front of a ground-station dish's beam.
class ProgramIcon {
public:
    static QIcon Make();
    static QPixmap Draw(int size);
};

} // namespace velkor::ui
