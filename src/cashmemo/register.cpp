/*
 * Registers one factory per memo design.
 */
#include "register.h"

#include "cashmemo.h"

namespace kv::cashmemo {

void registerDesigns()
{
    // The factories keep references to the designs, which must outlive them.
    for (const MemoDesign &d : memoDesigns())
        registerMemoDesign(QString::fromLatin1(d.name), [&d](const MemoOrder &order) {
            return std::make_unique<CashMemo>(d, order);
        });
}

} // namespace kv::cashmemo
