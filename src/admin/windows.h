#pragma once

// How the administration windows are opened (one of each kind, in the main window's frame).

void showUserAccounts();
void showShopSettings();
void showMediaSetup();
void showOptions();
