/*
 * Turns the rows of recipe runs into CSV text and writes it to a file. Header and rows both walk
 * recipe_stages(), which keeps a stage's result and its duration under the right headings.
 */
#include "setup/recipe_report.h"
#include "app/log_file.h"
#include "setup/recipe_steps.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString csv_line(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csv_field(f);
    return quoted.join(u',') + QStringLiteral("\r\n");
}

// Milliseconds as seconds with one decimal and a dot in every locale: 1234 becomes "1.2".
QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1);
}
} // namespace

QStringList recipe_report_header()
{
    QStringList h{QStringLiteral("Date and time"), QStringLiteral("Serial"), QStringLiteral("USB port"),
                  QStringLiteral("Model"), QStringLiteral("Android"), QStringLiteral("Recipe"),
                  QStringLiteral("Recipe SHA-256"), QStringLiteral("Mode")};
    // Two columns per stage, so each data row must also add exactly two fields per stage.
    for (const QString& stage : recipe_stages())
        h << stage << QStringLiteral("%1 (s)").arg(stage);
    h << QStringLiteral("Result");
    return h;
}

// For example, the text 5" screen, black becomes "5"" screen, black" in the file, while plain text
// passes unchanged.
QString csv_field(const QString& text)
{
    const bool needs_quotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\n')
        || text.contains(u'\r') || text != text.trimmed();
    if (!needs_quotes)
        return text;
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString recipe_report_csv(const QList<RecipeReportRow>& rows)
{
    // The byte-order mark tells spreadsheets on Windows the file is UTF-8, not the local code page.
    QString out = QStringLiteral("\uFEFF") + csv_line(recipe_report_header());
    for (const RecipeReportRow& r : rows) {
        QStringList f{r.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.serial, r.usb_port, r.model,
                      r.android, r.recipe_name, r.recipe_fingerprint, r.mode};
        for (const QString& stage : recipe_stages()) {
            // Looked up by name, so the order in `r.stages` does not matter. A stage that is not
            // there still adds two empty fields, or the later columns would shift left.
            auto it = std::find_if(r.stages.cbegin(), r.stages.cend(),
                                   [&](const StageReport& s) { return s.stage == stage; });
            if (it == r.stages.cend())
                f << QString() << QString();
            else
                f << it->result << seconds(it->ms);
        }
        f << r.result;
        out += csv_line(f);
    }
    return out;
}

QString recipe_report_file_name(const QDateTime& when)
{
    return QStringLiteral("recipe-report-%1.csv").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString new_recipe_report_path(const QString& folder, const QDateTime& when)
{
    const QDir dir(folder);
    const QString name = recipe_report_file_name(when);
    QString path = dir.filePath(name);
    // Numbering starts at 2 because the plain name is the first report. chopped(4) removes ".csv"
    // so that the number lands before the extension, as in "recipe-report-20250131-101500-2.csv".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(name.chopped(4) + QStringLiteral("-%1.csv").arg(n));
    return path;
}

QString save_recipe_report(const QString& path, const QList<RecipeReportRow>& rows)
{
    return write_text_atomically(path, recipe_report_csv(rows));
}
