#include "frmsupplier_list.h"

#include "core/session.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

using namespace kv::cashbook;

frmsupplier_list::frmsupplier_list(Result result, QWidget *parent)
    : QWidget(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("frmsupplier_list"));
    setFixedSize(kv::pxSize(4500, 6540));
    kv::ui::label(
        this, QStringLiteral("Label1"), QStringLiteral("Bank Name"), QRect(120, 120, 1000, 300));
    txtfind = kv::ui::lineBox(this, QStringLiteral("txtfind"), QRect(1150, 100, 3150, 315));
    txtfind->setEnabled(false);
    // The header captions, and the blanks around them that give the columns their widths:
    // "Code" takes 8 blanks before and 5 after, "Name" the rest of the grid.
    fgd_list = kv::ui::listGrid(this,
                                QStringLiteral("fgd_list"),
                                {QStringLiteral("Code"), QStringLiteral("Name")},
                                QRect(120, 540, 4200, 5200),
                                1,
                                kv::ui::GridColumns::StretchLast);
    QHeaderView *header = fgd_list->horizontalHeader();
    header->resizeSection(0,
                          header->fontMetrics().horizontalAdvance(QStringLiteral("        Code     "))
                              + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin));
    kv::ui::onKey(fgd_list, [this](QKeyEvent *key) { return fgd_list_KeyPress(key); });
    cmdok = kv::ui::button(
        this, QStringLiteral("cmdok"), QStringLiteral("&Ok"), QRect(1700, 5900, 1200, 400));
    cmdcancel = kv::ui::button(
        this, QStringLiteral("cmdcancel"), QStringLiteral("&Cancel"), QRect(3000, 5900, 1200, 400));
    cmdcancel->setShortcut(QKeySequence(Qt::Key_Escape));

    kv::ui::onClicked(cmdok, this, &frmsupplier_list::choose);
    kv::ui::onClicked(cmdcancel, this, &frmsupplier_list::cmdcancel_Click);
    kv::ui::on(fgd_list, &QTableWidget::cellDoubleClicked, this, &frmsupplier_list::choose);
    kv::ui::on(txtfind, &QLineEdit::textChanged, this, &frmsupplier_list::txtfind_Change);
}

frmsupplier_list::~frmsupplier_list() = default;

void frmsupplier_list::Form_Load()
{
    m_mode = bankListMode(gPacketName);
    fill(listBanks(gShopConnection, m_mode));
    setWindowTitle(QStringLiteral("Bank List"));
    fgd_list->setCurrentCell(0, 0);
    fgd_list->setFocus();
}

void frmsupplier_list::fill(const QList<BankRow> &rows)
{
    // The grid always ends with one empty row.
    fgd_list->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        fgd_list->setItem(i, 0, new QTableWidgetItem(rows.at(i).id));
        fgd_list->setItem(i, 1, new QTableWidgetItem(rows.at(i).name));
    }
    fgd_list->setItem(int(rows.size()), 0, new QTableWidgetItem());
    fgd_list->setItem(int(rows.size()), 1, new QTableWidgetItem());
    fgd_list->setCurrentCell(0, 0);
}

void frmsupplier_list::txtfind_Change()
{
    fill(findBanks(gShopConnection, m_mode, txtfind->text()));
}

void frmsupplier_list::choose()
{
    const int row = fgd_list->currentRow();
    const QTableWidgetItem *id = row >= 0 ? fgd_list->item(row, 0) : nullptr;
    m_choice = chooseBank(gShopConnection, id ? id->text() : QString());
    if (m_choice && m_mode == BankListMode::Deposit)
        gDepositBankType = m_choice->bankType;
    kv::ui::closeWhole(this);
}

void frmsupplier_list::cmdcancel_Click()
{
    m_choice.reset();
    kv::ui::closeWhole(this);
}

// Keys on the grid: Enter chooses, typed characters narrow the list by the find text,
// Backspace takes its last character off again.
bool frmsupplier_list::fgd_list_KeyPress(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        choose();
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        if (!txtfind->text().trimmed().isEmpty())
            txtfind->setText(txtfind->text().chopped(1));
        return true;
    }
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
        txtfind->setText(txtfind->text() + key->text());
        return true;
    }
    return false;
}

void frmsupplier_list::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        if (m_result)
            m_result(m_choice);
    }
    event->accept();
}

frmsupplier_list *showBankList(QPointer<frmsupplier_list> &slot,
                               const QString &modeWord,
                               frmsupplier_list::Result result)
{
    // A third of the frame's width from its left, an eighth and a half of its width from its
    // top.
    const auto where
        = kv::ui::Placement::at(kv::ui::frameWidth() / 3, int(kv::ui::frameWidth() / 8.5));
    const auto opened = kv::ui::openOne(
        slot,
        where,
        [&] {
            gPacketName = modeWord;
            return new frmsupplier_list(std::move(result));
        },
        std::function<void(frmsupplier_list *)>(&frmsupplier_list::Form_Load));
    if (opened.fresh && opened.form)
        opened.form->fgd_list->setFocus();
    return opened.form;
}

frmsupplier_list *showBankList(const QString &modeWord, frmsupplier_list::Result result)
{
    return showBankList(kv::ui::theOne<frmsupplier_list>(), modeWord, std::move(result));
}
