#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace velkor::ui {

// Where the window shows its few message boxes; tests put a recorder in its place so that
// no modal box waits for a person.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void ShowMessage(const QString& title, const QString& text, QMessageBox::Icon icon) = 0;
};

// The real message box: OK button only, modal to parent.
class QtMessagePresenter : public MessagePresenter {
public:
    explicit QtMessagePresenter(QWidget* parent = nullptr)
        : parent_(parent) {}
    void ShowMessage(const QString& title, const QString& text, QMessageBox::Icon icon) override {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent_);
        box.exec();
    }

private:
    QWidget* parent_;
};

} // namespace velkor::ui
