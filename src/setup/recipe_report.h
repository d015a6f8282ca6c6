#pragma once
#include "setup/recipe_apply.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The record a recipe run leaves: one CSV row per phone, made to open in a spreadsheet (UTF-8
// with a byte-order mark, CRLF line ends, a fixed header row, fields quoted where needed).

struct RecipeReportRow {
    QDateTime when;
    QString serial;
    QString usb_port;
    QString model;
    QString android; // release, "14"
    QString recipe_name;
    QString recipe_fingerprint; // recipe_fingerprint() of the recipe's file
    QString mode;               // "Super Admin" / "Normal"
    QList<StageReport> stages;  // by recipe_stages(); a missing stage is left blank
    QString result;             // RecipeOutcome::text
};

// The header: date and time, serial, USB port, model, Android, recipe, its SHA-256 (first 8),
// mode, then a result and a duration in seconds per stage, then the overall result.
QStringList recipe_report_header();
// One field as a spreadsheet reads it: quoted when it holds a comma, a double quote, a line
// break or surrounding spaces, with its double quotes doubled.
QString csv_field(const QString& text);
QString recipe_report_csv(const QList<RecipeReportRow>& rows);
// "recipe-report-{yyyyMMdd-HHmmss}.csv"
QString recipe_report_file_name(const QDateTime& when);
// A path in `folder` for a new report of `when`: its file name, with "-2", "-3"... before ".csv"
// when two runs end within one second.
QString new_recipe_report_path(const QString& folder, const QDateTime& when);
// Writes the report whole or not at all; empty on success, else the reason.
QString save_recipe_report(const QString& path, const QList<RecipeReportRow>& rows);
