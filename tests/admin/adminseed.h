#pragma once

// The rows the administration tests start from: employees with their postings, the built-in
// user SYSTEM and an administrator RANA, and the one settings row of each kind.

#include "support/shops/shopsession.h"

#include "core/passwords.h"

namespace kv::test::admin {

inline void employee(ShopSession &s, const char *code, const char *name, const char *designation,
                     const char *status = "1")
{
    s.insert(QStringLiteral("EmployeeInfo"), {"emp_code", "emp_name", "Status"},
             {QLatin1String(code), QLatin1String(name), QLatin1String(status)});
    s.insert(QStringLiteral("Emp_Promotion"), {"emp_code", "designation", "work_on", "Status"},
             {QLatin1String(code), QLatin1String(designation), QStringLiteral("Main Road"),
              QLatin1String(status)});
}

inline void user(ShopSession &s, const char *code, const char *name, const QString &stored,
                 int status)
{
    s.insert(QStringLiteral("login"), {"EMP_CODE", "Initial", "Password", "ustatus"},
             {QLatin1String(code), QLatin1String(name), stored, status});
}

inline void seedUsers(ShopSession &s)
{
    employee(s, "E1", "Rana Ahmed", "Manager");
    employee(s, "E2", "Adam Noor", "Salesman");
    employee(s, "E3", "O'Neil Kabir", "Salesman");
    user(s, "E0", "SYSTEM", kv::core::hashPassword(QStringLiteral("sys1"), 1000), 1);
    user(s, "E1", "RANA", kv::core::hashPassword(QStringLiteral("rana1"), 1000), 1);
}

} // namespace kv::test::admin
