// The Apps page: the app table with its toolbar on the left, the action cards on the right.
#include "ui/page_context.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "apps/app_table_model.h"
#include "apps/apps_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const char* const kFilters[] = {"All Apps", "Launchable Apps", "User Apps", "System Apps", "Disabled Apps"};
// Column widths: icon, name, package, status, type.
const int kWidths[] = {40, 180, 280, 80, 80};

// Callers cast this widget's layout back to QVBoxLayout, so it has to stay one.
QWidget* column_widget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return w;
}

QHBoxLayout* toolbar_row(QVBoxLayout* card_layout)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    card_layout->addLayout(row);
    return row;
}

// A card holding full-width buttons, one under the other.
void button_card(WidgetKit& kit, QWidget* column, const QList<std::pair<QString, std::function<void()>>>& buttons)
{
    QFrame* card = kit._section_frame(column);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(6);
    for (const auto& [text, command] : buttons) {
        QPushButton* b = kit._action_btn(card, text, command);
        b->setAccessibleName(text);
        lay->addWidget(b);
    }
}
} // namespace

// Builds the tab from the outside in. The table must come before the default icon, which is handed
// to the model that _build_table creates.
void AppsPage::create_apps_tab()
{
    QWidget* content = m.create_scrollable_tab(QStringLiteral("Apps")).second;
    auto* columns = new QWidget(content);
    columns->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    content->layout()->addWidget(columns);

    QWidget* left = column_widget(columns);
    QWidget* right = column_widget(columns);
    // The stretch factors share the width 3 to 1: of 810 pixels, 10 go to the gap, 600 to the
    // table side and 200 to the actions, as far as the minimum widths allow.
    row->addWidget(left, 3);
    row->addWidget(right, 1);

    m.kit->_section_label(left, QStringLiteral("Installed Apps"));
    _build_toolbar(left);
    _build_table(left);
    create_default_icon();
    _build_actions(right);
    // The stretch takes the spare height below the cards, so they stay together at the top.
    static_cast<QVBoxLayout*>(right->layout())->addStretch(1);
}

void AppsPage::_build_toolbar(QWidget* column)
{
    QFrame* card = m.kit->_section_frame(column);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);

    QHBoxLayout* buttons = toolbar_row(lay);
    buttons->addWidget(m.kit->_action_btn(card, QStringLiteral("\u21BB  Refresh"), [this] { load_apps(); }));
    buttons->addWidget(m.kit->_action_btn(card, QStringLiteral("\u2611  Select All"), [this] { select_all_apps(); }));
    buttons->addWidget(m.kit->_action_btn(card, QStringLiteral("\u2610  Deselect"), [this] { deselect_all_apps(); }));
    buttons->addStretch(1);
    app_count_label = make_label(card, QString(), 11, false, TEXT_SECONDARY);
    name_value_label(app_count_label, QStringLiteral("App count"));
    buttons->addWidget(app_count_label);

    QHBoxLayout* filters = toolbar_row(lay);
    filters->addWidget(make_label(card, QStringLiteral("Filter:"), 11, false, TEXT_PRIMARY));
    app_filter = new QComboBox(card);
    app_filter->setEditable(true);
    // Typed text loads like "All Apps" but never becomes a menu item of its own.
    app_filter->setInsertPolicy(QComboBox::NoInsert);
    app_filter->setFixedWidth(160);
    app_filter->setFont(ui_font(11));
    app_filter->setAccessibleName(QStringLiteral("Filter"));
    for (const char* f : kFilters)
        app_filter->addItem(QString::fromLatin1(f));
    // On an editable box this changes only the text shown; the current index stays on the first
    // item, "All Apps". The filter in force is therefore the text, not the index.
    app_filter->setCurrentText(QStringLiteral("Launchable Apps"));
    // This signal comes from the user's choice, not from setCurrentText above, so building the
    // page starts no load. Picking the same item again does load again.
    QObject::connect(app_filter, &QComboBox::activated, app_filter, [this](int) { load_apps(); });
    filters->addWidget(app_filter);
    filters->addWidget(make_label(card, QStringLiteral("Search:"), 11, false, TEXT_PRIMARY));
    search_var = new QLineEdit(card);
    search_var->setAccessibleName(QStringLiteral("Search"));
    // Runs on every change of the text, typed or set by code.
    QObject::connect(search_var, &QLineEdit::textChanged, search_var, [this] { filter_app_list(); });
    filters->addWidget(search_var, 1);
}

void AppsPage::_build_table(QWidget* column)
{
    auto* box = new QFrame(column);
    box->setObjectName(QStringLiteral("app_tree_box"));
    // The rule names this one frame because a QTreeView is a QFrame too: a plain QFrame rule would
    // draw a second border around the tree inside.
    box->setStyleSheet(QStringLiteral("QFrame#app_tree_box { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(WHITE, BORDER_COLOR));
    box->setMinimumHeight(420);
    auto* lay = new QVBoxLayout(box);
    // One pixel on each side keeps the tree from covering the box's border.
    lay->setContentsMargins(1, 1, 1, 1);
    static_cast<QVBoxLayout*>(column->layout())->addWidget(box, 1);

    // The model asks for icons through the page's cache while the view paints, so the page must
    // outlive the table. The box owns the model, the proxy and the tree.
    app_model = new AppTableModel([this](const QString& p) { return cached_icon(p); }, box);
    app_proxy = new AppFilterProxy(box);
    app_proxy->setSourceModel(app_model);
    app_tree = new QTreeView(box);
    app_tree->setObjectName(QStringLiteral("app_tree"));
    app_tree->setAccessibleName(QStringLiteral("Installed apps"));
    // The tree sees the proxy, so its row numbers count only the rows that pass the search; they
    // must be mapped to the source before they index the model's records.
    app_tree->setModel(app_proxy);
    app_tree->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which spares a long list the
    // cost of measuring each row.
    app_tree->setUniformRowHeights(true);
    app_tree->setItemsExpandable(false);
    app_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    app_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    app_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    app_tree->setIconSize(QSize(24, 24));
    QHeaderView* header = app_tree->header();
    // Without this the last column, Type, would grow to fill the spare width instead of keeping
    // its 80 pixels.
    header->setStretchLastSection(false);
    // No higher than the icon column's 40 pixels, or that column would be forced wider.
    header->setMinimumSectionSize(40);
    // The header has sections only once the model is set, so widths given before setModel would be
    // lost.
    for (int c = 0; c < 5; ++c)
        app_tree->setColumnWidth(c, kWidths[c]);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    lay->addWidget(app_tree);
}

void AppsPage::_build_actions(QWidget* column)
{
    m.kit->_section_label(column, QStringLiteral("App Actions"));
    button_card(*m.kit, column,
                {{QStringLiteral("\u2715  Disable"), [this] { batch_app_action(BatchAction::Disable); }},
                 {QStringLiteral("\u2713  Enable"), [this] { batch_app_action(BatchAction::Enable); }},
                 {QStringLiteral("\u2716  Uninstall"), [this] { batch_app_action(BatchAction::Uninstall); }}});
    m.kit->_section_label(column, QStringLiteral("Backup & Install"));
    // Restore and install do not use the table's selection: they ask for a folder or for APK
    // files, then run as a task on the phone.
    button_card(*m.kit, column,
                {{QStringLiteral("Backup"), [this] { backup_selected_apps(); }},
                 {QStringLiteral("Restore Backup..."), [this] { restore_backup(); }},
                 {QStringLiteral("\u2795  Install APK..."), [this] { install_apk_file(); }}});
}

// Needs app_model, so it runs after _build_table. The grey square has the tree's icon size, 24x24,
// and is drawn as it is. The model makes its own pixmap from it, so a later change to default_icon
// shows only after it is handed over again.
void AppsPage::create_default_icon()
{
    default_icon = QImage(24, 24, QImage::Format_ARGB32);
    default_icon.fill(QColor(QStringLiteral("#808080")));
    app_model->set_default_icon(default_icon);
}
