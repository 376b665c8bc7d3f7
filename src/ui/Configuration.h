#pragma once

#include <QString>

namespace velkor::ui {

// What conf.ini beside the program sets: the folder the snapshots go to and whether the
// snapshot button is offered.
class Configuration {
public:
    static constexpr const char* kFileName = "conf.ini";
    // A larger file is no configuration of this program and is not read.
    static constexpr long long kMaxFileSize = 64 * 1024;

    QString imageDirectory;            // put in front of a snapshot's file name as it stands
    bool createImageDirectory = false; // the pictures folder that stands in for the program's
    bool screenshotShown = true;       // the snapshot button "S"
    // Why conf.ini was not read, for the status line ("conf.ini ignored: ..."); empty when it
    // was read or there is none.
    QString ignoredBecause;

    // The defaults for a program in programFolder: snapshots beside the program while its
    // folder can be written, else in the user's pictures folder under velkor24/; button shown.
    static Configuration Defaults(const QString& programFolder);

    // Reads programFolder/conf.ini over the defaults. Never fails: a missing or unreadable
    // file keeps the defaults. Only a regular file of at most 64 KB is read; anything else
    // (a FIFO, a device, a folder, also behind a symbolic link) is looked at, never opened
    // for reading, and ignored with its reason in ignoredBecause. Lines end in CR LF, CR or LF; an empty line
    // and one whose first character is "#" are skipped; otherwise the key is the text before the first
    // "=" and the value the text after it, both without surrounding blanks (a tab is no
    // blank). Keys IMAGE_PATH and SCREENSHOT in any letter case; the SCREENSHOT value YES
    // in any letter case shows the button, any other value hides it; the IMAGE_PATH value
    // is taken with its letter case, since letter case tells folders apart here. Later
    // lines win.
    static Configuration ReadConfiguration(const QString& programFolder);

    // Applies one line of the file.
    void ApplyLine(const QString& line);
};

} // namespace velkor::ui
