#pragma once
// One page of the main window whose widgets are built after the window's first frame rather than
// before it (building all six took most of the start-up: brenvo_manager.cpp). Whoever reaches the
// page through it (`m.apps->...`, `*m.security`) finds it built: the first reach on the UI thread
// builds it, so no caller needs to know whether the window has painted yet.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

template <class Page>
class LazyPage {
public:
    LazyPage() = default;
    LazyPage(const LazyPage&) = delete;
    LazyPage& operator=(const LazyPage&) = delete;

    // The page object (its state and operations) and what builds its widgets, once.
    void reset(std::unique_ptr<Page> page, std::function<void(Page&)> build_widgets)
    {
        page_ = std::move(page);
        build_widgets_ = std::move(build_widgets);
        built_ = false;
    }

    Page* operator->() const { return &ensure_built(); }
    Page& operator*() const { return ensure_built(); }
    explicit operator bool() const { return page_ != nullptr; }
    bool is_built() const { return built_; }

    // Builds the widgets unless that was done. Widgets belong to the UI thread: a worker task
    // gets the page as it is (its shared values are safe there; widget work it posts runs on
    // the UI thread, and reaches the page through here again).
    Page& ensure_built() const
    {
        if (!built_ && page_ && on_ui_thread()) {
            built_ = true; // first: a builder reaching its own page through the manager gets it as is
            build_widgets_(*page_);
        }
        return *page_;
    }

private:
    static bool on_ui_thread()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }

    std::unique_ptr<Page> page_;
    std::function<void(Page&)> build_widgets_;
    // Read by worker tasks while the UI thread may be building the page.
    mutable std::atomic<bool> built_{false};
};
