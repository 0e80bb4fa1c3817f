#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// Templates of the account screens, as a scene author places them (child names in quotes).
struct AccountTemplates {
    // DialogLeaderBoards: board tabs "Tabs/Globals" and "Tabs/Friends" over "BgGlobal" /
    // "BgFriend", time tabs "TimeTabs/Today", "TimeTabs/ThisWeek", "TimeTabs/AllTime", the
    // scroll view "Scroll" with the rows' parent "Scroll/List", the own row "MyInfo", the
    // loading icon "Loading", "ButtonTop" (scroll to the top) and "ButtonDone".
    static engine::Prefab LeaderBoards();
    // One row of it: PlayerLeaderboards with "Rank", "Name" and "Score".
    static engine::Prefab LeaderBoardRow();
    // DialogSocial: tabs "Tabs/Global" and "Tabs/Friend" (TapButtonController with "Active"
    // and "Inactive" looks), rows under "Scroll/Content", "ButtonInvite" and "ButtonClose".
    static engine::Prefab Social();
    // One row of it: LeaderboardUserController with "Rank", "Name", "Score" (outlines off).
    static engine::Prefab SocialRow();
    // The settings dialog's sign-in buttons: the button with its image, the label "Label" and
    // the signed-in mark "Signed". The holding dialog is set by the dialog's builder.
    static engine::Prefab GoogleSignInButton();
    static engine::Prefab GameCenterSignInButton();
};

}  // namespace scenes
