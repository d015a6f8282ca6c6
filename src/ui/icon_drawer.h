#pragma once
#include "ui/pending_pixmap.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// Draws the kit's icons away from the UI thread, each name, colour and size once. While held
// (the window's first frame has not been painted yet) drawings only queue up; release() starts
// them, all on one thread of their own, and later drawings start as soon as they are asked for.
// A drawing needed before its thread reaches it is made on the spot by whoever needs it.
class IconDrawer {
public:
    IconDrawer() = default;
    IconDrawer(const IconDrawer&) = delete;
    IconDrawer& operator=(const IconDrawer&) = delete;

    PendingPixmap later(const QString& name, const QString& color, int size);
    QImage now(const QString& name, const QString& color, int size);
    // Starts what queued up (one thread); unless held, also what queues up later.
    void start_queued();
    void hold();
    void release();

    struct Job;

private:
    std::shared_ptr<Job> job(const QString& name, const QString& color, int size);

    std::mutex mutex_;
    QHash<QString, std::shared_ptr<Job>> jobs_;
    std::vector<std::shared_ptr<Job>> queued_;
    bool held_ = false;
};
