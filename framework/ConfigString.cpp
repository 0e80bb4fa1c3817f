#include "framework/GameConfigs.h"

// This title's configuration. Keys and ids of outside services are in the settings file.
const std::string ConfigString::value = R"json({
"gameAlias":"Dravik",
"gameName":"Dravik Classics",
"cifVersion":"3",
"hiscoreDecimal":"1",
"hiscoreIsShort":"0",
"hiscoreAddress":"16711680",
"selectedRomLanguages":"EN,EN,EN",
"selectedRomName":"DRVK_W.68K,DRVK2_W.68K,DRVK3_J.68K",
"RomAlias":"Dravik,Dravik II,Dravik III",
"XPromo_Router":"dravik_router",
"dynamicStartButton":"1",
"gameModeAddress":"0",
"actionModeList":"0",
"local_notification_1":"1-h-00:00:00",
"local_notification_2":"2-d-17:16:00",
"local_notification_3":"3-d-17:48:00",
"local_notification_4":"6-d-17:39:00",
"local_notification_5":"13-d-17:19:00",
"local_notification_6":"29-d-17:25:00",
"local_notification_7":"44-d-17:44:00",
"GameCode":"DV",
"Port":"7779"
})json";
