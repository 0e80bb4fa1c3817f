/*
 * Hands the chosen button name to the remapping dialog, if set, then closes itself.
 */
#include "input/DialogControllerButtonSelection.h"

#include "input/DialogControllerMapping.h"

void DialogControllerButtonSelection::SelectButton(const std::string& name) {
    if (dialogControllerMapping) dialogControllerMapping->ApplyNewControllerButton(name);
    OnCloseClicked(std::string());
}
