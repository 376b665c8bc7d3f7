#pragma once

#include <QString>

namespace velkor::ui {

// What conf.ini beside the program sets: the folder the snapshots go to, whether the
// snapshot button is offered, the archive and whether every opened recording goes into it.
class Configuration {
public:
    static constexpr const char* kFileName = "conf.ini";
    // A larger file is no configuration of this program and is not read.
    static constexpr long long kMaxFileSize = 64 * 1024;

    QString imageDirectory;            // put in front of a snapshot's file name as it stands
    bool createImageDirectory = false; // the pictures folder that stands in for the program's
    bool screenshotShown = true;       // the snapshot button "S"
    // The archive file; empty for the archive's default place in the user's data folder.
    QString archivePath;
    bool archiveOnOpen = false; // every open command imports its recordings into the archive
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
    // blank). Keys IMAGE_PATH, SCREENSHOT, ARCHIVE and ARCHIVE_ON_OPEN in any letter case;
    // the SCREENSHOT value YES in any letter case shows the button, any other value hides
    // it, and ARCHIVE_ON_OPEN likewise; the paths are taken with their letter case, since
    // letter case tells folders apart here. The IMAGE_PATH value is put in front of the
    // picture's name as it stands; the ARCHIVE value names a file: "~" at its start is the
    // user's home folder, a relative path is taken from the program's folder (where
    // conf.ini is; a program started from a menu has no working folder worth naming), a
    // database server's URI ("postgresql://...") is kept as it stands, and the empty value
    // keeps the default place. Later lines win.
    static Configuration ReadConfiguration(const QString& programFolder);

    // Applies one line of the file.
    void ApplyLine(const QString& line);

private:
    QString programFolder_; // relative ARCHIVE paths start here
};

} // namespace velkor::ui
