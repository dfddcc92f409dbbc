// Resource names and control IDs shared by stedlite.rc and the code.
// The numbers are fixed: the templates and the command table depend on them.
#ifndef STEDLITE_RESOURCE_H
#define STEDLITE_RESOURCE_H

#define IDC_STATIC (-1)

// Main window buttons (also their command IDs).
#define IDC_REMOVE_FS98   201
#define IDC_REMOVE_FS95   202
#define IDC_RESTORE_FS98  203
#define IDC_RESTORE_FS95  204
#define IDC_EXIT          205

// Menu "MAINM".
#define IDM_EXIT            334
#define IDM_REMOVE_FS98     335
#define IDM_REMOVE_FS95     336
#define IDM_RESTORE_FS98    337
#define IDM_RESTORE_FS95    338
#define IDM_PATHS           339
#define IDM_ABOUT           340
#define IDM_LOCATE_FS95     341
#define IDM_CONDITIONS      355

// Conversion dialog "FS98DIALOG1".
#define IDC_CONVERT_RUN        220
#define IDC_CONVERT_LIST       222
#define IDC_SHOW_BACKUP_PATH   225
#define IDC_ADD_TEXTURES       226
#define IDC_REMOVE_TEXTURES    227
#define IDC_TICK               666

// Add-textures dialog "ADDTEXTURE".
#define IDC_ADD_LIST           444

// Paths dialog "FSPaths".
#define IDC_PATH_FS98          533
#define IDC_PATH_FS95          534

// About dialog "AboutFlicker".
#define IDC_ABOUT_TITLE        390
#define IDC_ABOUT_CREDIT       391
#define IDC_ABOUT_FREEWARE     392
#define IDC_ABOUT_CONTACT      393
#define IDC_ABOUT_TOOLS        396
#define IDC_ABOUT_CONDITIONS   787

// Conditions dialog "CONDITIONS".
#define IDC_CONDITIONS_TEXT    789

#endif
