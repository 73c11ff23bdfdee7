/*
 * Tests TCronTaskScheduler, which keeps named tasks as entries in the user's crontab. Each entry
 * is a marker comment carrying the task name, followed by one cron line. The scheduler reads the
 * table with "crontab -l", edits lines and installs the result through "crontab -". The fixture
 * replaces the crontab program with a shell script that keeps the table in a file, and runs a
 * recorder script as each task's program, so a test can run an entry as cron would and see the
 * arguments that arrive. A fixed clock decides which dates count as past.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/Exception.h"
#include "batch/CronTaskScheduler.h"
#include "batch/Process.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;
using ::testing::HasSubstr;

// Writes the script and makes it executable by its owner.
void MakeExecutable(const std::string& path, const std::string& text) {
  WriteFile(path, text);
  ::chmod(path.c_str(), 0700);
}

// A stand-in for the crontab command that keeps the crontab in a file beside it.
class CronTest : public ::testing::Test {
 protected:
  // The table file the crontab script keeps, the script itself, the recorder, and the file the
  // recorder writes.
  test::ScopedTempDir Dir;
  std::string TabFile = Dir.File("crontab.txt");
  std::string Crontab = Dir.File("crontab");
  std::string Recorder = Dir.File("record.sh");
  std::string Args = Dir.File("args.txt");

  // The crontab script prints the file for -l, or fails as when no table exists. For - it replaces
  // the file from standard input through a temporary file and mv. The recorder also writes through
  // a temporary file and mv, so a polling reader never sees half a file.
  void SetUp() override {
    MakeExecutable(Crontab, "#!/bin/sh\nf='" + TabFile +
                                "'\n"
                                "case \"$1\" in\n"
                                "  -l) if [ -f \"$f\" ]; then cat \"$f\"; else echo \"no crontab for $(id -un)\" >&2; "
                                "exit 1; fi ;;\n"
                                "  -) cat >\"$f.tmp\" && mv \"$f.tmp\" \"$f\" ;;\n"
                                "  *) echo \"crontab: bad usage\" >&2; exit 1 ;;\n"
                                "esac\n");
    // Records each argument on a line of its own.
    MakeExecutable(Recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >'" + Args + ".tmp'\nmv '" +
                                 Args + ".tmp' '" + Args + "'\n");
  }

  // Each scheduler gets a clock fixed at 2026-01-01 00:00 local time. Once triggers in 2027 and
  // later are therefore in the future, and 2025 is past.
  TCronTaskScheduler Scheduler() {
    TCronTaskScheduler s(Crontab);
    s.SetClock([] { return LocalTimeOf(2026, 1, 1, 0, 0); });
    return s;
  }

  static std::time_t LocalTimeOf(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    // tm_isdst set to -1 lets mktime decide whether daylight saving applies.
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_isdst = -1;
    return std::mktime(&t);
  }

  // The command is the recorder followed by the given arguments, each as a separate word.
  TScheduledTask Task(const std::string& name, TTaskTrigger trigger, std::vector<std::string> args = {}) {
    TScheduledTask t;
    t.Name = name;
    t.Trigger = trigger;
    t.Command = {Recorder};
    t.Command.insert(t.Command.end(), args.begin(), args.end());
    return t;
  }
};

// What cron does to an entry before sh runs it: the five time fields (or an
// @word) go, "\%" becomes "%", and an unescaped "%" would end the command.
std::string CronCommandOf(const std::string& line) {
  // Each field is skipped as blanks and then non-blanks: five fields for a normal line, one for an
  // @ line such as @reboot. Then \% becomes %, other backslash pairs are kept, and a bare % fails
  // the test because cron would cut the command there.
  std::size_t pos = 0;
  int fields = line[0] == '@' ? 1 : 5;
  for (int i = 0; i < fields; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
  }
  std::string command = line.substr(line.find_first_not_of(" \t", pos)), out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '\\' && i + 1 < command.size()) {
      if (command[i + 1] != '%') out += '\\';
      out += command[++i];
      continue;
    }
    if (command[i] == '%') ADD_FAILURE() << "unescaped % in " << line;
    out += command[i];
  }
  return out;
}

std::string LastEntryLine(const std::string& crontab) {
  // Takes the last line of a table that ends with a line end: the final LF is dropped and the text
  // after the previous LF is kept, so "a\nb\n" gives "b".
  std::string text = crontab.substr(0, crontab.size() - 1);
  return text.substr(text.rfind('\n') + 1);
}

TEST_F(CronTest, ForeignLinesSurviveCreateEditDeleteByteForByte) {
  const std::string foreign =
      "# m h dom mon dow command\n"
      "MAILTO=me@example.org\n"
      "\n"
      "*/5 * * * * /usr/bin/backup --tag=\\%d  >/dev/null 2>&1\n"
      "# velmora-task: orphan marker without an entry\n"
      "\n"
      "\t@hourly   echo 'tabs and  blanks'   \n"
      "0 0 * * * last line without line end";
  // The foreign text has comments, an environment line, blank lines, an escaped %, a marker
  // without an entry, tabs and runs of blanks, and a last line without a line end. Create, edit
  // and delete must leave all of it untouched.
  WriteFile(TabFile, foreign);
  TCronTaskScheduler s = Scheduler();

  s.Create(Task("nightly", TTaskTrigger::Daily(2, 30)));
  s.Create(Task("weekly", TTaskTrigger::Weekly(WeekDayBit(1) | WeekDayBit(5), 23, 5)));
  std::string after = ReadFile(TabFile);
  // crontab refuses a last line without a line end: that one byte is added.
  ASSERT_EQ(after.substr(0, foreign.size() + 1), foreign + "\n");
  // New entries go at the end in creation order: the marker line, then the minute, hour, day,
  // month and week-day fields and the quoted program. Daily(2, 30) gives "30 2 * * *", and Weekly
  // with bits 1 and 5 at 23:05 gives "5 23 * * 1,5".
  EXPECT_EQ(after.substr(foreign.size() + 1), "# velmora-task: nightly\n30 2 * * * '" + Recorder +
                                                  "'\n# velmora-task: weekly\n5 23 * * 1,5 '" + Recorder + "'\n");

  // The orphan marker is followed by a blank line, not an entry, so List finds only the two tasks
  // created here.
  auto tasks = s.List();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].Name, "nightly");
  EXPECT_EQ(tasks[1].Trigger, TTaskTrigger::Weekly(WeekDayBit(1) | WeekDayBit(5), 23, 5));

  // Edit may change the name, trigger and command, while the entry keeps its position.
  s.Edit("nightly", Task("renamed", TTaskTrigger::Monthly(31, 4, 0), {"x"}));
  tasks = s.List();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].Name, "renamed");  // kept in place
  EXPECT_EQ(tasks[0].Trigger, TTaskTrigger::Monthly(31, 4, 0));
  EXPECT_EQ(tasks[0].Command, (std::vector<std::string>{Recorder, "x"}));

  s.Delete("weekly");
  s.Delete("renamed");
  // Deleting both tasks leaves the foreign text plus the one added line end.
  EXPECT_EQ(ReadFile(TabFile), foreign + "\n");
  EXPECT_TRUE(s.List().empty());
}

TEST_F(CronTest, NoCrontabYetReadsAsEmpty) {
  // With no table yet, crontab -l fails and List reads that as empty. The first Create writes a
  // table holding just the new entry, with AtStartup written as @reboot.
  TCronTaskScheduler s = Scheduler();
  EXPECT_TRUE(s.List().empty());
  s.Create(Task("first", TTaskTrigger::AtStartup()));
  EXPECT_EQ(ReadFile(TabFile), "# velmora-task: first\n@reboot '" + Recorder + "'\n");
  EXPECT_EQ(s.Find("first")->Trigger.Kind, TTriggerKind::tkStartup);
}

TEST_F(CronTest, EachTriggerWritesItsLineAndReadsBack) {
  struct Case {
    TTaskTrigger Trigger;
    std::string Fields;  // the entry's time fields
    std::string Description;
  };
  const Case cases[] = {
      {TTaskTrigger::Daily(0, 0), "0 0 * * *", "Every day at 00:00"},
      {TTaskTrigger::Weekly(WeekDayBit(0) | WeekDayBit(6), 7, 45), "45 7 * * 0,6", "Every week on Sat, Sun at 07:45"},
      {TTaskTrigger::Monthly(15, 23, 59), "59 23 15 * *", "Every month on day 15 at 23:59"},
      {TTaskTrigger::AtStartup(), "@reboot", "At start-up"},
      {TTaskTrigger::Once(2027, 3, 9, 6, 5), "5 6 9 3 *", "Once on 2027-03-09 at 06:05"},
  };
  TCronTaskScheduler s = Scheduler();
  // Each trigger is created, checked by its time fields, read back equal with its command and
  // description, and deleted, so the table ends empty. Week days use 0 to 6 with 0 for Sunday, and
  // the description lists Sat before Sun. A Once trigger's time fields hold minute, hour, day and
  // month.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Description);
    s.Create(Task("t", c.Trigger, {"arg"}));
    std::string line = LastEntryLine(ReadFile(TabFile));
    EXPECT_EQ(line.substr(0, c.Fields.size() + 1), c.Fields + " ");
    auto task = s.Find("t");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->Trigger, c.Trigger);
    EXPECT_EQ(task->Command, (std::vector<std::string>{Recorder, "arg"}));
    EXPECT_EQ(task->Trigger.Describe(), c.Description);
    s.Delete("t");
  }
  EXPECT_EQ(ReadFile(TabFile), "");
}

// The entry, run the way cron runs it, hands every argument over unchanged.
TEST_F(CronTest, ArgumentsSurviveCronAndShell) {
  // The arguments hold %, a backslash before %, a trailing backslash, a single quote, shell
  // expansions, a glob and an empty string. Each must come through cron's % handling and sh's
  // parsing unchanged.
  const std::vector<std::string> args = {"50%", "\\%d", "100 %% \\", "it's", "$HOME `id` \"q\"", "*", ""};
  TCronTaskScheduler s = Scheduler();
  s.Create(Task("quoting", TTaskTrigger::Daily(1, 2), args));
  std::string line = LastEntryLine(ReadFile(TabFile));
  // For "50%" the single-quoted text is closed before the %, an escaped \% follows outside quotes,
  // and an empty quoted part '' opens and closes after it.
  EXPECT_THAT(line, HasSubstr("'50'\\%''"));
  // CronCommandOf applies cron's processing, so sh receives what cron would pass it.
  TProcessResult r = RunProcess({"/bin/sh", "-c", CronCommandOf(line)});
  ASSERT_EQ(r.ExitStatus, 0) << r.Errors;
  std::string expected;
  for (const auto& a : args) expected += a + "\n";
  EXPECT_EQ(ReadFile(Args), expected);
  // Find parses the entry back into the recorder plus all seven arguments, the empty one included.
  EXPECT_EQ(s.Find("quoting")->Command.size(), args.size() + 1);
}

// A one-time entry runs its program and then takes itself out of the crontab.
TEST_F(CronTest, OnceEntryRemovesItselfAfterRunning) {
  const std::string foreign = "# keep me\n0 1 * * * /bin/true % input\n";
  WriteFile(TabFile, foreign);
  // The clock is set to 1 January of the real current year, so a Once trigger on 31 December at
  // 23:59 of that year is accepted while the entry still runs in that year.
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  int year = today.tm_year + 1900;
  TCronTaskScheduler s = Scheduler();
  s.SetClock([&] { return LocalTimeOf(year, 1, 1, 0, 0); });
  s.Create(Task("first", TTaskTrigger::Daily(3, 0)));
  // The % in the name checks that the self-removing entry survives cron's % handling.
  s.Create(Task("once 100% sure", TTaskTrigger::Once(year, 12, 31, 23, 59), {"ran"}));
  s.Create(Task("last", TTaskTrigger::Daily(4, 0)));
  const std::string before = ReadFile(TabFile);
  std::string onceLine = s.Find("once 100% sure")->Line;

  // Running the entry starts the recorder with its argument, then removes exactly its own marker
  // and cron line. The entries before and after stay in order.
  TProcessResult r = RunProcess({"/bin/sh", "-c", CronCommandOf(onceLine)});
  ASSERT_EQ(r.ExitStatus, 0) << r.Errors;
  EXPECT_EQ(ReadFile(Args), "ran\n");
  std::string after = ReadFile(TabFile);
  EXPECT_EQ(after,
            before.substr(0, before.find("# velmora-task: once")) + before.substr(before.find("# velmora-task: last")));

  // In another year the guard stops it, even if it was still there.
  std::string nextYear = onceLine;
  // The entry holds " = " followed by the four-digit year. Replacing those seven characters with
  // the next year makes the entry believe it runs in the wrong year, so it must neither start the
  // program nor change the table.
  nextYear.replace(nextYear.find(" = " + std::to_string(year)), 7, " = " + std::to_string(year + 1));
  std::filesystem::remove(Args);
  WriteFile(TabFile, before);
  RunProcess({"/bin/sh", "-c", CronCommandOf(nextYear)});
  EXPECT_FALSE(std::filesystem::exists(Args));
  EXPECT_EQ(ReadFile(TabFile), before);
}

TEST_F(CronTest, BadNamesAndTriggersAreRefusedAndNothingChanges) {
  const std::string foreign = "0 1 * * * /bin/true\n";
  WriteFile(TabFile, foreign);
  TCronTaskScheduler s = Scheduler();
  s.Create(Task("taken", TTaskTrigger::Daily(1, 0)));
  const std::string before = ReadFile(TabFile);
  struct Case {
    TScheduledTask Task;
    std::string Message;
  };
  TScheduledTask noProgram = Task("p", TTaskTrigger::Daily(1, 0));
  noProgram.Command.clear();
  TScheduledTask relative = Task("p", TTaskTrigger::Daily(1, 0));
  relative.Command = {"run.sh"};
  TScheduledTask brokenArg = Task("p", TTaskTrigger::Daily(1, 0), {"a\nb"});
  // Each case must throw EInputError with this exact message, and the table is compared with its
  // earlier state once at the end. CR and LF show as blanks inside the quoted name. 2025-12-31 is
  // past against the fixed 2026 clock, and 2027-02-29 is not a date.
  const Case cases[] = {
      {Task("", TTaskTrigger::Daily(1, 0)), "Please enter a task name."},
      {Task("  ", TTaskTrigger::Daily(1, 0)), "Please enter a task name."},
      {Task("two\nlines", TTaskTrigger::Daily(1, 0)),
       "The task name \"two lines\" contains a line break; a task name must be one line."},
      {Task("cr\r", TTaskTrigger::Daily(1, 0)),
       "The task name \"cr \" contains a line break; a task name must be one line."},
      {Task("tab\there", TTaskTrigger::Daily(1, 0)), "The task name \"tab\there\" contains a control character."},
      {Task(" edge", TTaskTrigger::Daily(1, 0)), "The task name \" edge\" begins or ends with a blank."},
      {Task("taken", TTaskTrigger::Daily(2, 0)), "A scheduled task named \"taken\" already exists."},
      {noProgram, "The task \"p\" has no program to start."},
      {relative, "The program of task \"p\" must be given with its full path: \"run.sh\""},
      {brokenArg, "The program or an argument of task \"p\" contains a line break: \"a b\""},
      {Task("p", TTaskTrigger::Daily(24, 0)), "The time of task \"p\" must lie between 00:00 and 23:59."},
      {Task("p", TTaskTrigger::Daily(0, -1)), "The time of task \"p\" must lie between 00:00 and 23:59."},
      {Task("p", TTaskTrigger::Weekly(0, 1, 0)), "Choose at least one week day for task \"p\"."},
      {Task("p", TTaskTrigger::Monthly(32, 1, 0)), "The day of the month of task \"p\" must lie between 1 and 31."},
      {Task("p", TTaskTrigger::Once(2027, 2, 29, 1, 0)), "The date 2027-02-29 of task \"p\" is not a valid date."},
      {Task("p", TTaskTrigger::Once(2025, 12, 31, 23, 59)),
       "The time 2025-12-31 23:59 of task \"p\" has already passed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    try {
      s.Create(c.Task);
      ADD_FAILURE() << "accepted";
    } catch (const EInputError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  // 2028 is a leap year, so 29 February is accepted.
  EXPECT_NO_THROW(s.Create(Task("p", TTaskTrigger::Once(2028, 2, 29, 1, 0))));  // a leap day
  s.Delete("p");
  // Editing a missing task, or editing to a name with a line break, is refused as well.
  EXPECT_THROW(s.Edit("missing", Task("x", TTaskTrigger::Daily(1, 0))), EInputError);
  EXPECT_THROW(s.Edit("taken", Task("bad\nname", TTaskTrigger::Daily(1, 0))), EInputError);
  try {
    s.Delete("missing");
    ADD_FAILURE();
  } catch (const EInputError& e) {
    EXPECT_STREQ(e.what(), "There is no scheduled task named \"missing\".");
  }
  EXPECT_EQ(ReadFile(TabFile), before);
}

TEST_F(CronTest, HandEditedEntryIsListedAndKeptWhenRenamed) {
  // The scheduler did not write this entry's command, yet the entry is still listed: the kind is
  // tkOther, described by its raw time fields, Command is empty, and the text after the fields is
  // kept in RawCommand. Renaming rewrites only the marker line.
  const std::string line = "0 5 * * 1-5 /opt/job.sh >/dev/null 2>&1";
  WriteFile(TabFile, "# velmora-task: by hand\n" + line + "\n");
  TCronTaskScheduler s = Scheduler();
  auto task = s.Find("by hand");
  ASSERT_TRUE(task);
  EXPECT_EQ(task->Trigger.Kind, TTriggerKind::tkOther);
  EXPECT_EQ(task->Trigger.Describe(), "Cron schedule 0 5 * * 1-5");
  EXPECT_TRUE(task->Command.empty());
  EXPECT_EQ(task->RawCommand, "/opt/job.sh >/dev/null 2>&1");
  task->Name = "renamed";
  s.Edit("by hand", *task);
  EXPECT_EQ(ReadFile(TabFile), "# velmora-task: renamed\n" + line + "\n");
}

TEST_F(CronTest, CrontabCommandFailuresCarryItsMessage) {
  // A failing crontab -l throws with the command line, its exit status and the standard error
  // text.
  MakeExecutable(Crontab, "#!/bin/sh\necho 'crontab: your UID isn'\\''t in the passwd file.' >&2\nexit 1\n");
  TCronTaskScheduler s = Scheduler();
  try {
    s.List();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read the crontab: \"" + Crontab +
                                         " -l\" ended with exit status 1: crontab: your UID isn't in the passwd file.");
  }
  // Reading works, installing is refused: the message says so.
  MakeExecutable(Crontab,
                 "#!/bin/sh\n[ \"$1\" = -l ] && exit 0\necho 'errors in crontab file, can not install.' >&2\nexit 1\n");
  try {
    s.Create(Task("t", TTaskTrigger::Daily(1, 0)));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr(" -\" ended with exit status 1: errors in crontab file, can not install."));
  }
  // A crontab program that does not exist gives the system's error text for starting it.
  TCronTaskScheduler missing(Dir.File("no-such-crontab"));
  EXPECT_THROW(
      {
        try {
          missing.List();
        } catch (const Exception& e) {
          EXPECT_EQ(std::string(e.what()),
                    "Cannot run \"" + Dir.File("no-such-crontab") + "\": No such file or directory");
          throw;
        }
      },
      Exception);
}

TEST_F(CronTest, RunNowStartsTheProgramDetached) {
  TCronTaskScheduler s = Scheduler();
  s.Create(Task("now", TTaskTrigger::Once(2030, 1, 1, 0, 0), {"a b", "c'd"}));
  // RunNow starts the program without waiting for it, so the test polls for the recorder's file
  // for up to 200 × 25 ms = 5 s.
  s.RunNow("now");
  for (int i = 0; i < 200 && !std::filesystem::exists(Args); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(ReadFile(Args), "a b\nc'd\n");
  EXPECT_TRUE(s.Find("now"));  // a one-time task stays scheduled

  TScheduledTask gone = Task("gone", TTaskTrigger::Daily(1, 0));
  // A missing program is reported at once with the start error. An unknown task name throws
  // EInputError.
  gone.Command = {Dir.File("missing.sh")};
  s.Create(gone);
  try {
    s.RunNow("gone");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot start \"" + Dir.File("missing.sh") + "\": No such file or directory");
  }
  EXPECT_THROW(s.RunNow("nobody"), EInputError);
}

TEST(CronNextRun, FollowsTheTrigger) {
  // NextRunTime gives the first run strictly after now, in local time pinned here to UTC. It
  // returns nullopt for start-up triggers and for one-time triggers already past. TZ is restored
  // at the end.
  const char* oldTz = std::getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  auto at = [](int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
    // timegm reads the fields as UTC, matching the TZ set above.
    return ::timegm(&t);
  };
  // From Sunday 31 January, Wednesday is 3 February. Day 30 skips February and lands on 30 March,
  // and day 31 at 11:00 is still today.
  std::time_t now = at(2027, 1, 31, 10, 0);  // a Sunday
  struct Case {
    TTaskTrigger Trigger;
    std::optional<std::time_t> Next;
  } cases[] = {
      {TTaskTrigger::Daily(10, 0), at(2027, 2, 1, 10, 0)},  // exactly now: the next day
      {TTaskTrigger::Daily(10, 1), at(2027, 1, 31, 10, 1)},
      {TTaskTrigger::Weekly(WeekDayBit(3), 9, 0), at(2027, 2, 3, 9, 0)},
      {TTaskTrigger::Monthly(30, 8, 0), at(2027, 3, 30, 8, 0)},  // February has no day 30
      {TTaskTrigger::Monthly(31, 11, 0), at(2027, 1, 31, 11, 0)},
      {TTaskTrigger::Once(2027, 1, 31, 9, 59), std::nullopt},
      {TTaskTrigger::Once(2028, 2, 29, 0, 0), at(2028, 2, 29, 0, 0)},
      {TTaskTrigger::AtStartup(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Trigger.Describe());
    EXPECT_EQ(TCronTaskScheduler::NextRunTime(c.Trigger, now), c.Next);
  }
  if (oldTz)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace velmora
