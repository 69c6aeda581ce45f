// The yardstick of the start-up benchmark: a bare Qt program that shows one dialog about the
// size of the login dialog, with two edits and two buttons, titled like it.
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8("登陆"));
    dialog.resize(440, 470);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QString::fromUtf8("用户名"), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QString::fromUtf8("密  码"), password);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QString::fromUtf8("游客进入")));
    buttons->addWidget(new QPushButton(QString::fromUtf8("登  陆")));
    form->addRow(buttons);
    dialog.show();
    return app.exec();
}
