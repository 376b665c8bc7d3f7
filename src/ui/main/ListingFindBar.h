#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace velkor::ui {

// The find bar below the debug listing's lines: the find box, what the last search found
// and a close button. The listing does the finding; this only asks for it.
class ListingFindBar : public QWidget {
    Q_OBJECT

public:
    explicit ListingFindBar(QWidget* parent);

    QLineEdit* Box() const { return box_; }
    QLabel* Result() const { return result_; }
    void ShowResult(const QString& text);

signals:
    // Enter in the find box.
    void findNextRequested();
    // The close button.
    void closeRequested();

private:
    QLineEdit* box_ = nullptr;
    QLabel* result_ = nullptr;
};

} // namespace velkor::ui
