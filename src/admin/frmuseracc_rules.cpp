/*
 * Checks and carries out the user administration actions: creating a login, deleting one, and
 * replacing a password, together with the texts and user details the form shows. Nothing is kept
 * between calls; the shared state is the login table, and the current user, his status and the
 * typed values come in as arguments. A failed check ends an action at once with a notice, the
 * field it concerns and what becomes of that field's content. Creating and changing a password
 * test the typed values first, then read login with a lock inside a transaction and commit only
 * after the write.
 */
#include "frmuseracc_rules.h"

#include "core/passwords.h"

namespace kv::admin {

using kv::ui::Icon;
using kv::ui::Notice;
using Box = BoxRefusal::Box;

namespace {

// Compared with case, so "System" is treated as an ordinary name. The right to make
// administrators, the fixed details and the bar on deletion all depend on it.
const QString kSystem = QStringLiteral("SYSTEM");

// The focus argument is the name of a form field, such as "txtpassward", and must match it
// exactly. An empty title is allowed.
BoxRefusal refusal(const char *text, const char *title, Icon icon, const char *focus, Box box)
{
    return {Notice {QString::fromUtf8(text), QString::fromUtf8(title), icon, QLatin1String(focus)},
            box};
}

// Takes its own copy, so the blanks are added to this one refusal's text; title, icon, focus and
// box handling stay as they were.
BoxRefusal withBlanks(BoxRefusal r)
{
    r.notice.text += fiveBlanks();
    return r;
}

} // namespace

// Tab 3 is tested before the status: with status 0 it still gives "&Update", while tabs 1 and 2
// give "---". With a positive status, any tab other than 2 or 3 gets "&Create".
QString userActionCaption(int tab, std::int16_t userStatus)
{
    if (tab == 3)
        return QStringLiteral("&Update");
    if (userStatus <= 0)
        return QStringLiteral("---");
    return tab == 2 ? QStringLiteral("&Delete") : QStringLiteral("&Create");
}

// Both conditions must hold: "SYSTEM" with status 1 passes, "SYSTEM" with status 0 or "system"
// with status 1 does not.
bool mayMakeAdministrators(const QString &currentUser, std::int16_t userStatus)
{
    return userStatus > 0 && currentUser == kSystem;
}

// The last value, the focus name, is empty because no single field is at fault.
Notice noPrivilegeNotice()
{
    return {QStringLiteral("You have no enough previlage to access this option."),
            QStringLiteral("User name"), Icon::Information, QString()};
}

LeaveResult leaveEmployeeCode(kv::db::Database &db, const QString &code)
{
    // Blanks alone count as empty and come back untrimmed, without a query.
    if (code.trimmed().isEmpty())
        return {std::nullopt, code};
    if (db.query(QStringLiteral("SELECT emp_code FROM EmployeeInfo WHERE emp_code = ?"), {code})
            .eof())
        return {refusal("Your inserted employee code doesn't match with any employee record.", "",
                        Icon::Critical, "txtemployee_code", Box::Empty),
                QString()};
    // The lookup used the code as typed; only the returned text is raised, so "e12" becomes "E12".
    // createUser stores this form.
    return {std::nullopt, code.toUpper()};
}

LeaveResult leaveUserName(kv::db::Database &db, const QString &name)
{
    // An existing login is reported before the reserved name is looked at. There is no blank test
    // here; createUser has its own.
    if (!db.query(QStringLiteral("SELECT Initial FROM login WHERE Initial = ?"), {name}).eof())
        return {refusal("This user name allrady exist. Please retype a new user name.",
                        "User Name", Icon::Critical, "txtusernmae", Box::Empty),
                QString()};
    if (name.toUpper() == QLatin1String("AD"))
        return {refusal("User name may not be allowed 'AD'. Please retype a new user name.",
                        "User Name", Icon::Critical, "txtusernmae", Box::Empty),
                QString()};
    return {std::nullopt, name.toUpper()};
}

// The order of the checks decides which message the user sees, since the first failure returns.
// The checks that need no database come first, so a missing field costs no query.
CreateResult createUser(kv::db::Database &db, const NewUser &u, const QString &currentUser,
                        std::int16_t userStatus)
{
    using Kind = CreateResult::Kind;
    auto refused = [](BoxRefusal r) { return CreateResult {Kind::Refused, std::move(r)}; };
    if (userStatus <= 0)
        return refused({noPrivilegeNotice(), Box::Keep});
    if (u.employeeCode.trimmed().isEmpty())
        return refused(refusal("Please insert your employee code.", "Employee Code",
                               Icon::Information, "txtemployee_code", Box::Trim));
    if (u.userName.trimmed().isEmpty())
        return refused(refusal("Please insert a user name.", "User name", Icon::Information,
                               "txtusernmae", Box::Trim));
    if (u.password.trimmed().isEmpty())
        return refused(refusal("Please insert user password.", "Password", Icon::Information,
                               "txtpassward", Box::Trim));
    // The length is that of the untrimmed text: "abc" is refused, while " ab " has four characters
    // and passes.
    if (u.password.size() < 4)
        return refused(refusal("Password must be at least four charcter.", "Password",
                               Icon::Exclamation, "txtpassward", Box::Empty));
    if (u.confirm.trimmed().isEmpty())
        return refused(withBlanks(refusal("Please retype your password.", "Confirm Password",
                                          Icon::Information, "txtcpassword", Box::Trim)));
    // An exact comparison, so a difference in case or a trailing blank is a mismatch.
    if (u.confirm != u.password)
        return refused(refusal("Confirm password doesn't match with your password.",
                               "Confirm Password", Icon::Exclamation, "txtcpassword", Box::Empty));

    // The checks of leaving the boxes again: Enter may have pressed Create before either box
    // was left.
    const LeaveResult code = leaveEmployeeCode(db, u.employeeCode);
    // A refusal comes with an empty text, so it must be returned before code.text is used below.
    if (code.refusal)
        return refused(*code.refusal);
    // The call is made for its message. It holds a refusal whether or not a login named AD exists,
    // which is why it can be dereferenced directly.
    if (u.userName.toUpper() == QLatin1String("AD"))
        return refused(*leaveUserName(db, QStringLiteral("AD")).refusal);
    const QString name = u.userName.toUpper();

    // The check for an existing login and the insert belong to one transaction. The refusal below
    // leaves it without a commit, having written nothing.
    kv::db::Transaction tx(db);
    const bool taken
        = !db.query(db.dialect().selectForUpdate(
                        QStringLiteral("EMP_CODE FROM login WHERE EMP_CODE = ? OR Initial = ?")),
                    {code.text, name})
               .eof();
    // Either match is enough: the employee already has a login, or the name belongs to another
    // employee. This differs from a plain refusal in its kind, which the caller uses to treat the
    // boxes differently.
    if (taken)
        return {Kind::AlreadyUser,
                refusal("Your inserted employee allrady a existing user. please try with\n"
                        "different employee id.",
                        "Employee Exist", Icon::Exclamation, "txtemployee_code", Box::Keep)};
    // The right is tested again here, so a ticked box from any user but SYSTEM is stored as
    // ustatus 0, not 1.
    const bool administrator = u.administrator && mayMakeAdministrators(currentUser, userStatus);
    db.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, ustatus) "
                           "VALUES (?, ?, ?, ?)"),
            {code.text, name, kv::core::hashPassword(u.password), administrator ? 1 : 0});
    tx.commit();
    return {Kind::Created, {}};
}

// Sorted by the database on Initial; with no logins the list is empty.
QStringList userNames(kv::db::Database &db)
{
    QStringList names;
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT Initial FROM login ORDER BY Initial"));
         !row.eof();
         row.moveNext()) {
        names << row.field(0).toString();
    }
    return names;
}

// Fixed at seven asterisks, so it tells nothing about the length of the real password.
QString passwordMask()
{
    return QStringLiteral("*******");
}

// The mask is set before anything else, so every return carries it, even for a name that is not
// found.
UserShown userShown(kv::db::Database &db, const QString &name)
{
    UserShown shown;
    shown.passwordMask = passwordMask();
    if (name == kSystem) {
        shown.fullName = QStringLiteral("System Manager");
        shown.designation = QStringLiteral("Built-in User");
        shown.workOn = QStringLiteral("System Server");
        shown.builtIn = true;
        return shown;
    }
    // Inner joins need a login, an employee and a posting together; if one is missing there is no
    // row at all. Only the first row is read when an employee has several postings.
    const kv::db::RecordSet rs = db.query(
        QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                       "Emp_Promotion.work_on, login.ustatus FROM (login INNER JOIN EmployeeInfo "
                       "ON login.EMP_CODE = EmployeeInfo.emp_code) INNER JOIN Emp_Promotion ON "
                       "EmployeeInfo.emp_code = Emp_Promotion.emp_code WHERE login.Initial = ?"),
        {name});
    if (rs.eof())
        return shown; // an employee or posting row missing: the names stay empty
    shown.fullName = rs.field(0).toString();
    shown.designation = rs.field(1).toString();
    shown.workOn = rs.field(2).toString();
    shown.administrator = rs.field(3).toInt() == 1;
    return shown;
}

DeleteResult deleteUser(kv::db::Database &db, const QString &chosen, const QString &passwordBox,
                        std::int16_t userStatus)
{
    // Prepared once because two cases below return it: a blank choice, and a delete that met no
    // row.
    const BoxRefusal selectUser = refusal("Please select a user name.", "User name",
                                          Icon::Information, "cmbuser_name", Box::Keep);
    if (userStatus <= 0)
        return {false, {noPrivilegeNotice(), Box::Keep}};
    if (chosen.trimmed().isEmpty())
        return {false, selectUser};
    if (passwordBox.trimmed().isEmpty())
        return {false, refusal("Please insert a user password.", "Password", Icon::Information,
                               "txtruserpassword", Box::Keep)};
    // Returns with nothing removed and an empty notice. A blank password box has already been
    // refused by then, even for this user.
    if (chosen == kSystem)
        return {false, {}}; // the built-in user stays
    // The row count of the delete shows whether the user was still there, so no separate lookup is
    // needed.
    if (db.exec(QStringLiteral("DELETE FROM login WHERE Initial = ?"), {chosen}) == 0)
        return {false, selectUser}; // another till removed him first
    return {true, refusal("Record deleted successfuly.", "", Icon::Information, "cmbuser_name",
                          Box::Keep)};
}

std::optional<BoxRefusal> changePassword(kv::db::Database &db, const QString &user,
                                         const QString &oldTyped, const QString &newTyped)
{
    if (oldTyped.trimmed().isEmpty())
        return refusal("Please insert your old password.", "Password", Icon::Information,
                       "txtpassward", Box::Trim);
    if (newTyped.trimmed().isEmpty())
        return withBlanks(refusal("Please inset your new password.", "Confirm Password",
                                  Icon::Information, "txtcpassword", Box::Trim));
    // Stands before the length test: old "abc" and new "abc" are told to be the same, old "abcd"
    // and new "abc" to be too short.
    if (newTyped == oldTyped)
        return withBlanks(refusal("Your new password is same to your old password.",
                                  "Confirm Password", Icon::Exclamation, "txtcpassword",
                                  Box::Empty));
    if (newTyped.size() < 4)
        return refusal("Password must be at least four charcter.", "Password", Icon::Exclamation,
                       "txtcpassword", Box::Keep);

    // The row is read with a lock so that the hash checked below is still the one in place when
    // the update replaces it.
    kv::db::Transaction tx(db);
    const kv::db::RecordSet rs = db.query(
        db.dialect().selectForUpdate(QStringLiteral("Initial, Password FROM login WHERE Initial = ?")),
        {user});
    // The master user has no row of his own.
    if (rs.eof() || user.toUpper() == QLatin1String("AD"))
        return refusal("This user password allrady changed.", "User name", Icon::Information,
                       "txtpassward", Box::Keep);
    // The stored value is a salted hash, so the old password is verified here and cannot be
    // matched in the WHERE clause. Field 1 is Password, after Initial.
    if (!kv::core::verifyPassword(rs.field(1).toString(), oldTyped))
        return refusal("Invalid old Passward.", "", Icon::Exclamation, "txtpassward", Box::Empty);
    db.exec(QStringLiteral("UPDATE login SET Password = ? WHERE Initial = ?"),
            {kv::core::hashPassword(newTyped), user});
    tx.commit();
    return std::nullopt;
}

} // namespace kv::admin
