#pragma once

// The desktop's own message and input boxes: the answers of the dialog seam (platform/dialogs.h)
// when no test answers it. `installScreenKit` installs them. Each box is made without a parent,
// so it keeps the desktop's colours whichever window asks, modal over the program and in front
// of the window that asked, and declared a box for the window manager (windowmanager.h).

#include "platform/dialogs.h"

#include <memory>

class QInputDialog;
class QMessageBox;

namespace kv::ui {

// The box of a message, made but not shown. Whatever it is given, it stands within the screen
// with its buttons: its text is plain and shown at a readable length (outsidewords.h), cut
// further where the screen is lower, and what is cut is given whole in its Details part, after
// the message's own details.
std::unique_ptr<QMessageBox> messageBoxFor(const MessageShown &shown);
// The box of an input, made but not shown: one line to type, OK and Cancel, of fixed size.
std::unique_ptr<QInputDialog> inputBoxFor(const InputShown &shown);

// Makes the desktop's boxes the dialog seam's answers while no answerer is installed.
void installDesktopBoxes();

} // namespace kv::ui
