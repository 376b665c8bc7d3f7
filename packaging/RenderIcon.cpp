// velkor24-render-icon: writes the program's icon, drawn as the window draws it, into an icon
// theme folder for the installation: OUTDIR/SIZExSIZE/apps/NAME.png for every SIZE given.
// Run at build time with QT_QPA_PLATFORM=offscreen; not installed.
#include "ui/common/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: velkor24-render-icon OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    const QString outputFolder = arguments[1];
    const QString name = arguments[2];
    for (const QString& sizeText : arguments.mid(3)) {
        bool isNumber = false;
        const int size = sizeText.toInt(&isNumber);
        if (!isNumber || size < 1 || size > 1024) {
            std::fprintf(stderr, "velkor24-render-icon: not a size: %s\n", qPrintable(sizeText));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outputFolder).arg(size);
        const QString path = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !velkor::ui::ProgramIcon::Draw(size).save(path, "PNG")) {
            std::fprintf(stderr, "velkor24-render-icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
