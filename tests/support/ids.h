// The program's window captions and control IDs as the tests know them:
// the tests' own copies, written apart from resources/, so that a caption
// or an ID the program changes by mistake fails a test rather than moving
// the tests along with it. Tests run from outside the program's process
// find its windows through these.
#ifndef STEDLITE_TEST_IDS_H
#define STEDLITE_TEST_IDS_H

namespace testsupport {

// The main window and its buttons.
const char kMainTitle[] = "Remove Flickering Night Lights Program - FREEWARE";
const int kRemoveFs98Button = 201;
const int kRemoveFs95Button = 202;
const int kRestoreFs98Button = 203;
const int kRestoreFs95Button = 204;
const int kExitButton = 205;
// View > Manually Locate FS 95 Directory.
const int kLocateFs95Menu = 341;

// The conversion dialog (one caption for both editions); its Close is IDCANCEL.
const char kConvCaption[] = "Remove Flicker from FS98 Texture Files";
const int kConvertRunButton = 220;
const int kConvertList = 222;
const int kBackupPathButton = 225;
const int kAddTexturesButton = 226;
const int kRemoveTexturesButton = 227;
const int kTick = 666;

// The add-textures dialog.
const char kAddCaption[] = "Add Textures to remove flicker from";
const int kAddList = 444;

// The other dialogs.
const char kPathsCaption[] = "Flight Simulator Paths";
const char kAboutCaption[] = "About Stedlite";
const char kConditionsCaption[] = "CONDITIONS OF USE AND REDISTRIBUTION TERMS";

// The captions of a run's and a restore's final boxes.
const char kRunEndCaption[] = "Task Completed";
const char kRestoreCaption[] = "Restore Flicker files";

}  // namespace testsupport

#endif
