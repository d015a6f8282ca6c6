#pragma once
#include <QImage>
#include <QPixmap>
#include <functional>
#include <future>

// A picture that may still be being made on another thread. It becomes a pixmap (on the UI
// thread) the first time it is asked for, waiting for the other thread if that has not finished.
// `make_now`, when given, makes the picture on the spot if no thread has started on it yet.
class PendingPixmap {
public:
    PendingPixmap() = default;
    explicit PendingPixmap(const QPixmap& ready) : pixmap_(ready) {}
    PendingPixmap(std::shared_future<QImage> image, qreal device_pixel_ratio = 1.0,
                  std::function<void()> make_now = {})
        : image_(std::move(image)), make_now_(std::move(make_now)), device_pixel_ratio_(device_pixel_ratio)
    {
    }

    // Null when the picture came out null.
    const QPixmap& get() const
    {
        if (image_.valid()) {
            if (make_now_)
                make_now_();
            const QImage image = image_.get();
            image_ = {};
            make_now_ = {};
            if (!image.isNull()) {
                pixmap_ = QPixmap::fromImage(image);
                pixmap_.setDevicePixelRatio(device_pixel_ratio_);
            }
        }
        return pixmap_;
    }

private:
    mutable QPixmap pixmap_;
    mutable std::shared_future<QImage> image_;
    mutable std::function<void()> make_now_;
    qreal device_pixel_ratio_ = 1.0;
};
