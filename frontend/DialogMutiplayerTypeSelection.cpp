/*
 * Each press opens the same menu template with a different word. The menu compares it with
 * "ONLINE" exactly and takes anything else as local play.
 */
#include "frontend/DialogMutiplayerTypeSelection.h"

#include "frontend/MultiplayerDialogKit.h"

void DialogMutiplayerTypeSelection::OnOnlineMultiplayerClicked() {
    if (multiplayer_dialogs::MenuLocked()) return;
    multiplayer_dialogs::Open(dialogMultiplayerTemplate, "ONLINE");
    multiplayer_dialogs::ClearMenuLockLater();
}

void DialogMutiplayerTypeSelection::OnLocalMultiplayerClicked() {
    if (multiplayer_dialogs::MenuLocked()) return;
    multiplayer_dialogs::Open(dialogMultiplayerTemplate, "LOCAL");
    multiplayer_dialogs::ClearMenuLockLater();
}
