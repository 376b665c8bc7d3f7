#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;

namespace velkor::ui {

// The frame around the selected channel's value box. A colour alone does not tell the
// selection once the box is amber or red for its limits: the frame is drawn over the box,
// whatever its background, as a dark ring with a light ring inside it, so that one of the
// two stands out from any colour the box takes. It lets every click through to the box.
class SelectionMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int kOuterWidth = 2; // pixels of the dark ring
    static constexpr int kInnerWidth = 1; // pixels of the light ring inside it
    static QColor Outer() { return {0, 0, 0}; }
    static QColor Inner() { return {255, 255, 255}; }

    // Hidden under parent until the first Frame.
    explicit SelectionMark(QWidget* parent);

    // Frames box, over its top height pixels (the part that the box below leaves in view).
    void Frame(QLineEdit* box, int height);
    // The box framed, or nullptr.
    QLineEdit* Framed() const { return framed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* framed_ = nullptr;
};

} // namespace velkor::ui
