/*
 * Holds one fixed table of lists and finds an entry by its table name. The table is built at the
 * first call and lives until the program ends, so the references handed out stay valid.
 */
#include "headofficelists.h"

#include <stdexcept>

namespace kv::core {

const std::vector<HeadOfficeList> &headOfficeLists()
{
    // DiscountDetail needs two columns to name a row, CardNo and SBillno together. A third member
    // of {} leaves currentOnly empty.
    static const std::vector<HeadOfficeList> lists = {
        {QStringLiteral("market"), {QStringLiteral("market_code")}, {}},
        {QStringLiteral("Shop"), {QStringLiteral("Slicensesno")}, {}},
        {QStringLiteral("ProductGroup"), {QStringLiteral("Initial")}, {}},
        {QStringLiteral("Designation"), {QStringLiteral("DesignationCode")}, {}},
        {QStringLiteral("DiscountDetail"), {QStringLiteral("CardNo"), QStringLiteral("SBillno")}, {}},
        {QStringLiteral("DiscountHolderInfo"), {QStringLiteral("CardNo")}, {}},
        {QStringLiteral("Bank"), {QStringLiteral("BankID")}, {}},
        {QStringLiteral("AccountsName"), {QStringLiteral("AccountsCode")}, {}},
        {QStringLiteral("customer_info"), {QStringLiteral("cus_code")}, {}},
        {QStringLiteral("EmployeeInfo"), {QStringLiteral("emp_code")}, {}},
        // An employee has one current post and may have had others.
        {QStringLiteral("Emp_Promotion"), {QStringLiteral("emp_code")}, QStringLiteral("Status")},
        {QStringLiteral("Product"), {QStringLiteral("Pid")}, {}},
    };
    return lists;
}

const HeadOfficeList &headOfficeList(const QString &table)
{
    // The comparison heeds case: "bank" does not find "Bank" and ends in the throw below.
    for (const HeadOfficeList &list : headOfficeLists())
        if (list.table == table)
            return list;
    throw std::out_of_range("no head-office list in that table");
}

} // namespace kv::core
