#pragma once

#include <QString>

namespace velkor::ui {

// Where to save an export: the file dialog in the program, a prepared answer in the tests.
class SavePathPicker {
public:
    virtual ~SavePathPicker() = default;
    // The chosen path, or the empty text when the user cancelled.
    virtual QString PickSavePath(const QString& title, const QString& suggested, const QString& filter) = 0;
};

} // namespace velkor::ui
