/*
 * Feeds the app table: the model answers the view from a list of records, and the proxy hides the
 * rows that do not match the search. A new list also rebuilds the lower-cased keys the proxy reads
 * and the package-to-row map that icon updates use, so the three stay in step. Icons are kept by
 * package id, apart from the rows, and outlive a change of list.
 */
#include "apps/app_table_model.h"
#include "ui/palette.h"

#include <QColor>

namespace {
const char* const kHeadings[] = {"", "App Name", "Package Name", "Status", "Type"};
} // namespace

AppTableModel::AppTableModel(std::function<QImage(const QString&)> icon_lookup, QObject* parent)
    : QAbstractTableModel(parent), icon_lookup_(std::move(icon_lookup))
{
}

void AppTableModel::set_records(const QList<AppRecord>& records)
{
    // A search keystroke hands back the same shared list: nothing to rebuild.
    if (records.constData() == records_.constData() && records.size() == records_.size())
        return;
    beginResetModel();
    records_ = records;
    lower_.clear();
    lower_.reserve(records_.size());
    row_of_.clear();
    for (int i = 0; i < records_.size(); ++i) {
        lower_.append({records_[i].package.toLower(), records_[i].name.toLower()});
        // If a package is listed twice the later row wins, and only that row is announced when its
        // icon arrives.
        row_of_.insert(records_[i].package, i);
    }
    endResetModel();
}

bool AppTableModel::set_icon(const QString& package, const QImage& icon)
{
    // Stored before the row is looked up, so an icon without a row is ready if a later list brings
    // its package.
    pixmaps_.insert(package, QPixmap::fromImage(icon));
    const auto it = row_of_.constFind(package);
    if (it == row_of_.constEnd())
        return false;
    const QModelIndex cell = index(*it, 0);
    Q_EMIT dataChanged(cell, cell, {Qt::DecorationRole});
    return true;
}

int AppTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of the table, and rows have no children.
    return parent.isValid() ? 0 : int(records_.size());
}

int AppTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QPixmap AppTableModel::icon_for(const QString& package) const
{
    const auto it = pixmaps_.constFind(package);
    if (it != pixmaps_.constEnd())
        return *it;
    const QImage loaded = icon_lookup_ ? icon_lookup_(package) : QImage();
    // The default is not stored under the package: a stored one would stop the lookup from being
    // asked again once the real icon is loaded.
    if (loaded.isNull())
        return default_pixmap_;
    return *pixmaps_.insert(package, QPixmap::fromImage(loaded));
}

QVariant AppTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= records_.size())
        return {};
    const AppRecord& r = records_[index.row()];
    if (role == Qt::DecorationRole && index.column() == 0)
        return icon_for(r.package);
    // A disabled app's row is drawn muted, so its state shows without reading the Status column.
    if (role == Qt::ForegroundRole)
        return r.status == QLatin1String("Disabled") ? QVariant(QColor(QString::fromLatin1(TEXT_HINT))) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case 1: return r.name;
    case 2: return r.package;
    case 3: return r.status;
    case 4: return r.type;
    default: return {};
    }
}

QVariant AppTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
        return {};
    return QString::fromLatin1(kHeadings[section]);
}

void AppFilterProxy::set_search(const QString& text)
{
    search_ = text.toLower();
    invalidateFilter();
}

bool AppFilterProxy::filterAcceptsRow(int source_row, const QModelIndex&) const
{
    if (search_.isEmpty())
        return true;
    // The row number is the source model's, so it indexes the keys directly; the cast needs that
    // source to be an AppTableModel.
    const auto* model = static_cast<const AppTableModel*>(sourceModel());
    return model->lower_package(source_row).contains(search_) || model->lower_name(source_row).contains(search_);
}
