// The Super Admin card: status, removal, the user-restriction and status-bar buttons, and the
// factory reset. Shown only while the launcher is the phone's device owner.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "app/palette.h"
#include "app/widget_kit.h"
#include "security/lockdown_rules.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel* sub_heading(QWidget* parent, const QString& text)
{
    QLabel* l = make_label(parent, text, 11, true, TEXT_PRIMARY);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setAccessibleName(text);
    return l;
}
} // namespace

void SecurityPage::_build_sa_section(QWidget* column)
{
    WidgetKit& kit = *m.kit;
    sa_section = new QFrame(column);
    sa_section->setObjectName(QStringLiteral("sa_section"));
    sa_section->setAccessibleName(QStringLiteral("Super Admin Controls"));
    style_as_card(sa_section);
    auto* column_lay = qobject_cast<QBoxLayout*>(column->layout());
    column_lay->addSpacing(10); // with the heading's own 5: 15 below it
    auto* holder = new QHBoxLayout();
    holder->setContentsMargins(5, 0, 5, 0);
    holder->addWidget(sa_section);
    column_lay->addLayout(holder);

    auto* grid = new QGridLayout(sa_section);
    grid->setContentsMargins(15, 10, 15, 10);
    grid->setSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* status_row = new QHBoxLayout();
    status_row->addWidget(make_label(sa_section, QStringLiteral("Status:"), 11, false, TEXT_PRIMARY));
    sa_status_label = make_label(sa_section, QStringLiteral("Checking..."), 11, false, TEXT_SECONDARY);
    name_value_label(sa_status_label, QStringLiteral("Super Admin status"));
    status_row->addWidget(sa_status_label);
    status_row->addStretch(1);
    grid->addLayout(status_row, 0, 0, 1, 2);
    grid->addWidget(kit._action_btn(sa_section, QStringLiteral("Remove Super Admin"), [this] { m.setup->remove_device_owner(); }),
                    1, 0);
    grid->addWidget(kit._action_btn(sa_section, QStringLiteral("\u21BB  Refresh Status"), [this] { update_security_tab_status(); }),
                    1, 1);
    _build_sa_commands(grid, 2);
}

void SecurityPage::_build_sa_commands(QGridLayout* grid, int first_row)
{
    grid->addWidget(sub_heading(sa_section, QStringLiteral("User Restrictions")), first_row, 0, 1, 2);
    const QList<SaCommand>& commands = sa_commands();
    int row = first_row + 1;
    for (int i = 0; i < commands.size(); ++i) {
        if (i == SA_RESTRICTION_COUNT) {
            row = first_row + 1 + SA_RESTRICTION_COUNT / 2;
            grid->addWidget(sub_heading(sa_section, QStringLiteral("Display Controls")), row++, 0, 1, 2);
        }
        const SaCommand c = commands[i];
        const int offset = i < SA_RESTRICTION_COUNT ? i : i - SA_RESTRICTION_COUNT;
        grid->addWidget(m.kit->_action_btn(sa_section, c.label, [this, c] { sa_run_adb_command(c.description, c.args); }),
                        row + offset / 2, offset % 2);
    }
    grid->addWidget(m.kit->_action_btn(sa_section, QStringLiteral("\u26A0  Factory Reset Device"), [this] { sa_factory_reset(); }),
                    row + 1, 0, 1, 2);
}

void SecurityPage::update_security_tab_status()
{
    if (m.device->check_device_owner()) {
        set_value_text(sa_status_label, QStringLiteral("Active"));
        sa_status_label->setStyleSheet(label_style(SUCCESS_COLOR));
        sa_section->show();
    } else {
        // The flag follows what was just found, also when no phone answered.
        m.is_device_owner = false;
        set_value_text(sa_status_label, QStringLiteral("Not Active"));
        sa_status_label->setStyleSheet(label_style(ERROR_COLOR));
        sa_section->hide();
    }
}

void SecurityPage::sa_run_adb_command(const QString& description, const QStringList& args)
{
    if (!m.require_device())
        return;
    m.run_task([this, description, args] {
        try {
            const LogLine line = judge_sa_command(description, m.bridge->run_adb(args));
            m.log(line.message, line.level);
        } catch (const std::exception& e) {
            m.log(QStringLiteral("%1 failed: %2").arg(description, error_text(e)), LogLevel::Error);
        }
    });
}
