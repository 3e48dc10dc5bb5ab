#include "frmsupplier_list.h"

#include "core/session.h"

#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>

using namespace kv::cashbook;

frmsupplier_list::frmsupplier_list(Result result, QWidget *parent)
    : LookupList({.name = QStringLiteral("frmsupplier_list"),
                  .title = QStringLiteral("Bank List"),
                  .twips = QSize(4500, 6540),
                  .heads = {QStringLiteral("Code"), QStringLiteral("Name")},
                  .grid = QRect(120, 540, 4200, 5200),
                  .ok = QRect(1700, 5900, 1200, 400),
                  .cancel = QRect(3000, 5900, 1200, 400),
                  .findCaption = QStringLiteral("Bank Name"),
                  .findLabel = QRect(120, 120, 1000, 300),
                  .find = QRect(1250, 100, 3050, 315)},
                 nullptr,
                 parent)
    , m_result(std::move(result))
{
    // The list is narrowed by the keys typed on the grid only; Tab moves along the grid.
    txtfind->setEnabled(false);
    fgd_list->setTabKeyNavigation(true);
    // The header captions, and the blanks around them that give the columns their widths:
    // "Code" takes 8 blanks before and 5 after, "Name" the rest of the grid.
    QHeaderView *header = fgd_list->horizontalHeader();
    header->resizeSection(0,
                          header->fontMetrics().horizontalAdvance(QStringLiteral("        Code     "))
                              + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin));
}

frmsupplier_list::~frmsupplier_list() = default;

void frmsupplier_list::Form_Load()
{
    m_mode = bankListMode(gPacketName);
    fill(listBanks(gShopConnection, m_mode));
    setWindowTitle(QStringLiteral("Bank List"));
    fgd_list->setFocus();
}

void frmsupplier_list::fill(const QList<BankRow> &rows)
{
    QList<QStringList> shown;
    for (const BankRow &bank : rows)
        shown << QStringList {bank.id, bank.name};
    showRows(shown);
}

void frmsupplier_list::txtfind_Change()
{
    fill(findBanks(gShopConnection, m_mode, txtfind->text()));
}

void frmsupplier_list::cmdok_Click()
{
    m_choice = chooseBank(gShopConnection, currentCell(0));
    if (m_choice && m_mode == BankListMode::Deposit)
        gDepositBankType = m_choice->bankType;
    kv::ui::closeWhole(this);
}

void frmsupplier_list::cmdcancel_Click()
{
    m_choice.reset();
    kv::ui::closeWhole(this);
}

// A key typed on the grid: a character is added to the find text as typed, Backspace takes
// its last character off again while it holds more than blanks.
void frmsupplier_list::typedOnGrid(const QString &typed, bool backspace)
{
    if (!backspace)
        txtfind->setText(txtfind->text() + typed);
    else if (!txtfind->text().trimmed().isEmpty())
        txtfind->setText(txtfind->text().chopped(1));
}

void frmsupplier_list::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        if (m_result)
            m_result(m_choice);
    }
    LookupList::closeEvent(event);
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
