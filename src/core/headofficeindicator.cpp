/*
 * Turns a link's state into a label's visibility, colour and "green" property.
 */
#include "headofficeindicator.h"

#include "core/headoffice.h"

#include <QLabel>

namespace kv::core {

void paintIndicator(QLabel *indicator, const HeadOfficeLink &link)
{
    indicator->setVisible(link.shown());
    const QColor c = link.green() ? headOfficeGreen() : headOfficeRed();
    // Half the width as radius rounds a square label fully: 20 pixels wide gives 10px.
    indicator->setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                                 .arg(c.name())
                                 .arg(indicator->width() / 2));
    indicator->setProperty("green", link.green());
}

} // namespace kv::core
