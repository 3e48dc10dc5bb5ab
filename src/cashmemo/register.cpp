#include "register.h"

#include "cashmemo.h"

namespace kv::cashmemo {

void registerDesigns()
{
    for (const MemoDesign &d : memoDesigns())
        registerDesign(QString::fromLatin1(d.name), [&d] { return std::make_unique<CashMemo>(d); });
}

} // namespace kv::cashmemo
