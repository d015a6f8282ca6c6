// The anchor of the window benchmarks: a bare Qt window of 40 buttons, built in the same tree.
#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* grid = new QGridLayout(&window);
    for (int i = 0; i < 40; ++i)
        grid->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i + 1)), i / 5, i % 5);
    window.resize(950, 700);
    window.show();
    return app.exec();
}
