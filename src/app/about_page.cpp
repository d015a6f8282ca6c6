// The About page: the program's name and version, its author, the product site and donations.
#include "ui/page_context.h"
#include "app/about_page.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kSupportText = "Your support helps keep this\nproject alive and free for\neveryone.\n\n"
                                 "Every contribution, big or small,\nmakes a difference in building\n"
                                 "tools for our community.";

// A column of the page: headings and cards stacked from the top.
QWidget* make_column(QWidget* parent, const QString& name)
{
    auto* column = new QWidget(parent);
    column->setObjectName(name);
    // Both columns share the width equally, whatever their contents ask for.
    column->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred));
    auto* lay = new QVBoxLayout(column);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return column;
}

// Lets the card grow with its column, so the two cards of the page end on one line.
void stretch_card(QWidget* column, QFrame* card)
{
    auto* lay = qobject_cast<QBoxLayout*>(column->layout());
    for (int i = 0; lay && i < lay->count(); ++i) {
        QLayoutItem* item = lay->itemAt(i);
        if (item->widget() == card || (item->layout() && item->layout()->indexOf(card) >= 0))
            lay->setStretch(i, 1);
    }
}

QVBoxLayout* card_layout(QFrame* card, const QString& name)
{
    card->setObjectName(name);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(0);
    return lay;
}

QLabel* add_label(QVBoxLayout* lay, QWidget* card, const QString& name, const QString& text, int points, bool bold,
                  const char* color)
{
    QLabel* l = make_label(card, text, points, bold, color);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(l);
    return l;
}

// The site button shows the host of the base address; a base address without one shows as given.
QString site_label(const QString& site_url)
{
    const QString host = QUrl(site_url).host();
    return host.isEmpty() ? site_url : host;
}
} // namespace

void AboutPage::open_website()
{
    m.dialogs->open_url(m.settings.product_site_url + QLatin1Char('/'));
}

void AboutPage::open_donation()
{
    m.dialogs->open_url(donation_url(m.settings));
}

void AboutPage::create_about_tab()
{
    QWidget* content = m.create_scrollable_tab(QStringLiteral("About")).second;

    auto* row = new QWidget(content);
    row->setObjectName(QStringLiteral("about_columns"));
    // As tall as the taller column: the cards stretch to match each other, not the page.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row_lay = new QHBoxLayout(row);
    row_lay->setContentsMargins(0, 0, 0, 0);
    row_lay->setSpacing(10);
    content->layout()->addWidget(row);

    // Left column: the program and its author.
    QWidget* left = make_column(row, QStringLiteral("about_left_column"));
    row_lay->addWidget(left, 1);
    m.kit->_section_label(left, QStringLiteral("Application"));
    QFrame* app_card = m.kit->_section_frame(left);
    QVBoxLayout* app_lay = card_layout(app_card, QStringLiteral("about_app_card"));
    add_label(app_lay, app_card, QStringLiteral("about_app_name"), QString::fromLatin1(APP_NAME), 18, true,
              TEXT_PRIMARY);
    app_lay->addSpacing(2);
    add_label(app_lay, app_card, QStringLiteral("about_version"),
              QStringLiteral("Version %1").arg(QString::fromLatin1(APP_VERSION)), 11, false, TEXT_HINT);
    app_lay->addSpacing(14);
    auto* rule = new QFrame(app_card);
    rule->setObjectName(QStringLiteral("about_rule"));
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("QFrame#about_rule { background: %1; border: none; }").arg(BORDER_COLOR));
    app_lay->addWidget(rule);
    app_lay->addSpacing(14);
    add_label(app_lay, app_card, QStringLiteral("about_developed_by"), QStringLiteral("Developed by"), 10, false,
              TEXT_HINT);
    app_lay->addSpacing(2);
    add_label(app_lay, app_card, QStringLiteral("about_author"), m.settings.app_author, 14, true, TEXT_PRIMARY);
    app_lay->addSpacing(16);
    QPushButton* site = m.kit->_action_btn(app_card, site_label(m.settings.product_site_url), [this] { open_website(); });
    site->setObjectName(QStringLiteral("about_site_button"));
    site->setAccessibleName(QStringLiteral("Open %1").arg(site->text()));
    app_lay->addWidget(site, 0, Qt::AlignLeft);
    app_lay->addStretch(1);
    stretch_card(left, app_card);

    // Right column: asking for support.
    QWidget* right = make_column(row, QStringLiteral("about_right_column"));
    row_lay->addWidget(right, 1);
    m.kit->_section_label(right, QStringLiteral("Support this Project"));
    QFrame* support_card = m.kit->_section_frame(right);
    QVBoxLayout* support_lay = card_layout(support_card, QStringLiteral("about_support_card"));
    add_label(support_lay, support_card, QStringLiteral("about_support_text"), QString::fromUtf8(kSupportText), 11,
              false, TEXT_HINT);
    support_lay->addSpacing(16);
    QPushButton* donate = m.kit->_big_btn(support_card, QStringLiteral("Donate via GCash"), [this] { open_donation(); });
    donate->setObjectName(QStringLiteral("about_donate_button"));
    support_lay->addWidget(donate);
    support_lay->addStretch(1);
    stretch_card(right, support_card);
}
