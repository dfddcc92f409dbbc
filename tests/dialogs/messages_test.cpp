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
          Box(kRestoreCaption,
              "ERROR : A file was changed after it was converted, so it was not restored.",
              MB_ICONERROR) },
        { "a name holding conversions is quoted as it is",
          NamedOutcome(IDS_RESTORE_FILE_LINK, "%s%d%n.R8", OUTCOME_FILE),
          Box(kRestoreCaption,
              "ERROR : The file %s%d%n.R8 is a link to another place, so it was not restored.",
              MB_ICONERROR) },
        { "a folder",
          NamedOutcome(IDS_RUN_BACKUP_HELD, "C:\\FS98\\Texture\\FlikBack", OUTCOME_REFUSED),
          Box("Folder Error",
              "ERROR : The backup folder C:\\FS98\\Texture\\FlikBack is in use and could not be "
              "held, so nothing was converted.",
              MB_ICONINFORMATION) },
        { "two counts", CountOutcome(IDS_RUN_PARTLY, 3, 9, OUTCOME_END),
          Box(kRunEndCaption, "Night light flicker removed from 3 of 9 textures.",
              MB_ICONWARNING) },
        { "two counts of a restore", CountOutcome(IDS_RESTORE_PARTLY, 2, 2014, OUTCOME_END),
          Box(kRestoreCaption,
              "Restore operation completed, but 2 of 2,014 files could not be copied back.",
              MB_ICONWARNING) },
        { "a restore's end that kept changed files, counted apart",
          CountOutcome(IDS_RESTORE_KEPT_CHANGED, 50, 3009, OUTCOME_END),
          Box(kRestoreCaption,
              "Restore operation completed, but 50 of 3,009 files had been changed since they were "
              "converted, so they were left as they are.",
              MB_ICONWARNING) },
        { "changed files and files not copied back, each counted",
          Outcome{ IDS_RESTORE_KEPT_BOTH, NULL, { 50, 3009, 2 }, OUTCOME_END, 0, 0, NULL },
          Box(kRestoreCaption,
              "Restore operation completed, but 50 of 3,009 files had been changed since they were "
              "converted, so they were left as they are, and 2 more could not be copied back.",
              MB_ICONWARNING) },
        { "a plain message", PlainOutcome(IDS_RESTORE_NOTHING_KEPT, OUTCOME_REFUSED),
          Box("No files found", "ERROR : No texture files were backed up to restore.",
              MB_ICONERROR) },
        { "the end of a run with a sentence that takes a count",
          Outcome{ IDS_RUN_PARTLY, NULL, { 7, 9 }, OUTCOME_END, IDS_RUN_RECOVERED_MANY, 2, NULL },
          Box(kRunEndCaption,
              "Night light flicker removed from 7 of 9 textures. 2 textures left incomplete by an "
              "interrupted run were rewritten from the backup folder.",
              MB_ICONWARNING) },
        { "the end of a run with the sentence for one",
          Outcome{ IDS_RUN_DONE, NULL, { 0, 0 }, OUTCOME_END, IDS_RUN_RECOVERED_ONE, 0, NULL },
          Box(kRunEndCaption,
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
    BoxReport box;
    Reporter r = BoxReporter(&box, host.wnd, IDS_RUN_NOT_CONVERTED);
    BoxCatcher catcher;
    Outcome failed = NamedOutcome(IDS_TOO_SHORT, "URBAN.R8", OUTCOME_FILE);
    Outcome end = CountOutcome(IDS_RUN_PARTLY, 8, 9, OUTCOME_END);
    ReportStep(&r, -1, true);
    ReportOutcome(&r, &failed);
    ReportStep(&r, 0, false);
    ReportName(&r, IDS_RUN_TEXTURE_LINK, "C:\\FS98\\Texture", OUTCOME_REFUSED);
    ReportPlain(&r, IDS_WRITE_FAILED, OUTCOME_FILE);
    ReportStep(&r, 1, true);
    ReportCounts(&r, IDS_RUN_PARTLY, 8, 9, OUTCOME_END);
    ExpectBoxes(catcher.boxes,
                { Box("Size Error", "ERROR : The file URBAN.R8 is shorter than 65,536 bytes.",
                      MB_ICONINFORMATION),
                  Box("Link Error",
                      "ERROR : The texture folder C:\\FS98\\Texture is a link to another place, so "
                      "nothing was converted.",
                      MB_ICONINFORMATION),
                  Box("Write Error", "ERROR : Could not write file.", MB_ICONINFORMATION),
                  Box(kRunEndCaption, "Night light flicker removed from 8 of 9 textures.",
                      MB_ICONWARNING) },
                host.wnd);
    EXPECT_TRUE(GetWindowLongA(host.tick, GWL_STYLE) & WS_VISIBLE);

    // A reporter without members (as one made before they existed) is
    // passed over, never called.
    Reporter none = {};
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
    const std::string tail =
        " holds backups of this simulator's textures. Use that folder from now "
        "on, and restore from it?";
    const std::string named = "The backup folder " + gone + " is not there, but " + found + tail;
    const std::string twin =
        "The backup folder is not there, but the simulator's own backup folder "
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
    BoxReport box;
    Reporter r = BoxReporter(&box, host.wnd, IDS_RESTORE_NOT_COPIED);
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCatcher catcher;
        catcher.onBox = [&](HWND box, const CaughtBox&) {
            PostMessageA(box, WM_COMMAND, c.answer, 0);
        };
        Outcome q = TwoNamedOutcome(IDS_RESTORE_USE_DEFAULT, c.first, c.second, OUTCOME_REFUSED);
        EXPECT_EQ(AskYesNo(&r, &q), c.answer == IDYES);
        ExpectBoxes(catcher.boxes, { Box("Backup Folder", c.text, MB_ICONQUESTION) }, host.wnd);
    }
    BoxCatcher catcher;
    Outcome q = TwoNamedOutcome(IDS_RUN_USE_DEFAULT, gone.c_str(), found.c_str(), OUTCOME_REFUSED);
    Reporter none = {};
    EXPECT_FALSE(AskYesNo(&none, &q));
    EXPECT_FALSE(AskYesNo(NULL, &q));
    EXPECT_TRUE(catcher.boxes.empty()) << ShowBoxes(catcher.boxes);
}

// The question about textures replaced since they were converted, as the
// ordinary reporter asks it: the list the run gave, "and N more" for the
// rest, the count (with its separators) and the folder; the twin, which
// still gives the count, when a name is missing or the text would not fit
// (never a cut list).
TEST(BoxReporter, AsksAboutReplacedTexturesNamingTheListCountAndFolder)
{
    const std::string lead = "The backup folder already keeps other files under the names of ";
    const std::string why = " An add-on or an update has probably replaced them since they were "
                            "converted. Move those earlier backups into a new folder in the backup "
                            "folder";
    const std::string ask = " then back up and convert these textures?";
    const std::string folder = "Earlier originals 2026-12-26 0514";
    std::string twenty, wide;
    for (int i = 0; i < 20; ++i) {
        twenty += (i > 0 ? ", T" : "T") + std::to_string(1000 + i) + ".R8";
        wide += (i > 0 ? ", " : "") + std::string(27, (char)('A' + i)) + ".R8";
    }
    struct ListCase {
        const char* what;
        std::string list;
        int total, more;
        const char* folder;
        std::string text;
    };
    const ListCase cases[] = {
        { "two, all named", "A.R8, B.R8", 2, 0, folder.c_str(),
          lead + "these textures: A.R8, B.R8 (2 in all)." + why + ", " + folder + "," + ask },
        { "twenty named of 3,009", twenty, 3009, 2989, folder.c_str(),
          lead + "these textures: " + twenty + " and 2,989 more (3,009 in all)." + why + ", " +
              folder + "," + ask },
        { "twenty of the longest names, a folder's name of its longest: still whole", wide, 20, 0,
          "Earlier originals 2026-12-26 0514 (999)",
          lead + "these textures: " + wide + " (20 in all)." + why +
              ", Earlier originals 2026-12-26 0514 (999)," + ask },
        { "no folder: the twin", twenty, 3009, 2989, "",
          lead + "3,009 textures." + why + "," + ask },
    };
    ListHost host;
    BoxReport box;
    Reporter r = BoxReporter(&box, host.wnd, IDS_RUN_NOT_CONVERTED);
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCatcher catcher;
        catcher.onBox = [&](HWND box, const CaughtBox&) {
            PostMessageA(box, WM_COMMAND, IDYES, 0);
        };
        Outcome q = TwoNamedOutcome(IDS_KEEP_EARLIER, c.list.c_str(), c.folder, OUTCOME_REFUSED);
        q.counts[0] = c.total;
        q.counts[1] = c.more;
        EXPECT_TRUE(AskYesNo(&r, &q));
        ExpectBoxes(catcher.boxes, { Box("Replaced Textures", c.text, MB_ICONQUESTION) }, host.wnd);
    }
    // A list longer than a question holds is never cut.
    const std::string over(MESSAGE_CAP + 20 * (NAME_CAP + 2), 'O');
    Outcome q = TwoNamedOutcome(IDS_KEEP_EARLIER, over.c_str(), folder.c_str(), OUTCOME_REFUSED);
    q.counts[0] = 7;
    char text[MESSAGE_CAP];
    ASSERT_TRUE(MessageText(&q, text));
    EXPECT_EQ(std::string(text), lead + "7 textures." + why + "," + ask);
}

// The tick is a sign of success: shown once an entry was converted, and
// then kept; never for the steps of a run that converted nothing.
TEST(BoxReporter, ShowsTheTickOnlyOnceAnEntryWasConverted)
{
    struct Step {
        int entry;
        bool converted;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool tick;
    } cases[] = {
        { "the folders checked, the recovery done", { { -1, true }, { -1, true } }, false },
        { "every entry failed", { { -1, true }, { 0, false }, { 1, false }, { 2, false } }, false },
        { "the first failed, the second converted", { { 0, false }, { 1, true } }, true },
        { "the first converted, the rest failed",
          { { 0, true }, { 1, false }, { 2, false } },
          true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListHost host;
        BoxReport box;
        Reporter r = BoxReporter(&box, host.wnd, IDS_RUN_NOT_CONVERTED);
        for (const Step& step : c.steps)
            ReportStep(&r, step.entry, step.converted);
        EXPECT_EQ((GetWindowLongA(host.tick, GWL_STYLE) & WS_VISIBLE) != 0, c.tick);
    }
}

// A failure reported to the reporter: named, or (for none) unnamed.
struct Failure {
    std::string name;  // "" for a message that names no file
};

std::vector<Failure> Named(const char* pattern, int count, int first = 0)
{
    std::vector<Failure> out;
    for (int i = first; i < first + count; ++i) {
        char name[64];
        snprintf(name, sizeof name, pattern, i);
        out.push_back({ name });
    }
    return out;
}

std::vector<Failure> operator+(std::vector<Failure> a, const std::vector<Failure>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The box a failure gets when it is shown: a short texture, or for one
// without a name the read failure, which names none.
Outcome FailureOutcome(const Failure& f, bool restore)
{
    if (f.name.empty())
        return PlainOutcome(IDS_READ_FAILED, OUTCOME_FILE);
    return NamedOutcome(restore ? IDS_RESTORE_CHANGED : IDS_TOO_SHORT, f.name.c_str(),
                        OUTCOME_FILE);
}

CaughtBox FailureBox(const Failure& f, bool restore)
{
    if (f.name.empty())
        return Box("Error", "ERROR : Could not read file.", MB_ICONINFORMATION);
    if (restore)
        return Box(kRestoreCaption,
                   "ERROR : The file " + f.name +
                       " was changed after it was converted, so it was not restored.",
                   MB_ICONERROR);
    return Box("Size Error", "ERROR : The file " + f.name + " is shorter than 65,536 bytes.",
               MB_ICONINFORMATION);
}

// "A.R8, B.R8, C.R8": the names of `names`, from `from`, `count` of them.
std::string Joined(const std::vector<Failure>& names, size_t from, size_t count)
{
    std::string s;
    for (size_t i = from; i < from + count; ++i)
        s += (s.empty() ? "" : ", ") + names[i].name;
    return s;
}

// "A.R8", "B.R8": the names of `failures`, those that name none left out.
std::vector<std::string> NamesOf(const std::vector<Failure>& failures)
{
    std::vector<std::string> names;
    for (const Failure& f : failures)
        if (!f.name.empty())
            names.push_back(f.name);
    return names;
}

// However many files fail, the first three are shown in boxes of their own
// and the final box names every one, up to twenty, then "and N more"; the
// end's counts stay as the job gave them. A box that cannot name every name
// it kept asks whether to show the whole list: Yes opens it under the box's
// caption, every name kept in the order reported; No opens nothing.
TEST(BoxReporter, GathersTheFailuresPastTheThirdIntoTheFinalBox)
{
    const std::string name31(31, 'N');
    const std::vector<Failure> longNames = Named((name31.substr(0, 29) + "%02d").c_str(), 22);
    const std::vector<Failure> unnamed(3, Failure{ "" });
    const std::vector<Failure> tooLong = { { std::string(32, 'L') } };
    const std::string nine = "Night light flicker removed from 0 of 9 textures.";
    const std::vector<Failure> fifty = Named("A%04d.R8", 50, 101);
    const std::vector<Failure> withUnnamed = Named("T%02d.R8", 10) + unnamed +
                                             Named("T%02d.R8", 15, 10);
    const struct {
        const char* what;
        bool restore;
        std::vector<Failure> failures;
        Outcome end;
        CaughtBox final;
        int answer;  // to "Show the whole list?"; 0 where it is not asked
    } cases[] = {
        { "three: each its box, the final box as it always was", false, Named("T%02d.R8", 3),
          CountOutcome(IDS_RUN_PARTLY, 6, 9, OUTCOME_END),
          Box(kRunEndCaption, "Night light flicker removed from 6 of 9 textures.", MB_ICONWARNING),
          0 },
        { "the fourth is gathered: the final box names all four", false, Named("T%02d.R8", 4),
          CountOutcome(IDS_RUN_PARTLY, 5, 9, OUTCOME_END),
          Box(kRunEndCaption,
              "Night light flicker removed from 5 of 9 textures.\n\nNot converted: T00.R8, "
              "T01.R8, T02.R8, T03.R8.",
              MB_ICONWARNING),
          0 },
        { "nine of nine: the warning of its own, every name", false, Named("T%02d.R8", 9),
          CountOutcome(IDS_RUN_NONE, 9, 0, OUTCOME_END),
          Box("Nothing Converted",
              nine + "\n\nNot converted: " + Joined(Named("T%02d.R8", 9), 0, 9) + ".",
              MB_ICONWARNING),
          0 },
        { "twenty names, then the count of the rest; the whole list shows all", false,
          Named("T%04d.R8", 2500), CountOutcome(IDS_RUN_PARTLY, 500, 3000, OUTCOME_END),
          Box(kRunEndCaption,
              "Night light flicker removed from 500 of 3,000 textures.\n\nNot converted: " +
                  Joined(Named("T%04d.R8", 20), 0, 20) + " and 2,480 more.",
              MB_ICONWARNING),
          IDYES },
        { "twenty names of the longest a name field holds; No opens nothing", false, longNames,
          CountOutcome(IDS_RUN_PARTLY, 0, 22, OUTCOME_END),
          Box(kRunEndCaption,
              "Night light flicker removed from 0 of 22 textures.\n\nNot converted: " +
                  Joined(longNames, 0, 20) + " and 2 more.",
              MB_ICONWARNING),
          IDNO },
        { "failures that name no file count among the more, and are not offered", false,
          Named("T%02d.R8", 2) + unnamed + Named("T%02d.R8", 1, 2),
          CountOutcome(IDS_RUN_PARTLY, 3, 9, OUTCOME_END),
          Box(kRunEndCaption,
              "Night light flicker removed from 3 of 9 textures.\n\nNot converted: T00.R8, "
              "T01.R8, T02.R8 and 3 more.",
              MB_ICONWARNING),
          0 },
        { "past twenty with some that name no file: the list holds the named", false, withUnnamed,
          CountOutcome(IDS_RUN_PARTLY, 2, 30, OUTCOME_END),
          Box(kRunEndCaption,
              "Night light flicker removed from 2 of 30 textures.\n\nNot converted: " +
                  Joined(Named("T%02d.R8", 25), 0, 20) + " and 8 more.",
              MB_ICONWARNING),
          IDYES },
        { "none names a file: no list, only the counts", false, unnamed + unnamed,
          CountOutcome(IDS_RUN_PARTLY, 3, 9, OUTCOME_END),
          Box(kRunEndCaption, "Night light flicker removed from 3 of 9 textures.", MB_ICONWARNING),
          0 },
        { "a name too long for a name field is counted, not listed", false,
          tooLong + Named("T%02d.R8", 4), CountOutcome(IDS_RUN_PARTLY, 4, 9, OUTCOME_END),
          Box(kRunEndCaption,
              "Night light flicker removed from 4 of 9 textures.\n\nNot converted: T00.R8, "
              "T01.R8, T02.R8, T03.R8 and 1 more.",
              MB_ICONWARNING),
          0 },
        { "after the end's own sentence", false, Named("T%02d.R8", 4),
          Outcome{ IDS_RUN_PARTLY, NULL, { 7, 11 }, OUTCOME_END, IDS_RUN_RECOVERED_MANY, 2, NULL },
          Box(kRunEndCaption,
              "Night light flicker removed from 7 of 11 textures. 2 textures left incomplete by "
              "an interrupted run were rewritten from the backup folder.\n\nNot converted: T00.R8, "
              "T01.R8, T02.R8, T03.R8.",
              MB_ICONWARNING),
          0 },
        { "a restore names what it did not copy back", true, Named("T%02d.R8", 9),
          CountOutcome(IDS_RESTORE_PARTLY, 9, 2014, OUTCOME_END),
          Box(kRestoreCaption,
              "Restore operation completed, but 9 of 2,014 files could not be copied back."
              "\n\nNot copied back: " +
                  Joined(Named("T%02d.R8", 9), 0, 9) + ".",
              MB_ICONWARNING),
          0 },
        { "a restore after an add-on replaced fifty: their count apart, the whole list", true,
          fifty, CountOutcome(IDS_RESTORE_KEPT_CHANGED, 50, 3009, OUTCOME_END),
          Box(kRestoreCaption,
              "Restore operation completed, but 50 of 3,009 files had been changed since they were "
              "converted, so they were left as they are.\n\nNot copied back: " +
                  Joined(fifty, 0, 20) + " and 30 more.",
              MB_ICONWARNING),
          IDYES },
    };
    ListHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxReport box;
        Reporter r = BoxReporter(&box, host.wnd,
                                 c.restore ? IDS_RESTORE_NOT_COPIED : IDS_RUN_NOT_CONVERTED);
        BoxCatcher catcher;
        catcher.onBox = [&](HWND b, const CaughtBox& got) {
            if (c.answer != 0 && got.text == c.final.text + kShowWholeList)
                PostMessageA(b, WM_COMMAND, c.answer, 0);
        };
        // The whole list as it shows, read and closed at once.
        int opened = 0;
        std::string caption;
        std::vector<std::string> shown;
        catcher.onDialog = [&](HWND dlg) {
            ++opened;
            caption = WindowText(dlg);
            shown = ListItems(GetDlgItem(dlg, IDC_NAME_LIST));
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        };
        std::vector<CaughtBox> want;
        for (size_t i = 0; i < c.failures.size(); ++i) {
            Outcome o = FailureOutcome(c.failures[i], c.restore);
            ReportOutcome(&r, &o);
            if (i < 3)
                want.push_back(FailureBox(c.failures[i], c.restore));
            // A refusal on the way is shown as ever and gathers nothing.
            if (i == 5) {
                ReportPlain(&r, IDS_RESTORE_NOT_SEARCHED, OUTCOME_REFUSED);
                want.push_back(Box(kRestoreCaption,
                                   "ERROR : The backup folder could not be searched, so no "
                                   "texture was restored.",
                                   MB_ICONERROR));
            }
        }
        ReportOutcome(&r, &c.end);
        CaughtBox final = c.final;
        if (c.answer != 0)
            final.text += kShowWholeList;
        want.push_back(final);
        ExpectBoxes(catcher.boxes, want, host.wnd);
        EXPECT_EQ(opened, c.answer == IDYES ? 1 : 0);
        if (c.answer == IDYES) {
            EXPECT_EQ(caption, c.final.caption);
            EXPECT_EQ(shown, NamesOf(c.failures));
        }

        // The next job on the same reporter starts afresh.
        catcher.Clear();
        ReportOutcome(&r, &c.end);
        ASSERT_EQ(catcher.boxes.size(), 1u);
        EXPECT_EQ(catcher.boxes[0].text.find("\n\n"), std::string::npos) << catcher.boxes[0].text;
    }
}

// The whole list's Copy: the selected names, one a line, or every name when
// none is selected; Enter closes the list, the final box's job then ends.
HWND g_openList = NULL;
bool g_leftOpen = false;
void CALLBACK CloseLeftOpen(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_openList != NULL && IsWindow(g_openList)) {
        g_leftOpen = true;
        PostMessageA(g_openList, WM_COMMAND, IDCANCEL, 0);
    }
}

TEST(BoxReporter, TheWholeListCopiesTheSelectedNamesOrEveryOne)
{
    const std::vector<Failure> names = Named("ADDON%02d.R8", 25);
    std::string all;
    for (const Failure& f : names)
        all += f.name + "\r\n";
    ListHost host;
    BoxReport box;
    Reporter r = BoxReporter(&box, host.wnd, IDS_RUN_NOT_CONVERTED);
    BoxCatcher catcher;
    catcher.onBox = [](HWND b, const CaughtBox& got) {
        if (got.text.find(kShowWholeList) != std::string::npos)
            PostMessageA(b, WM_COMMAND, IDYES, 0);
    };
    std::string selected, every;
    catcher.onDialog = [&](HWND dlg) {
        g_openList = dlg;
        HWND list = GetDlgItem(dlg, IDC_NAME_LIST);
        EmptyClipboardNow();
        SendMessageA(list, LB_SETSEL, TRUE, 2);
        SendMessageA(list, LB_SETSEL, TRUE, 24);
        SendMessageA(dlg, WM_COMMAND, IDC_NAME_COPY, 0);
        selected = ClipboardText();
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        SendMessageA(dlg, WM_COMMAND, IDC_NAME_COPY, 0);
        every = ClipboardText();
        // Enter as the dialog's own loop gets it from the list.
        PostMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
    };
    // Never left open, should Enter not close it.
    g_leftOpen = false;
    UINT_PTR guard = SetTimer(NULL, 0, 5000, CloseLeftOpen);
    for (const Failure& f : names) {
        Outcome o = FailureOutcome(f, false);
        ReportOutcome(&r, &o);
    }
    ReportCounts(&r, IDS_RUN_NONE, 25, 0, OUTCOME_END);
    KillTimer(NULL, guard);
    EndBoxReport(&box);
    ASSERT_EQ(catcher.boxes.size(), 4u) << ShowBoxes(catcher.boxes);
    EXPECT_EQ(selected, "ADDON02.R8\r\nADDON24.R8\r\n");
    EXPECT_EQ(every, all);
    EXPECT_FALSE(g_leftOpen) << "Enter did not close the list";
    EXPECT_FALSE(IsWindow(g_openList));
    g_openList = NULL;
}

// Every name is kept, up to what the job's one block holds; past that, and
// for a name too long for a name field, counted only, never cut.
TEST(BoxReporter, KeepsEveryNameItsBlockHoldsAndCountsTheRest)
{
    const std::string longest(NAME_CAP - 1, 'N');
    const int fit = LISTED_FAILURES + KEPT_NAMES_CAP / NAME_CAP;
    Gathered g = {};
    for (int i = 0; i < fit + 2; ++i)
        GatherFailure(&g, longest.c_str());
    GatherFailure(&g, (longest + "X").c_str());
    EXPECT_EQ(g.failures, fit + 3);
    EXPECT_EQ(KeptNames(&g), fit);
    EXPECT_EQ(g.keptUsed, (size_t)KEPT_NAMES_CAP);
    ReleaseGathered(&g);
    EXPECT_EQ(g.kept, (char*)NULL);
    EXPECT_EQ(KeptNames(&g), 0);
    // Names of the usual 8.3 form: some 40,000 of them.
    char name[NAME_CAP];
    for (int i = 0; i < 40000; ++i) {
        snprintf(name, sizeof name, "T%07d.R8", i);
        GatherFailure(&g, name);
    }
    EXPECT_EQ(KeptNames(&g), 40000);
    ReleaseGathered(&g);
}

// A final text that would not fit names fewer, never a cut name, and at
// worst none: the end's own text stays whole.
TEST(BoxReporter, AFinalTextThatWouldNotFitNamesFewer)
{
    Gathered g = {};
    for (int i = 0; i < 6; ++i) {
        char name[NAME_CAP];
        snprintf(name, sizeof name, "T%02d.R8", i);
        GatherFailure(&g, name);
    }
    const Outcome end = CountOutcome(IDS_RUN_PARTLY, 3, 9, OUTCOME_END);
    const std::string head = "Night light flicker removed from 3 of 9 textures.";
    const std::string all = head +
                            "\n\nNot converted: T00.R8, T01.R8, T02.R8, T03.R8, T04.R8, T05.R8.";
    const std::string two = head + "\n\nNot converted: T00.R8, T01.R8 and 4 more.";
    // How many names it holds: the box offers the whole list past them.
    const struct {
        size_t cap;
        std::string want;
        int named;
    } cases[] = {
        { all.size() + 1, all, 6 },
        // Five names and "and 1 more" are longer than six: four.
        { all.size(), head + "\n\nNot converted: T00.R8, T01.R8, T02.R8, T03.R8 and 2 more.", 4 },
        { two.size() + 1, two, 2 },
        { two.size(), head + "\n\nNot converted: T00.R8 and 5 more.", 1 },
        { head.size() + 1, head, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        std::vector<char> text(c.cap, 'x');
        int named = -1;
        EXPECT_TRUE(FinalText(&g, IDS_RUN_NOT_CONVERTED, &end, text.data(), text.size(), &named));
        EXPECT_EQ(std::string(text.data()), c.want);
        EXPECT_EQ(named, c.named);
    }
    // No room for the end's own text: nothing.
    std::vector<char> text(head.size(), 'x');
    EXPECT_FALSE(FinalText(&g, IDS_RUN_NOT_CONVERTED, &end, text.data(), text.size()));
    EXPECT_EQ(text[0], '\0');
}

}  // namespace
