#pragma once
#include <QObject>
#include <QString>

// The progress of one long step (a download, an install), for the window's progress row.
// Any thread; the window takes the signals queued on the UI thread, in order with the log's.
class Progress : public QObject {
    Q_OBJECT
public:
    void show(const QString& label = QStringLiteral("Working...")) { emit shown(label); }
    void update(double percent) { emit updated(percent); }
    void hide() { emit hidden(); }

Q_SIGNALS:
    void shown(const QString& label);
    void updated(double percent);
    void hidden();
};
