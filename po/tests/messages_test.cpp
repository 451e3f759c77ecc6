/*
 * Checks how the environment picks a language, what a text becomes in each language, and how
 * placeholders are filled. The language table passes its environment in as values, so the
 * variables of the machine running it play no part. Tests that switch the process-wide language
 * rely on the fixture to put English back. The Japanese expectations hold only when the program
 * links the compiled catalogue and not the empty one.
 */
#include "po/messages.h"

#include <gtest/gtest.h>

namespace {

using messages::Environment;
using messages::Language;

// The language in use for one test, English again after it.
class Messages : public ::testing::Test {
protected:
    // Runs after a failed expectation too, so a later test in the same process does not inherit
    // Japanese or the pseudo-translation.
    void TearDown() override { messages::useLanguage(Language::english); }
};

TEST_F(Messages, TheLanguageFollowsTheEnvironmentAsGettextReadsIt) {
    struct Case {
        Environment e;
        const char* system;
        Language expected;
    };
    // A field left out of an initialiser stays null, which means unset; the case with an empty
    // lcAll shows that an empty value is passed over in the same way.
    const Case cases[] = {
        {{}, "", Language::english},
        {{.lang = "ja_JP.UTF-8"}, "", Language::japanese},
        {{.lang = "ja"}, "", Language::japanese},
        {{.lang = "de_DE.UTF-8"}, "", Language::english},
        // The first of LC_ALL, LC_MESSAGES and LANG that is set names the locale.
        {{.lcAll = "C", .lang = "ja_JP.UTF-8"}, "", Language::english},
        {{.lcMessages = "ja_JP.eucJP", .lang = "en_US.UTF-8"}, "", Language::japanese},
        {{.lcAll = "en_GB.UTF-8", .lcMessages = "ja_JP.UTF-8"}, "", Language::english},
        {{.lcAll = "", .lang = "ja_JP.UTF-8"}, "", Language::japanese},
        // LANGUAGE is a list of preferences, unless the locale is C.
        {{.lang = "de_DE.UTF-8", .language = "fr:ja:en"}, "", Language::japanese},
        {{.lang = "ja_JP.UTF-8", .language = "en"}, "", Language::english},
        {{.lang = "ja_JP.UTF-8", .language = "fr:de"}, "", Language::english},
        {{.lcAll = "C", .language = "ja"}, "", Language::english},
        {{.lcAll = "POSIX", .language = "ja"}, "", Language::english},
        {{.language = "ja"}, "", Language::english},
        // C.UTF-8 is not "C": gettext takes LANGUAGE there.
        {{.lcAll = "C.UTF-8", .language = "ja"}, "", Language::japanese},
        {{.lcAll = "C.UTF-8"}, "", Language::english},
        // The system's UI language counts only when the environment names none.
        {{}, "ja-JP", Language::japanese},
        {{}, "en-US", Language::english},
        {{.lang = "en_US.UTF-8"}, "ja-JP", Language::english},
        {{.language = "en"}, "ja-JP", Language::english},
        {{.lang = "qps_PLOC"}, "", Language::pseudo},
    };
    for (const Case& c : cases) {
        // Streaming a null char pointer is undefined, so an unset variable prints as "-", which
        // also tells it apart from an empty one.
        EXPECT_EQ(messages::languageOf(c.e, c.system), c.expected)
            << "LC_ALL=" << (c.e.lcAll ? c.e.lcAll : "-")
            << " LC_MESSAGES=" << (c.e.lcMessages ? c.e.lcMessages : "-")
            << " LANG=" << (c.e.lang ? c.e.lang : "-")
            << " LANGUAGE=" << (c.e.language ? c.e.language : "-") << " system=" << c.system;
    }
}

TEST_F(Messages, EnglishIsTheSourceText) {
    EXPECT_EQ(messages::tr("usage: atshost COMMAND ..."), "usage: atshost COMMAND ...");
    EXPECT_EQ(messages::trf("%s needs a value (%s)", "--svg", "FILE"),
              "--svg needs a value (FILE)");
    // The first 1 chooses the form and the last one fills %d: trnf does not hand its count to the
    // placeholders.
    EXPECT_EQ(messages::trnf("needs %s (%d argument given)", "needs %s (%d arguments given)", 1,
                             "INI", 1),
              "needs INI (1 argument given)");
    EXPECT_EQ(messages::trnf("needs %s (%d argument given)", "needs %s (%d arguments given)", 0,
                             "INI", 0),
              "needs INI (0 arguments given)");
    // "%%" takes no argument, so 7 is still the first one when %d is reached.
    EXPECT_EQ(messages::trf("100%% of %d", 7), "100% of 7");
}

TEST_F(Messages, JapaneseComesFromTheEmbeddedCatalogue) {
    messages::useLanguage(Language::japanese);
    EXPECT_EQ(messages::tr("usage: atshost COMMAND ..."), "使い方: atshost COMMAND ...");
    EXPECT_EQ(messages::trf("%s needs a value (%s)", "--svg", "FILE"),
              "--svg には値 (FILE) が必要です");
    // One form for every count.
    for (int n : {0, 1, 3}) {
        // The lookup uses the singular as its key whatever n is, so the three counts reach the
        // same entry.
        EXPECT_EQ(messages::trnf("needs %s (%d argument given)", "needs %s (%d arguments given)", n,
                                 "INI", n),
                  "INI が必要です (指定された引数は " + std::to_string(n) + " 個)");
    }
    // A text the catalogue does not have stays English.
    EXPECT_EQ(messages::tr("no such text in any catalogue"), "no such text in any catalogue");
}

TEST_F(Messages, ThePseudoTranslationMarksEveryTextThatReachesTheCatalogue) {
    messages::useLanguage(Language::pseudo);
    EXPECT_EQ(messages::trf("%s needs a value (%s)", "--svg", "FILE"),
              "⟦--svg needs a value (FILE)⟧");
    // The brackets go round the template before it is filled, so the arguments land inside them.
    // With a count of 2 it is the plural that gets marked.
    EXPECT_EQ(messages::trnf("needs %s (%d argument given)", "needs %s (%d arguments given)", 2,
                             "INI", 2),
              "⟦needs INI (2 arguments given)⟧");
}

TEST(MessagesFormat, PlaceholdersMayBeReorderedAndAnUnknownOneShowsAsWritten) {
    // Calls format directly, since trf would refuse to compile a third %s for two arguments, or a
    // %x.
    const messages::detail::Arg args[] = {{"a"}, {"b"}};
    EXPECT_EQ(messages::detail::format("%2$s then %1$s", args, 2), "b then a");
    EXPECT_EQ(messages::detail::format("%s %s %s", args, 2), "a b %s");
    // Neither "%x" nor the percent sign at the very end uses up an argument.
    EXPECT_EQ(messages::detail::format("%x and 5%", args, 2), "%x and 5%");
}

}  // namespace
