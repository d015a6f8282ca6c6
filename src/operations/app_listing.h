#pragma once
// Reading the phone's package lists and launcher query into app records (no widgets, no processes).
#include "device/app_record.h"
#include "bridge/package_answers.h" // list_answer_ok

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The bridge arguments that list the packages of a filter ("All Apps", "Launchable Apps",
// "User Apps", "System Apps", "Disabled Apps"; any other text lists every package).
QStringList app_list_command(const QString& filter);
// Whether the filter's list is read as activity lines (the launcher query) or package lines.
bool app_list_is_activities(const QString& filter);
// The launcher query: every activity with MAIN / LAUNCHER.
QStringList launcher_query_command();

// Whether an empty answer to `list_command` can be the phone's real list: the third-party and the
// disabled lists of a fresh phone are empty. Every phone has system packages and launchable
// activities, so nothing there is a stream cut short, not a list.
bool app_list_may_be_empty(const QStringList& list_command);

// "package:" lines of `pm list packages` (and `pm path`), in order, prefix removed.
QStringList package_lines(const QString& output);
// Package ids of the launcher query's "packageName=" lines, first occurrence only.
QStringList activity_packages(const QString& output);
// The label walk over the launcher query: package id -> label (the last usable one wins).
QMap<QString, QString> launcher_labels(const QString& output);
// A display name made from a package id: last part, "_" as space, title-cased.
QString made_app_name(const QString& package);

// The records of one load, sorted by package id in character-code order.
QList<AppRecord> build_app_records(const QStringList& packages, const QSet<QString>& disabled,
                                   const QSet<QString>& system, const QMap<QString, QString>& labels);
