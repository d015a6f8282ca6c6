#pragma once
// The app table: a model over the records of the last load and a proxy that applies the search.
#include "device/app_record.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <functional>

// Columns: the icon, then name, package, status and type. Rows keep the records' order.
class AppTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `icon_lookup` gives the loaded icon of a package (null image when none).
    AppTableModel(std::function<QImage(const QString&)> icon_lookup, QObject* parent = nullptr);

    // Replaces the rows (cheap when `records` is the list already shown).
    void set_records(const QList<AppRecord>& records);
    const QList<AppRecord>& records() const { return records_; }
    void set_default_icon(const QImage& icon) { default_pixmap_ = QPixmap::fromImage(icon); }
    // Shows `icon` in the row of `package`; false when no row holds it.
    bool set_icon(const QString& package, const QImage& icon);
    // The search keys of a row: its lower-cased package id and name.
    const QString& lower_package(int row) const { return lower_[row].first; }
    const QString& lower_name(int row) const { return lower_[row].second; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPixmap icon_for(const QString& package) const;

    std::function<QImage(const QString&)> icon_lookup_;
    QList<AppRecord> records_;
    QList<std::pair<QString, QString>> lower_;
    QHash<QString, int> row_of_;
    QPixmap default_pixmap_;
    mutable QHash<QString, QPixmap> pixmaps_;
};

// Keeps the rows whose package id or name contains the search text, ignoring case.
class AppFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void set_search(const QString& text);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    QString search_;
};
