#pragma once

#include <QString>
#include <QWidget>

namespace velkor::ui {

// The program's about box "Info": modeless, without an owner, one at a time. It has no
// commands; its close box destroys it, and the next Open creates it anew.
class InfoWindow : public QWidget {
public:
    static const QString kVersionLine;
    static const QString kDisclaimer;

    // Shows the window, or brings the open one to the front. The window deletes itself when
    // closed; the pointer is for callers that want to look at it.
    static InfoWindow* Open();
    // The open window, or nullptr.
    static InfoWindow* Current();

private:
    InfoWindow();
    void BuildLabels();
    void CentreOnScreen();
};

} // namespace velkor::ui
