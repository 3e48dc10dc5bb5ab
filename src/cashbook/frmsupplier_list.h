#pragma once

// "Bank List": the banks to pick from in the cash book windows.

#include "frmsupplier_list_rules.h"

#include "platform/ui/lookuplist.h"

#include <QPointer>

#include <functional>
#include <optional>

// The bank list: the banks of the mode word in gPacketName, narrowed by the keys typed on
// the grid. A choice goes back to the caller, which shows itself again.
class frmsupplier_list : public kv::ui::LookupList
{
    Q_OBJECT

public:
    using Result = std::function<void(const std::optional<kv::cashbook::BankChoice> &)>;
    explicit frmsupplier_list(Result result, QWidget *parent = nullptr);
    ~frmsupplier_list() override;
    void Form_Load();

public slots:
    void cmdok_Click() override;
    void cmdcancel_Click() override;

protected:
    void txtfind_Change() override;
    void typedOnGrid(const QString &typed, bool backspace) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fill(const QList<kv::cashbook::BankRow> &rows);

    kv::cashbook::BankListMode m_mode = kv::cashbook::BankListMode::CardReceive;
    Result m_result;
    std::optional<kv::cashbook::BankChoice> m_choice;
    bool m_unloaded = false;
};

// Sets the mode word and opens the list; result runs when the list closes. Each caller keeps
// its own list in `slot` (one list per caller, brought to the front while it is open); the
// list opened by its name alone is the program's one.
frmsupplier_list *showBankList(QPointer<frmsupplier_list> &slot,
                               const QString &modeWord,
                               frmsupplier_list::Result result);
frmsupplier_list *showBankList(const QString &modeWord, frmsupplier_list::Result result);
