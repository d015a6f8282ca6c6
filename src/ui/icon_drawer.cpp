/*
 * Keeps one shared job per icon, which either the background thread or the first caller in need of
 * the image carries out. Both later() and now() go through job(), which finds or creates the job
 * under the mutex and queues new ones. start_queued() hands the whole queue to a detached thread,
 * and the job's flag settles who draws when both reach it.
 */
#include "ui/icon_drawer.h"
#include "ui/icon_painter.h"

#include <QColor>
#include <atomic>
#include <future>
#include <thread>

struct IconDrawer::Job {
    QString name;
    QString color;
    int size = 0;
    std::atomic_flag taken;
    std::promise<QImage> promise;
    std::shared_future<QImage> image = promise.get_future().share();

    // Draws it unless another thread has taken it already.
    void run()
    {
        // The flag is never cleared, so the promise is set at most once; a second set_value()
        // would throw.
        if (!taken.test_and_set())
            promise.set_value(draw_icon_image(name, QColor(color), size));
    }
    QImage get()
    {
        // If another thread is already drawing, run() returns at once and the future blocks until
        // that image is ready.
        run();
        return image.get();
    }
};

std::shared_ptr<IconDrawer::Job> IconDrawer::job(const QString& name, const QString& color, int size)
{
    const QString key = name + QLatin1Char('|') + color + QLatin1Char('|') + QString::number(size);
    std::lock_guard lock(mutex_);
    std::shared_ptr<Job>& j = jobs_[key];
    if (!j) {
        j = std::make_shared<Job>();
        j->name = name;
        j->color = color;
        j->size = size;
        queued_.push_back(j);
    }
    return j;
}

PendingPixmap IconDrawer::later(const QString& name, const QString& color, int size)
{
    std::shared_ptr<Job> j = job(name, color, size);
    return PendingPixmap(j->image, 1.0, [j] { j->run(); });
}

QImage IconDrawer::now(const QString& name, const QString& color, int size)
{
    return job(name, color, size)->get();
}

void IconDrawer::start_queued()
{
    std::vector<std::shared_ptr<Job>> batch;
    {
        std::lock_guard lock(mutex_);
        if (held_ || queued_.empty())
            return;
        batch.swap(queued_);
    }
    // Never waited for: the thread holds what it draws into, nothing of the drawer's.
    std::thread([batch = std::move(batch)] {
        for (const std::shared_ptr<Job>& j : batch)
            j->run();
    }).detach();
}

void IconDrawer::hold()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void IconDrawer::release()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    // Called after the lock is gone, since start_queued() locks the same non-recursive mutex.
    start_queued();
}
