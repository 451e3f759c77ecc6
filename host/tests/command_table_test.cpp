// The command table is atshost's one list of subcommands: through the
// dispatch main uses, every entry answers --help with its synopsis and
// refuses a command line that does not fit it, and the parse hands a
// handler what the option table promises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/options.h"
#include "host/usage.h"

namespace {

struct Said {
    int status;
    std::string out;
    std::string err;
};

// Runs one command with both streams captured. Each capture is ended before returning, since
// GoogleTest allows only one capture of a stream at a time and the tests call this in a loop.
Said said(const std::string& command, const host::Args& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = host::dispatch(command, args);
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
}

// The blank is added even when positional is empty, so the checks built on this then expect the
// name followed by a blank.
std::string synopsis(const host::CommandEntry& c) {
    return std::string(c.name) + " " + std::string(c.positional);
}

TEST(CommandTable, EveryEntryAnswersItsHelpWithItsSynopsis) {
    const std::string overall = host::overallUsage();
    for (const host::CommandEntry& c : host::commands()) {
        const std::string name(c.name);
        for (const char* help : {"--help", "-h"}) {
            const Said s = said(name, {help});
            EXPECT_EQ(s.status, 0) << "atshost " << name << " " << help << ":\n" << s.err;
            EXPECT_EQ(s.err, "") << "atshost " << name << " " << help;
            // rfind from position 0 can match only at the start, so this is a "begins with" test
            // that does not search the rest of the text.
            EXPECT_EQ(s.out.rfind("usage: atshost " + synopsis(c), 0), 0u)
                << "atshost " << name << " " << help << ":\n"
                << s.out;
            EXPECT_NE(s.out.find("\n  " + std::string(c.summary) + "\n"), std::string::npos)
                << "atshost " << name << " " << help << ":\n"
                << s.out;
            for (std::string_view option : host::optionsOf(c)) {
                const host::OptionEntry* o = host::optionEntry(option);
                // An ASSERT, because the next checks dereference o.
                ASSERT_NE(o, nullptr) << "atshost " << name << " names " << option
                                      << ", which the option table lacks";
                EXPECT_EQ(o->name, option) << "atshost " << name << " names an alias";
                // Compares two truths: a hidden option must be absent from the help and any other
                // present. The blank after the name keeps an option from being found as the
                // beginning of a longer one.
                EXPECT_EQ(s.out.find("\n  " + std::string(option) + " ") == std::string::npos,
                          o->hidden)
                    << "atshost " << name << " --help and " << option << ":\n"
                    << s.out;
            }
        }
        EXPECT_NE(overall.find("\n  " + synopsis(c)), std::string::npos) << name << "\n" << overall;
        EXPECT_NE(overall.find("\n      " + std::string(c.summary) + "\n"), std::string::npos)
            << name;
    }
}

TEST(CommandTable, EveryEntryRefusesACommandLineThatDoesNotFitIt) {
    for (const host::CommandEntry& c : host::commands()) {
        const std::string name(c.name);
        const std::string usageLine = "\nusage: atshost " + synopsis(c);
        // For an entry that needs positional arguments this line is wrong twice, with none given;
        // the unknown option is what must be reported.
        Said s = said(name, {"--no-such-option"});
        EXPECT_EQ(s.status, 2) << name;
        EXPECT_EQ(s.out, "") << name;
        EXPECT_EQ(s.err.rfind("atshost " + name + ": unknown option --no-such-option for atshost " +
                                  name + usageLine,
                              0),
                  0u)
            << s.err;
        // One argument more than the entry takes: a maximum of 0 gives "(1 argument given)", a
        // maximum of 1 gives "(2 arguments given)".
        const host::Args tooMany(c.maxPositional + 1, "no-such-file");
        s = said(name, tooMany);
        EXPECT_EQ(s.status, 2) << name;
        EXPECT_EQ(s.err.rfind("atshost " + name + ": needs " + std::string(c.positional) + " (" +
                                  std::to_string(tooMany.size()) +
                                  (tooMany.size() == 1 ? " argument" : " arguments") + " given)" +
                                  usageLine,
                              0),
                  0u)
            << s.err;
    }
    // The command's name is judged before --help: an unknown one is still an error, with the
    // overall usage on stderr.
    const Said s = said("no-such-command", {"--help"});
    EXPECT_EQ(s.status, 2);
    EXPECT_EQ(s.err, "atshost: unknown command \"no-such-command\"\n\n" + host::overallUsage());
}

// A handler that keeps what it was given.
host::ParsedArgs given;
int calls = 0;
// Returns 7 because help ends with 0 and a refusal with 2, so a 7 can only have come from here.
int probeHandler(const host::ParsedArgs& parsed) {
    given = parsed;
    ++calls;
    return 7;
}

// Handed straight to commandLine, without a lookup by name. It takes exactly one positional
// argument, lists -o by that name and not by its alias --output, and leaves out --seed, which the
// refusal cases below rely on.
const host::CommandEntry kProbe{.name = "probe",
                                .positional = "FILE",
                                .summary = "a command for this test",
                                .options = {"--format", "--timeout", "--keep", "-o"},
                                .minPositional = 1,
                                .maxPositional = 1,
                                .handler = probeHandler};

TEST(CommandTable, TheHandlerGetsTheLineParsedByTheTables) {
    calls = 0;
    EXPECT_EQ(host::commandLine(kProbe, {"in.atsrec", "--output", "a.scn", "--format", "csv",
                                         "--keep", "--timeout", "5", "--timeout", "9"}),
              7)
        << "the handler's status is the command's";
    // Stops here unless the handler ran exactly once, as given would otherwise hold nothing from
    // this line.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(given.positional, host::Args{"in.atsrec"});
    EXPECT_EQ(given.value("-o"), "a.scn") << "an alias is its option";
    EXPECT_FALSE(given.has("--output"));
    EXPECT_EQ(given.value("--format"), "csv");
    EXPECT_TRUE(given.has("--keep"));
    EXPECT_EQ(given.number("--timeout", 60), 9) << "the last value given";
    // --seed was not on the line, so number returns the fallback passed to it.
    EXPECT_EQ(given.number("--seed", 60), 60);

    testing::internal::CaptureStdout();
    // A timeout of 0 is out of range and FILE is missing, yet -h wins over both and the status is
    // 0.
    EXPECT_EQ(host::commandLine(kProbe, {"-h", "--timeout", "0"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), host::usage(kProbe, true));
    EXPECT_EQ(calls, 1) << "--help runs no handler";
}

TEST(CommandTable, ALineTheTablesRefuseNeverReachesTheHandler) {
    // The messages are bare: commandLine throws them in a UsageError, without the "atshost NAME: "
    // prefix and usage line that appear through dispatch. 0 and 86401 lie just outside the range
    // at either end.
    struct Case {
        host::Args args;
        const char* message;
    } const cases[] = {
        {{"f", "--format", "xml"}, "--format takes table, csv or jsonl, not \"xml\""},
        {{"f", "--timeout", "0"}, "--timeout takes a whole number from 1 to 86400, not \"0\""},
        {{"f", "--timeout", "86401"},
         "--timeout takes a whole number from 1 to 86400, not \"86401\""},
        {{"f", "--timeout", "5s"}, "--timeout takes a whole number from 1 to 86400, not \"5s\""},
        {{"f", "--timeout"}, "--timeout needs a value (SECONDS)"},
        {{"f", "--output"}, "--output needs a value (FILE.scn)"},
        {{"f", "--seed", "1"}, "unknown option --seed for atshost probe"},
        // The count before the numbers, as the commands always said.
        {{"--timeout", "0"}, "needs FILE (0 arguments given)"},
        {{"f", "g"}, "needs FILE (2 arguments given)"},
    };
    calls = 0;
    for (const Case& c : cases) {
        try {
            host::commandLine(kProbe, c.args);
            // Reached only when nothing was thrown; without it an accepted line would pass
            // unnoticed.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const host::UsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Checked once after the loop, which is enough because calls only grows: a handler run by any
    // of the cases would still show.
    EXPECT_EQ(calls, 0);
}

}  // namespace
