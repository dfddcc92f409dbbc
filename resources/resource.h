// Resource names and control IDs shared by stedlite.rc and the code.
// The numbers are fixed: the templates and the command table depend on them.
#ifndef STEDLITE_RESOURCE_H
#define STEDLITE_RESOURCE_H

#define IDC_STATIC (-1)

// Main window buttons (also their command IDs).
#define IDC_REMOVE_FS98  201
#define IDC_REMOVE_FS95  202
#define IDC_RESTORE_FS98 203
#define IDC_RESTORE_FS95 204
#define IDC_EXIT         205

// Menu "MAINM".
#define IDM_EXIT         334
#define IDM_REMOVE_FS98  335
#define IDM_REMOVE_FS95  336
#define IDM_RESTORE_FS98 337
#define IDM_RESTORE_FS95 338
#define IDM_PATHS        339
#define IDM_ABOUT        340
#define IDM_LOCATE_FS95  341
#define IDM_CONDITIONS   355

// Conversion dialog "FS98DIALOG1".
#define IDC_CONVERT_RUN      220
#define IDC_CONVERT_LIST     222
#define IDC_SHOW_BACKUP_PATH 225
#define IDC_ADD_TEXTURES     226
#define IDC_REMOVE_TEXTURES  227
#define IDC_TICK             666

// Add-textures dialog "ADDTEXTURE".
#define IDC_ADD_LIST 444

// The whole list of names a job left, "NAMELIST".
#define IDC_NAME_LIST 450
#define IDC_NAME_COPY 451

// Paths dialog "FSPaths".
#define IDC_PATH_FS98 533
#define IDC_PATH_FS95 534

// About dialog "AboutFlicker".
#define IDC_ABOUT_TITLE      390
#define IDC_ABOUT_CREDIT     391
#define IDC_ABOUT_FREEWARE   392
#define IDC_ABOUT_CONTACT    393
#define IDC_ABOUT_TOOLS      396
#define IDC_ABOUT_CONDITIONS 787

// Conditions dialog "CONDITIONS".
#define IDC_CONDITIONS_TEXT 789

// Message texts and captions (resources/messages.rc). A message that quotes
// a name or folder holds it as %s; its unnamed twin, shown when the name is
// empty or would not fit, follows it. Counts are %d. dialogs/messages.cpp
// gives each its caption, icon and what it takes.

// Captions.
#define IDS_CAPTION_TASK_COMPLETED   1000
#define IDS_CAPTION_BACKUP_ERROR     1001
#define IDS_CAPTION_LINK_ERROR       1002
#define IDS_CAPTION_NOT_FOUND_ERROR  1003
#define IDS_CAPTION_PATH_ERROR       1004
#define IDS_CAPTION_CREATE_ERROR     1005
#define IDS_CAPTION_ERROR            1006
#define IDS_CAPTION_SIZE_ERROR       1007
#define IDS_CAPTION_WRITE_ERROR      1008
#define IDS_CAPTION_NAME_ERROR       1009
#define IDS_CAPTION_FOLDER_ERROR     1010
#define IDS_CAPTION_RESTORE          1011
#define IDS_CAPTION_NO_FILES         1012
#define IDS_CAPTION_BACKUP_PATH_FS98 1013
#define IDS_CAPTION_BACKUP_PATH_FS95 1014

// A long job stopped by the user between two files.
#define IDS_CAPTION_TASK_STOPPED 1040

// A conversion run: its end, and what it reports on the way.
#define IDS_RUN_DONE                 1100
#define IDS_RUN_PARTLY               1101
#define IDS_RUN_RECOVERED_ONE        1102
#define IDS_RUN_RECOVERED_MANY       1103
#define IDS_BACKUP_FAILED            1110
#define IDS_BACKUP_FAILED_UNNAMED    1111
#define IDS_OTHER_BACKUP             1112
#define IDS_OTHER_BACKUP_UNNAMED     1113
#define IDS_FILE_LINK                1114
#define IDS_FILE_LINK_UNNAMED        1115
#define IDS_NOT_OPENED               1116
#define IDS_NOT_OPENED_UNNAMED       1117
#define IDS_LONG_PATH                1118
#define IDS_LONG_PATH_UNNAMED        1119
#define IDS_TOO_SHORT                1120
#define IDS_TOO_SHORT_UNNAMED        1121
#define IDS_TOO_LONG                 1122
#define IDS_TOO_LONG_UNNAMED         1123
#define IDS_CREATE_FAILED            1124
#define IDS_READ_FAILED              1125
#define IDS_WRITE_FAILED             1126
#define IDS_RUN_TEXTURE_LINK         1130
#define IDS_RUN_TEXTURE_LINK_UNNAMED 1131
#define IDS_RUN_TEXTURE_HELD         1132
#define IDS_RUN_TEXTURE_HELD_UNNAMED 1133
#define IDS_RUN_BACKUP_LINK          1134
#define IDS_RUN_BACKUP_LINK_UNNAMED  1135
#define IDS_RUN_BACKUP_HELD          1136
#define IDS_RUN_BACKUP_HELD_UNNAMED  1137
#define IDS_RUN_STOPPED              1150
#define IDS_SPELLING                 1160
#define IDS_SPELLING_UNNAMED         1161
#define IDS_SPELLING_MOVED           1162
#define IDS_SPELLING_MOVED_UNNAMED   1163

// A restore.
#define IDS_RESTORE_DONE                 1200
#define IDS_RESTORE_PARTLY               1201
#define IDS_RESTORE_NOTHING_KEPT         1202
#define IDS_RESTORE_NOT_SEARCHED         1203
#define IDS_RESTORE_CHANGED              1210
#define IDS_RESTORE_CHANGED_UNNAMED      1211
#define IDS_RESTORE_NOT_OPENED           1212
#define IDS_RESTORE_NOT_OPENED_UNNAMED   1213
#define IDS_RESTORE_FILE_LINK            1214
#define IDS_RESTORE_FILE_LINK_UNNAMED    1215
#define IDS_RESTORE_TEXTURE_LINK         1230
#define IDS_RESTORE_TEXTURE_LINK_UNNAMED 1231
#define IDS_RESTORE_TEXTURE_HELD         1232
#define IDS_RESTORE_TEXTURE_HELD_UNNAMED 1233
#define IDS_RESTORE_BACKUP_LINK          1234
#define IDS_RESTORE_BACKUP_LINK_UNNAMED  1235
#define IDS_RESTORE_BACKUP_HELD          1236
#define IDS_RESTORE_BACKUP_HELD_UNNAMED  1237
#define IDS_RESTORE_STOPPED              1250
#define IDS_RESTORE_FOLDER               1260
#define IDS_RESTORE_FOLDER_UNNAMED       1261

// The dialogs' own.
#define IDS_LONG_NAME         1300
#define IDS_LONG_NAME_UNNAMED 1301
#define IDS_NO_MEMORY         1302
#define IDS_TEXTURE_PATH_LONG 1303
#define IDS_BACKUP_PATH_FS98  1304
#define IDS_BACKUP_PATH_FS95  1305
// The backup path's box when the folder is not there, or lies outside the
// simulator's folder as it is now.
#define IDS_BACKUP_PATH_GONE_FS98    1306
#define IDS_BACKUP_PATH_GONE_FS95    1307
#define IDS_BACKUP_PATH_OUTSIDE_FS98 1308
#define IDS_BACKUP_PATH_OUTSIDE_FS95 1309

// A stored backup folder that is not there (a simulator moved or
// reinstalled): the refusals, and the questions offering the default
// folder of the install as it is now.
#define IDS_CAPTION_BACKUP_FOLDER       1015
#define IDS_RUN_BACKUP_GONE             1140
#define IDS_RUN_BACKUP_GONE_UNNAMED     1141
#define IDS_RUN_USE_DEFAULT             1142
#define IDS_RUN_USE_DEFAULT_UNNAMED     1143
#define IDS_RUN_START_AFRESH            1144
#define IDS_RUN_START_AFRESH_UNNAMED    1145
#define IDS_RESTORE_BACKUP_GONE         1240
#define IDS_RESTORE_BACKUP_GONE_UNNAMED 1241
#define IDS_RESTORE_USE_DEFAULT         1242
#define IDS_RESTORE_USE_DEFAULT_UNNAMED 1243
// A job's final box: what it did, and the names of what it did not.
#define IDS_CAPTION_NOTHING_CONVERTED 1041
#define IDS_RUN_NONE                  1440
#define IDS_RUN_NOT_CONVERTED         1441
#define IDS_RESTORE_DONE_ONE          1442
#define IDS_RESTORE_DONE_MANY         1443
#define IDS_RESTORE_NOT_COPIED        1444
#define IDS_GATHERED_MORE             1445
#define IDS_GATHERED_SHOW_ALL         1446
// A restore's end when it left files changed since they were converted.
#define IDS_RESTORE_KEPT_CHANGED 1447
#define IDS_RESTORE_KEPT_BOTH    1448
// Textures replaced since they were converted: the question offering to
// keep their earlier backups aside, and its folder's refusal.
#define IDS_CAPTION_REPLACED              1027
#define IDS_KEEP_EARLIER                  1170
#define IDS_KEEP_EARLIER_UNNAMED          1171
#define IDS_EARLIER_FOLDER_FAILED         1172
#define IDS_EARLIER_FOLDER_FAILED_UNNAMED 1173

#endif
