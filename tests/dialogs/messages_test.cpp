// The one function that shows a message, and the ordinary reporter built on
// it, seen through the boxes they open: caption, text, icon and owner.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../dialogs/messages.h"
#include "../../dialogs/reporter.h"
#include "../../resources/resource.h"
#include "../../textures/outcome.h"
#include "../../textures/text.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

CaughtBox Box(const char* caption, const std::string& text, UINT icon)
{
    return CaughtBox{ caption, text, icon, NULL };
}

struct ShowCase {
    const char* what;
    Outcome outcome;
    CaughtBox want;
};

// The texts written out here as users read them, not taken from the table.
TEST(ShowMessage, FillsInTheNameOrCountsOrShowsTheUnnamedTwin)
{
    const std::string head = "ERROR : The file ", tail = " could not be backed up.";
    // The longest name whose text still fits the field with its terminator.
    const std::string fits(MESSAGE_CAP - 1 - head.size() - tail.size(), 'F');
    const std::string over = fits + "G";
    const std::string longFolder(299, 'L');
    const ShowCase cases[] = {
        { "named", NamedOutcome(IDS_BACKUP_FAILED, "BURB.R8", OUTCOME_FILE),
          Box("Backup Error", head + "BURB.R8" + tail, MB_ICONINFORMATION) },
        { "the name glued to the rest, as it always was",
          NamedOutcome(IDS_NOT_OPENED, "CITY.R8", OUTCOME_FILE),
          Box("File not found Error", "ERROR : The file CITY.R8could not be opened.",
              MB_ICONINFORMATION) },
        { "a name that fills the field exactly",
          NamedOutcome(IDS_BACKUP_FAILED, fits.c_str(), OUTCOME_FILE),
          Box("Backup Error", head + fits + tail, MB_ICONINFORMATION) },
        { "one character more: the twin, never a cut name",
          NamedOutcome(IDS_BACKUP_FAILED, over.c_str(), OUTCOME_FILE),
          Box("Backup Error", "ERROR : A file could not be backed up.", MB_ICONINFORMATION) },
        { "an empty name: the twin", NamedOutcome(IDS_BACKUP_FAILED, "", OUTCOME_FILE),
          Box("Backup Error", "ERROR : A file could not be backed up.", MB_ICONINFORMATION) },
        { "no name: the twin, with the named one's caption and icon",
          NamedOutcome(IDS_RESTORE_CHANGED, NULL, OUTCOME_FILE),
          Box("Restore Flicker files",
              "ERROR : A file was changed after it was converted, so it was not restored.",
              MB_ICONERROR) },
        { "a name holding conversions is quoted as it is",
          NamedOutcome(IDS_RESTORE_FILE_LINK, "%s%d%n.R8", OUTCOME_FILE),
          Box("Restore Flicker files",
              "ERROR : The file %s%d%n.R8 is a link to another place, so it was not restored.",
              MB_ICONERROR) },
        { "a folder",
          NamedOutcome(IDS_RUN_BACKUP_HELD, "C:\\FS98\\Texture\\FlikBack", OUTCOME_REFUSED),
          Box("Folder Error",
              "ERROR : The backup folder C:\\FS98\\Texture\\FlikBack is in use and could not be "
              "held, so nothing was converted.",
              MB_ICONINFORMATION) },
        { "two counts", CountOutcome(IDS_RUN_PARTLY, 3, 9, OUTCOME_END),
          Box("Task Completed", "Night light flicker removed from 3 of 9 textures.", MB_ICONWARNING) },
        { "two counts of a restore", CountOutcome(IDS_RESTORE_PARTLY, 2, 2014, OUTCOME_END),
          Box("Restore Flicker files",
              "Restore operation completed, but 2 of 2014 files could not be copied back.",
              MB_ICONWARNING) },
        { "a plain message", PlainOutcome(IDS_RESTORE_NOTHING_KEPT, OUTCOME_REFUSED),
          Box("No files found", "ERROR : No texture files were backed up to restore.", MB_ICONERROR) },
        { "the end of a run with a sentence that takes a count",
          Outcome{ IDS_RUN_PARTLY, NULL, { 7, 9 }, OUTCOME_END, IDS_RUN_RECOVERED_MANY, 2 },
          Box("Task Completed",
              "Night light flicker removed from 7 of 9 textures. 2 textures left incomplete by an "
              "interrupted run were rewritten from the backup folder.",
              MB_ICONWARNING) },
        { "the end of a run with the sentence for one",
          Outcome{ IDS_RUN_DONE, NULL, { 0, 0 }, OUTCOME_END, IDS_RUN_RECOVERED_ONE, 0 },
          Box("Task Completed",
              "Night light flicker removed. 1 texture left incomplete by an interrupted run was "
              "rewritten from the backup folder.",
              MB_ICONINFORMATION) },
        { "the backup path: the folder itself",
          NamedOutcome(IDS_BACKUP_PATH_FS95, longFolder.c_str(), OUTCOME_END),
          Box("Flight Simulator 95 Backup Path", longFolder, MB_ICONINFORMATION) },
        { "the backup path when there is none: an empty box",
          NamedOutcome(IDS_BACKUP_PATH_FS98, "", OUTCOME_END),
          Box("Flight Simulator 98 Backup Path", "", MB_ICONINFORMATION) },
    };
    ListHost owner;
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCatcher catcher;
        EXPECT_TRUE(ShowOutcome(owner.wnd, &c.outcome));
        ExpectBoxes(catcher.boxes, { c.want }, owner.wnd);
    }
}

TEST(ShowMessage, ShowsNothingForWhatIsNoMessage)
{
    ListHost owner;
    BoxCatcher catcher;
    // An ID the table does not hold, a caption, a twin (no box of its own),
    // an added sentence.
    for (UINT id : { 0u, 9999u, (UINT)IDS_CAPTION_ERROR, (UINT)IDS_BACKUP_FAILED_UNNAMED,
                     (UINT)IDS_RUN_RECOVERED_ONE }) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ShowMessage(owner.wnd, id, "BURB.R8"));
    }
    EXPECT_FALSE(ShowOutcome(owner.wnd, NULL));
    EXPECT_TRUE(catcher.boxes.empty()) << ShowBoxes(catcher.boxes);
}

// The reporter a job is handed: each outcome a box owned by its window, the
// steps shown on that window.
TEST(BoxReporter, ShowsEachOutcomeAndEachStepOnItsWindow)
{
    ListHost host;
    Reporter r = BoxReporter(host.wnd);
    BoxCatcher catcher;
    Outcome failed = NamedOutcome(IDS_TOO_SHORT, "URBAN.R8", OUTCOME_FILE);
    Outcome end = CountOutcome(IDS_RUN_PARTLY, 8, 9, OUTCOME_END);
    ReportStep(&r, -1, true);
    EXPECT_FALSE(GetWindowLongA(host.tick, GWL_STYLE) & WS_VISIBLE);
    ReportOutcome(&r, &failed);
    ReportStep(&r, 0, false);
    ReportName(&r, IDS_RUN_TEXTURE_LINK, "C:\\FS98\\Texture", OUTCOME_REFUSED);
    ReportPlain(&r, IDS_WRITE_FAILED, OUTCOME_FILE);
    ReportCounts(&r, IDS_RUN_PARTLY, 8, 9, OUTCOME_END);
    ExpectBoxes(catcher.boxes,
                { Box("Size Error", "ERROR : The file URBAN.R8 is shorter than 65,536 bytes.",
                      MB_ICONINFORMATION),
                  Box("Link Error",
                      "ERROR : The texture folder C:\\FS98\\Texture is a link to another place, so "
                      "nothing was converted.",
                      MB_ICONINFORMATION),
                  Box("Write Error", "ERROR : Could not write file.", MB_ICONINFORMATION),
                  Box("Task Completed", "Night light flicker removed from 8 of 9 textures.",
                      MB_ICONWARNING) },
                host.wnd);
    // The tick is shown on the first entry; its window holds it hidden.
    EXPECT_TRUE(GetWindowLongA(host.tick, GWL_STYLE) & WS_VISIBLE);

    // A reporter without members (as one made before they existed) is
    // passed over, never called.
    Reporter none = { NULL, NULL, NULL };
    ReportOutcome(&none, &end);
    ReportStep(&none, 0, true);
    ReportOutcome(NULL, &end);
    EXPECT_EQ(catcher.boxes.size(), 4u);
}

// A question naming two folders, asked through the ordinary reporter: a
// Yes/No box with the question icon, both folders in it or, when either is
// missing or the text would not fit, the twin that names none; true only
// for Yes, and No from a reporter that cannot ask.
TEST(BoxReporter, AsksAQuestionNamingTwoFoldersAndTellsYesFromNo)
{
    const std::string gone = "C:\\FS98\\Texture\\FlikBack";
    const std::string found = "C:\\Games\\FS98b\\Texture\\FlikBack";
    const std::string tail = " holds backups of this simulator's textures. Use that folder from now "
                             "on, and restore from it?";
    const std::string named = "The backup folder " + gone + " is not there, but " + found + tail;
    const std::string twin = "The backup folder is not there, but the simulator's own backup folder "
                             "holds backups of its textures. Use that folder from now on, and "
                             "restore from it?";
    // Two folders each filling the field: together past what a box holds.
    const std::string wide(FOLDER_CAP - 1, 'W');
    struct AskCase {
        const char* what;
        const char* first;
        const char* second;
        int answer;
        std::string text;
    };
    const AskCase cases[] = {
        { "both folders, Yes", gone.c_str(), found.c_str(), IDYES, named },
        { "both folders, No", gone.c_str(), found.c_str(), IDNO, named },
        { "the second folder missing: the twin", gone.c_str(), "", IDYES, twin },
        { "the first folder missing: the twin", NULL, found.c_str(), IDYES, twin },
        { "too long to fit whole: the twin, never a cut folder", wide.c_str(), wide.c_str(), IDYES,
          twin },
    };
    ListHost host;
    Reporter r = BoxReporter(host.wnd);
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCatcher catcher;
        catcher.onBox = [&](HWND box, const CaughtBox&) { PostMessageA(box, WM_COMMAND, c.answer, 0); };
        Outcome q = TwoNamedOutcome(IDS_RESTORE_USE_DEFAULT, c.first, c.second, OUTCOME_REFUSED);
        EXPECT_EQ(AskYesNo(&r, &q), c.answer == IDYES);
        ExpectBoxes(catcher.boxes, { Box("Backup Folder", c.text, MB_ICONQUESTION) }, host.wnd);
    }
    BoxCatcher catcher;
    Outcome q = TwoNamedOutcome(IDS_RUN_USE_DEFAULT, gone.c_str(), found.c_str(), OUTCOME_REFUSED);
    Reporter none = { NULL, NULL, NULL };
    EXPECT_FALSE(AskYesNo(&none, &q));
    EXPECT_FALSE(AskYesNo(NULL, &q));
    EXPECT_TRUE(catcher.boxes.empty()) << ShowBoxes(catcher.boxes);
}

}  // namespace
