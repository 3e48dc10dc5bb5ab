#pragma once

// The cash memo: the till receipt of one bill, printed 3900 twips wide in the design of the
// shop's client chain. All eleven designs share one body (in two layouts), one lines
// handler and one preparation in four variants; they differ in their page header.

#include "designs/design.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace kv::cashmemo {

// How a design prepares its memo:
//  A: the exchange policy text naming the company part and the shop's mark;
//  B: A with the policy text 50 twips lower wherever the footer moves it;
//  C: B, and the VAT type mark of the page header shown for a shop with VAT;
//  D: C with a fixed thank-you text in place of the policy text.
enum class MemoVariant { A, B, C, D };

class CashMemo;

struct MemoDesign
{
    const char *name; // "rcashmemo_vantu"
    MemoVariant variant;
    int bodyLayout; // 1 or 2
    int shopBlockTop; // twips from the top of the page header
    // Builds the page header: the brand controls and the shop block, in stored order.
    void (*pageHeader)(kv::report::Section &header, int shopBlockTop);
};

// The eleven designs.
const std::vector<MemoDesign> &memoDesigns();
const MemoDesign *findMemoDesign(const QString &name);

// The shop block of every page header: rules, address, phone and the VAT registration
// line with its rule (both hidden until the preparation shows them). wideTop: the address
// and its two rules are 3900 wide instead of 3870; firstRuleWidth: the pen of Line5 (twips).
void addShopBlock(kv::report::Section &header,
                  int top,
                  bool wideTop = false,
                  int firstRuleWidth = 15);

// The texts the preparation writes.
QString policyText(const QString &companyPart, const QString &mark);
QString thankYouText();
extern const char *const kMissingBillMessage;

// The footer's four cases: 1 VAT and a discount, 2 a discount without VAT, 3 VAT without a
// discount, 4 every other bill (no VAT and no discount, a discount below 0, no VAT percent).
int footerCase(const QVariant &vatPercent, const kv::Money &totalDiscount);
// VAT is added to the lines when the registration number is not 0. A number that does
// not read as one counts as registered; none (or blank) does not.
bool isVatRegistered(const QVariant &registrationNumber);

// The paper the memo prints on: an 80 mm receipt roll unless the shop's settings
// (CashMemo/PaperWidthMm, CashMemo/PaperLengthMm in Help/Kelvora.ini) name another.
kv::report::PageSetup receiptPageSetup();

// What a memo prints: the bill (its number as the caller gives it, "0000123") and whether
// it is a reprint (the duplicate mark) or follows an exchange (the exchange mark).
struct MemoOrder
{
    QString billNo;
    bool reprint = false;
    bool exchange = false;
};

class CashMemo : public kv::designs::ShopReport
{
public:
    CashMemo(const MemoDesign &design, MemoOrder order);

    const MemoDesign &design() const { return m_design; }
    const MemoOrder &order() const { return m_order; }

protected:
    void reportStart() override;
    void detailFormat() override;

private:
    void buildBillHeader();
    void buildDetail();
    void buildCalculation();
    void arrangeFooter(int footerCase, bool cash);
    void moveRow(const QString &label, const QString &field, int top);
    void fitTexts(const QString &section);
    QVariant profile(int column) const;

    const MemoDesign &m_design;
    const MemoOrder m_order;
    // Every text's font as the layout gives it: a text is fitted to its box from there.
    QHash<const kv::report::Control *, kv::report::Font> m_designFonts;
    kv::db::RecordSet m_bill;
    kv::db::RecordSet m_lines;
    bool m_vatRegistered = false;
};

// The memo designs by name (the names zunik_SelectCashMemo puts in gCashMemoReport); each
// opening makes a fresh one for its order. Tests register stand-ins here.
using MemoFactory = std::function<std::unique_ptr<kv::report::Report>(const MemoOrder &)>;
void registerMemoDesign(const QString &name, MemoFactory factory);
bool hasMemoDesign(const QString &name);
// A fresh memo of the named design for the order; nullptr for an unknown name.
std::unique_ptr<kv::report::Report> createMemo(const QString &name, const MemoOrder &order);
// The named design's memo of the order printed at once or previewed, as printDesignNow and
// previewDesign open a design.
bool printMemoNow(const QString &name, const MemoOrder &order);
bool previewMemo(const QString &name, const MemoOrder &order);

// Opens the shop's memo of a bill the way the till, the exchange screen and the print
// dialog do: sets gNextBillNo, gMemoReprint and gMemoIsExchange for the rest of the program,
// lets zunik_SelectCashMemo choose the design and prints the bill's memo at once (till,
// exchange) or previews it (reprint). A shop whose company part has no design gets one
// information message and no memo.
bool printCashMemoNow(const QString &billNo, bool isExchange);
bool previewCashMemo(const QString &billNo);
extern const char *const kNoDesignMessage;

} // namespace kv::cashmemo
