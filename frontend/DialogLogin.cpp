/*
 * Chooses the visible sign-in button on each opening, after the base's own opening.
 */
#include "frontend/DialogLogin.h"

void DialogLogin::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
    if (mBtnGooglePlus) mBtnGooglePlus->SetActive(true);
    if (mBtnGameCenter) mBtnGameCenter->SetActive(false);
}
