/*
 * Builds the about box from absolutely placed, fixed-size labels on a white background, plus a
 * drawn satellite picture and a wrapped grey disclaimer. Open and Current share one function-local
 * QPointer, and the constructor is private, so only Open creates a window. When the pointer is
 * null, Open builds, centres and shows a new window; otherwise it shows and raises the existing
 * one. The window deletes itself on close, which nulls the pointer, so the next Open builds a
 * fresh one.
 */
#include "ui/main/InfoWindow.h"

#include "ui/main/SatellitePicture.h"

#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QScreen>

namespace velkor::ui {
namespace {

// Places and sizes in pixels, at 15 twips per pixel.
constexpr QSize kClientSize{571, 325};

QPointer<InfoWindow>& OpenWindow() {
    // A QPointer clears itself when the widget is destroyed. That is why Current returns nullptr
    // after the window closes instead of a dangling pointer.
    static QPointer<InfoWindow> window;
    return window;
}

// The window's fonts were chosen on another platform; the first available family of the
// list stands in, in the same size.
QFont DialogFont(double pointSize, bool bold = false) {
    QFont font;
    // The families are tried in order. The SansSerif style hint is the fallback when none of them
    // is installed.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont DisclaimerFont() {
    // Keeps DialogFont's 8.25-point size but replaces its family list with a different one.
    QFont font = DialogFont(8.25);
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    return font;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                 const QFont& font = DialogFont(8.25)) {
    auto* label = new QLabel(parent);
    // Plain-text format shows any markup characters in the text literally. The object name lets
    // the label be looked up with findChild.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(font);
    return label;
}

void Colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    // Only the WindowText role changes; this is the role QLabel draws its text with.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Looks like a link but is none: clicking it does nothing.
void LookLikeALink(QLabel* label) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // With no text interaction the label can be neither selected nor activated.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    Colour(label, QColor(0, 0, 255));
}

} // namespace

const QString InfoWindow::kVersionLine = QStringLiteral("Version ") + QStringLiteral("0.2") +
                                         QStringLiteral("    (") + QStringLiteral("03 Dec 2018") +
                                         QStringLiteral(")");

const QString InfoWindow::kDisclaimer = QStringLiteral(
    "THE SOFTWARE IS PROVIDED \"AS IS\" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS "
    "SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE "
    "AUTHOR BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES "
    "WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, "
    "NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE "
    "OF THIS SOFTWARE.");

InfoWindow* InfoWindow::Open() {
    QPointer<InfoWindow>& window = OpenWindow();
    if (!window) {
        window = new InfoWindow;
        // Centring happens only on creation. A window that is already open and was moved stays
        // where it is when Open runs again.
        window->CentreOnScreen();
        window->show();
    } else {
        window->show();
        window->raise();
    }
    // Runs in both branches, so the window takes keyboard focus whether it was just made or
    // already open.
    window->activateWindow();
    return window;
}

InfoWindow* InfoWindow::Current() {
    return OpenWindow();
}

InfoWindow::InfoWindow()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    // Deleting on close is what resets the shared QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The about box alone never keeps the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kClientSize);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // With auto-fill on, the widget paints its Window role, set to white above, behind the labels.
    setAutoFillBackground(true);
    BuildLabels();
}

void InfoWindow::BuildLabels() {
    // Geometries are in pixels relative to the parent widget.
    AddLabel(this, "Label1", {8, 8, 257, 25}, QStringLiteral("Velkor24 Telemetry Decoder"), DialogFont(13.5));
    AddLabel(this, "Label3", {8, 40, 217, 17}, QStringLiteral("Telemetry decoder for the Velkor24 CubeSat"));
    AddLabel(this, "Label10", {8, 56, 217, 17}, QStringLiteral("(c) 2026 the Velkor24 ground team"));
    AddLabel(this, "Label8", {8, 72, 49, 17}, QStringLiteral("MORVEK"), DialogFont(8.25, true));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The group box draws a frame around the version line; the version label's geometry is
    // relative to the frame, not to the window.
    frame->setGeometry(8, 96, 225, 41);
    QLabel* version = AddLabel(frame, "Label2", {8, 16, 209, 17}, kVersionLine);
    version->setAlignment(Qt::AlignCenter);

    AddLabel(this, "Label6", {8, 152, 57, 17}, QStringLiteral("Homepage:"));
    LookLikeALink(AddLabel(this, "Label4", {72, 152, 121, 17}, QStringLiteral("www.velkor24.example")));
    AddLabel(this, "Label7", {8, 168, 41, 17}, QStringLiteral("e-mail:"));
    LookLikeALink(AddLabel(this, "Label5", {72, 168, 121, 17}, QStringLiteral("ops@velkor24.example")));

    auto* picture = new QLabel(this);
    picture->setTextFormat(Qt::PlainText);
    picture->setObjectName(QStringLiteral("Image1"));
    // The picture label is sized exactly to the drawn image and placed right of the text column.
    picture->setGeometry(264, 8, SatellitePicture::kSize.width(), SatellitePicture::kSize.height());
    picture->setPixmap(QPixmap::fromImage(SatellitePicture::Draw()));

    QLabel* disclaimer = AddLabel(this, "Label11", {8, 232, 553, 81}, kDisclaimer, DisclaimerFont());
    // Word wrap keeps the long text inside its 553×81 box. Top-left alignment stops a short text
    // from being centred vertically, and the text is drawn in grey.
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Colour(disclaimer, QColor(128, 128, 128));
}

void InfoWindow::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window keeps its default place.
    if (!screen)
        return;
    QRect place(QPoint(0, 0), frameSize());
    // availableGeometry leaves out taskbars and panels, so the window is centred in the usable
    // area.
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
}

} // namespace velkor::ui
